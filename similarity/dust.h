#pragma once

#include <string_view>
#include <vector>

namespace strandly::similarity {

// The low-complexity filter after the symmetric DUST of Morgulis et al. (2006): triplet
// counts over windows of 64 bases, threshold 20. An interval of triplets scores
// sum c(c-1)/2 / (l-1) over its triplet counts c and its l triplets; for every triplet the
// best-scoring interval ending there within one window is masked when it scores above the
// threshold. Triplets hold A, C, G, T in either case; any other letter ends an interval.
inline constexpr int kDustWindow = 64;
inline constexpr int kDustThreshold = 20;

// One flag per base: true where the base lies in a low-complexity interval.
std::vector<bool> DustMask(std::string_view sequence);

}  // namespace strandly::similarity
