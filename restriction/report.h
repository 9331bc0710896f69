#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restriction/enzyme_file.h"

namespace strandly::restriction {

inline constexpr std::string_view kNotFound = "NOT FOUND";

// The positions of one entry as the report prints them: "1, 7", or "NOT FOUND".
std::string PositionsText(std::span<const std::int32_t> positions);

// What the restriction page keeps once the map is made: per entry, in file order, the name
// and the positions text, plus the report itself.
struct RestrictionMap {
  std::vector<std::string> MapNames;
  std::vector<std::string> MapPositions;
  std::string Report;
};

// Per entry: Name, " [", Site, "]", CR LF, its positions text, CR LF, CR LF.
// `positions` holds one list per entry.
RestrictionMap BuildRestrictionMap(std::span<const EnzymeEntry> entries,
                                   std::span<const std::vector<std::int32_t>> positions);

// The same report text, handed over entry by entry so that a huge report need not be held.
using ReportWriter = std::function<void(std::string_view)>;
void WriteRestrictionReport(std::span<const EnzymeEntry> entries,
                            std::span<const std::vector<std::int32_t>> positions,
                            const ReportWriter& out);

// The picture reads a positions text back: items split at commas and blanks; a first item
// "NOT" means no sites.
std::vector<std::int32_t> ParseMapPositions(std::string_view text);

}  // namespace strandly::restriction
