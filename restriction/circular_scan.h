#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/progress.h"
#include "core/topology.h"
#include "restriction/enzyme_file.h"
#include "restriction/site_scan.h"

namespace strandly::restriction {

// Whether the text is read as a line or as a closed circle (a plasmid).

// The sites of every entry in a circular text: every start 0..L-1 is tried, a site near the
// end reading on from the start of the text. A site's position is computed as in the linear
// scan (its cut offset plus its start) and taken round the circle into 1..L, so a cut right
// before the first base is reported as L; each entry's positions are ascending. A site longer
// than the text is not looked for (it would have to overlap itself). For the linear shape
// this is ScanAll.
Result<ScanResult> ScanAllShaped(std::string_view text, std::span<const EnzymeEntry> entries,
                                 Topology shape, const ProgressSink& progress = {},
                                 std::int64_t maxSites = kDefaultMaxSites);

}  // namespace strandly::restriction
