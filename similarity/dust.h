#pragma once

#include <string_view>
#include <vector>

namespace strandly::similarity {

// The low-complexity filter: the symmetric DUST of Morgulis et al. (2006), triplet counts
// over windows of 64 bases, level T = 20. An interval of l triplets scores r / (l - 1), r being
// the sum of c(c-1)/2 over its triplet counts c; it is perfect when 10 r > T (l - 1) and no
// interval inside it scores higher. Every base of every perfect interval of at most 62
// triplets is masked. Triplets hold A, C, G, T in either case; any other letter ends an
// interval.
inline constexpr int kDustWindow = 64;
inline constexpr int kDustThreshold = 20;

// One flag per base: true where the base lies in a low-complexity interval.
std::vector<bool> DustMask(std::string_view sequence);

}  // namespace strandly::similarity
