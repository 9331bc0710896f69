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
  // A score r / (l - 1) as its two integers; an interval of one triplet scores 0.
  struct Score {
    std::int64_t r = 0, d = 0;
    bool above(const Score& o) const { return o.d == 0 ? r > 0 : r * o.d > o.r * d; }
  };
  // best[k]: the best score of any interval inside the one from triplet i - k to the current
  // end i (one row per end, the previous end's row kept for the intervals that end before i).
  std::array<Score, kMaxTriplets> best{}, previous{};
  std::size_t previousLength = 0;  // entries of `previous` that hold intervals
  std::array<int, 64> counts{};
  for (std::size_t i = 0; i < triplet.size(); ++i) {
    if (triplet[i] < 0) {
      previousLength = 0;
      continue;
    }
    std::int64_t r = 0;
    std::size_t perfectStart = i + 1;  // the earliest start of a perfect interval ending at i
    std::size_t j = i;
    std::size_t l = 1;
    for (;; ++l) {
      r += counts[static_cast<std::size_t>(triplet[j])]++;
      const Score here{r, static_cast<std::int64_t>(l - 1)};
      // The best inside [j, i]: this interval, the best inside [j + 1, i], the best inside
      // [j, i - 1].
      Score inside = here;
      if (l > 1 && best[l - 2].above(inside))
        inside = best[l - 2];
      if (l > 1 && l - 2 < previousLength && previous[l - 2].above(inside))
        inside = previous[l - 2];
      best[l - 1] = inside;
      // Perfect: above the threshold (r / (l - 1) > T / 10) and no interval inside it better.
      if (l > 1 && 10 * r > std::int64_t{kDustThreshold} * here.d && !inside.above(here))
        perfectStart = j;
      if (l == kMaxTriplets || j == 0 || triplet[j - 1] < 0)
        break;
      --j;
    }
    for (std::size_t k = j; k <= i; ++k)
      --counts[static_cast<std::size_t>(triplet[k])];
    previous = best;
    previousLength = l;
    for (std::size_t k = perfectStart; k <= i + 2 && perfectStart <= i; ++k)
      mask[k] = true;
  }
  return mask;
}

}  // namespace strandly::similarity
