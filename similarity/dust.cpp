#include "similarity/dust.h"

#include "core/alphabet.h"

#include <array>
#include <cstdint>

namespace strandly::similarity {

std::vector<bool> DustMask(std::string_view sequence) {
  const std::size_t n = sequence.size();
  std::vector<bool> mask(n, false);
  if (n < 3)
    return mask;
  // Triplet codes 0..63, or -1 where a triplet holds another letter.
  std::vector<int> triplet(n - 2, -1);
  for (std::size_t k = 0; k + 2 < n; ++k) {
    const int a = core::BaseCode(sequence[k]), b = core::BaseCode(sequence[k + 1]),
              c = core::BaseCode(sequence[k + 2]);
    if (a >= 0 && b >= 0 && c >= 0)
      triplet[k] = a * 16 + b * 4 + c;
  }
  constexpr std::size_t kMaxTriplets = kDustWindow - 2;
  std::array<int, 64> counts{};
  for (std::size_t i = 0; i < triplet.size(); ++i) {
    if (triplet[i] < 0)
      continue;
    std::int64_t r = 0;
    std::int64_t bestR = 0, bestL = 0;  // best score as the fraction bestR / (bestL - 1)
    std::size_t bestStart = i;
    std::size_t j = i;
    for (std::size_t l = 1;; ++l) {
      const int t = triplet[j];
      r += counts[static_cast<std::size_t>(t)]++;
      if (l > 1 &&
          r > static_cast<std::int64_t>(kDustThreshold) * static_cast<std::int64_t>(l - 1) &&
          (bestL == 0 || r * (bestL - 1) > bestR * static_cast<std::int64_t>(l - 1))) {
        bestR = r;
        bestL = static_cast<std::int64_t>(l);
        bestStart = j;
      }
      if (l == kMaxTriplets || j == 0 || triplet[j - 1] < 0)
        break;
      --j;
    }
    for (std::size_t k = j; k <= i; ++k)
      --counts[static_cast<std::size_t>(triplet[k])];
    if (bestL > 0) {
      for (std::size_t k = bestStart; k <= i + 2; ++k)
        mask[k] = true;
    }
  }
  return mask;
}

}  // namespace strandly::similarity
