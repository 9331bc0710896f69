#pragma once

#include <cstdint>
#include <string_view>

#include "search/matching.h"

namespace strandly::reference {

// search::FindNext and search::FindPrev done the plain way: every start compared in full,
// letter by letter, with the comparison of the mode (search::MatchExact and the others).
// Slow on long patterns; the reference that the tests and the benchmark hold the fast
// searches to. Same contract: the text behaves as if followed by NUL characters, a NUL
// reached while advancing ends the scan, and an empty pattern matches at `start` (forward)
// or at the last position considered (backward).
std::int32_t LiteralFindNext(search::MatchMode mode, std::string_view text,
                             std::string_view pattern, std::int32_t start);
std::int32_t LiteralFindPrev(search::MatchMode mode, std::string_view text,
                             std::string_view pattern, std::int32_t limit);

}  // namespace strandly::reference
