#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/progress.h"

namespace strandly::primer {

// A, T, G, C paired as in a duplex, either case; everything else is a non-pair.
bool IsComplementaryPair(char a, char b);

struct DuplexResult {
  std::int32_t Score = 0;
  std::string Drawing;  // three CR LF lines, or empty when Score is 0
};

// Best ungapped antiparallel alignment: +1 per complementary pair, -1 per other pair; >= 0.
std::int32_t CalcCompScore(std::string_view top, std::string_view bottom);
// Quadratic in the lengths: with `cancel`, throws Cancelled once it is set.
DuplexResult AlignDuplex(std::string_view top, std::string_view bottom,
                         const CancelFlag* cancel = nullptr);
std::string PairMarkLine(std::string_view line1, std::string_view line2);

float CalcMolWeight(std::string_view strand);
// Empty when the extinction value is 0 (one base, or sums that cancel).
std::optional<float> CalcUgPerOD260(std::string_view strand);
std::string SplitTriplets(std::string_view strand);

}  // namespace strandly::primer
