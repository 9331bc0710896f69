#include "restriction/circular_scan.h"

#include <algorithm>
#include <limits>
#include <string>

namespace strandly::restriction {

Result<ScanResult> ScanAllShaped(std::string_view text, std::span<const EnzymeEntry> entries,
                                 Topology shape, const ProgressSink& progress,
                                 std::int64_t maxSites) {
  if (shape == Topology::Linear || text.empty())
    return ScanAll(text, entries, progress, maxSites);
  const auto n = static_cast<std::int64_t>(text.size());
  std::int64_t longest = 0;
  for (const EnzymeEntry& entry : entries) {
    const auto length = static_cast<std::int64_t>(entry.Pattern.size());
    if (length <= n)
      longest = std::max(longest, length);
  }
  if (n + longest > std::numeric_limits<std::int32_t>::max())
    return Refusal{kTextTooLongMessage, kTextTooLongField};
  // The circle read once round plus the first letters again: a site starting at s < L then
  // lies whole in this text. The linear scan's limit counts the extra starts too, which is
  // at most a site per entry more than the circle holds.
  std::string wrapped;
  wrapped.reserve(static_cast<std::size_t>(n + longest));
  wrapped.append(text);
  wrapped.append(text.substr(0, static_cast<std::size_t>(std::max<std::int64_t>(longest - 1, 0))));
  Result<ScanResult> scan = ScanAll(wrapped, entries, progress, maxSites);
  if (!scan) {
    // Why there are too many is said of the circle itself, not of the text read round it.
    if (scan.refusal().field == kTooManySitesField)
      return Refusal{TooManySitesMessage(text, maxSites), kTooManySitesField};
    return scan;
  }
  ScanResult& result = *scan;
  result.Total = 0;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const EnzymeEntry& entry = entries[e];
    auto& positions = result.Positions[e];
    if (static_cast<std::int64_t>(entry.Pattern.size()) > n) {
      positions.clear();
      continue;
    }
    std::size_t kept = 0;
    for (const std::int32_t position : positions) {
      const std::int64_t start = std::int64_t{position} - entry.Cut;
      if (start >= n)
        continue;
      // Round the circle into 1..L: the cut after base p (1-based) is position p.
      std::int64_t p = ((std::int64_t{position} - 1) % n + n) % n + 1;
      positions[kept++] = static_cast<std::int32_t>(p);
    }
    positions.resize(kept);
    std::sort(positions.begin(), positions.end());
    result.Total += static_cast<std::int64_t>(kept);
  }
  return scan;
}

}  // namespace strandly::restriction
