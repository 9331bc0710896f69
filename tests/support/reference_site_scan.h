#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "restriction/enzyme_file.h"

namespace strandly::reference {

// The cut positions of one entry in the text, ascending: Cut + i for every occurrence i of
// the pattern found by FindNextAmbiguousNoCase from 0, then from each occurrence + 1.
// One whole-text search per occurrence: the definition, and the reference for ScanAll.
std::vector<std::int32_t> FindSites(std::string_view text, const restriction::EnzymeEntry& entry);

}  // namespace strandly::reference
