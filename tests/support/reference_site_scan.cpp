#include "tests/support/reference_site_scan.h"

#include "search/matching.h"

namespace strandly::reference {

using namespace restriction;  // the engine's own types and rules

std::vector<std::int32_t> FindSites(std::string_view text, const EnzymeEntry& entry) {
  std::vector<std::int32_t> positions;
  std::int32_t i = search::FindNextAmbiguousNoCase(text, entry.Pattern, 0);
  while (i != -1) {
    positions.push_back(static_cast<std::int32_t>(std::int64_t{entry.Cut} + i));
    i = search::FindNextAmbiguousNoCase(text, entry.Pattern, i + 1);
  }
  return positions;
}

}  // namespace strandly::reference
