// libFuzzer target: any bytes through the enzyme file parser, then through the site scan
// (against its literal definition) and the report, as the map command would use them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "restriction/enzyme_file.h"
#include "restriction/report.h"
#include "restriction/site_scan.h"
#include "tests/support/reference_site_scan.h"

namespace re = strandly::restriction;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const re::EnzymeList list = re::ParseEnzymeText(text);

  // Every entry keeps the shape the scan relies on.
  for (const re::EnzymeEntry& e : list.Entries) {
    if (e.Cut < 0 || static_cast<std::size_t>(e.Cut) >= e.Site.size() || e.Site[e.Cut] != '!' ||
        e.Pattern.size() + 1 != e.Site.size() || e.Pattern.empty()) {
      std::abort();
    }
  }

  // A short sequence made of the input's own bytes, scanned with the entries it produced:
  // the fast scan must agree with the literal one.
  const std::string_view sequence = text.substr(0, 300);
  const strandly::Result<re::ScanResult> scanned =
      re::ScanAll(sequence, list.Entries, {}, 5'000'000);
  if (!scanned && scanned.refusal().field == re::kTooManySitesField)
    return 0;  // thousands of N-only sites in a large input
  if (!scanned)
    std::abort();
  const re::ScanResult& scan = *scanned;
  std::size_t literalEntries = 0;
  for (std::size_t e = 0; e < list.Entries.size() && literalEntries < 50; ++e, ++literalEntries) {
    if (strandly::reference::FindSites(sequence, list.Entries[e]) != scan.Positions[e])
      std::abort();
  }
  const re::RestrictionMap map = re::BuildRestrictionMap(list.Entries, scan.Positions);
  for (const std::string& positions : map.MapPositions)
    (void)re::ParseMapPositions(positions);
  return 0;
}
