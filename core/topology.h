#pragma once

namespace strandly {

// Whether a sequence is read as a line or as a circle (a plasmid: sites and features may run
// across the origin, a digest makes as many fragments as cuts). One type for the records,
// the document, the scans, the maps and the command line.
enum class Topology { Linear, Circular };

}  // namespace strandly
