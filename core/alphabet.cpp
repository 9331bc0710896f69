#include "core/alphabet.h"

#include "core/buffer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace strandly::core {
namespace {

// Keeps the sequence letters of [in, in + n) at out (which may equal in), mapping each
// through `map`, and counts them when `counts` is given. Returns the number kept.
std::size_t extractRange(const char* in, std::size_t n, char* out, const std::array<char, 256>* map,
                         std::array<std::uint64_t, kLetterClasses>* counts) {
  const auto& kind = kLetterClass;
  std::size_t kept = 0;
  if (counts != nullptr) {
    // Four histograms break the store-to-load chain when the same letter repeats.
    std::array<std::array<std::uint64_t, kLetterClasses>, 4> h{};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      for (int k = 0; k < 4; ++k) {
        const unsigned char c = static_cast<unsigned char>(in[i + k]);
        const std::uint8_t cls = kind[c];
        out[kept] = map ? (*map)[c] : static_cast<char>(c);
        kept += cls != 0;
        ++h[k][cls];
      }
    }
    for (; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(in[i]);
      const std::uint8_t cls = kind[c];
      out[kept] = map ? (*map)[c] : static_cast<char>(c);
      kept += cls != 0;
      ++h[0][cls];
    }
    for (int cls = 0; cls < kLetterClasses; ++cls) {
      (*counts)[cls] += h[0][cls] + h[1][cls] + h[2][cls] + h[3][cls];
    }
    return kept;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    out[kept] = map ? (*map)[c] : static_cast<char>(c);
    kept += kind[c] != 0;
  }
  return kept;
}

BaseCounts toCounts(const std::array<std::uint64_t, kLetterClasses>& h) {
  BaseCounts bc;
  bc.a = static_cast<long long>(h[kLetterA]);
  bc.c = static_cast<long long>(h[kLetterC]);
  bc.g = static_cast<long long>(h[kLetterG]);
  bc.t = static_cast<long long>(h[kLetterT]);
  bc.x = static_cast<long long>(h[kOtherLetter]);
  return bc;
}

// Copies the complement of [in, in + n) reversed into out (distinct buffers).
void reverseComplementRange(const char* in, std::size_t n, char* outEnd) {
  const auto& comp = kComplement;
  for (std::size_t i = 0; i < n; ++i) {
    *--outEnd = comp[static_cast<unsigned char>(in[i])];
  }
}

}  // namespace

std::string CompositionSummary(const BaseCounts& n) {
  return std::to_string(n.total()) + " bases (A:" + std::to_string(n.a) +
         " C:" + std::to_string(n.c) + " G:" + std::to_string(n.g) + " T:" + std::to_string(n.t) +
         " X:" + std::to_string(n.x) + ")";
}

ExtractionResult ExtractWithComposition(std::string_view text, const ProgressSink& progress) {
  ExtractionResult result;
  result.Bases = AllocateText(text.size());
  const auto total = static_cast<std::int64_t>(text.size());
  // Progress after the 1-based index i is i * 100 / L.
  ProgressTracker tracker(progress, total, [total](std::int64_t i) {
    return total == 0 ? 0 : static_cast<int>(i * 100 / total);
  });
  std::array<std::uint64_t, kLetterClasses> h{};
  std::size_t kept = 0;
  std::int64_t done = 0;
  while (done < total) {
    // Run to just before the next index whose report differs, then report at it.
    std::int64_t until = std::min<std::int64_t>(total, tracker.nextBoundary());
    if (until <= done)
      until = done + 1;
    kept += extractRange(text.data() + done, static_cast<std::size_t>(until - done),
                         result.Bases.data() + kept, nullptr, &h);
    done = until;
    tracker.report(done);
  }
  result.Bases.resize(kept);
  result.Composition = CompositionSummary(toCounts(h));
  return result;
}

std::string ExtractBases(std::string_view text) {
  std::string out = AllocateText(text.size());
  out.resize(extractRange(text.data(), text.size(), out.data(), nullptr, nullptr));
  return out;
}

void ExtractInPlace(std::string& text, LetterCase letterCase, BaseCounts* counts) {
  const std::array<char, 256>* map = letterCase == LetterCase::Upper   ? &kUpper
                                     : letterCase == LetterCase::Lower ? &kLower
                                                                       : nullptr;
  std::array<std::uint64_t, kLetterClasses> h{};
  // In place is safe: the write position never passes the read position, and the store
  // at `kept` only touches a byte already read.
  const std::size_t kept =
      extractRange(text.data(), text.size(), text.data(), map, counts ? &h : nullptr);
  text.resize(kept);
  if (counts != nullptr)
    *counts = toCounts(h);
}

std::string ReverseComplement(std::string_view text) {
  std::string out = AllocateText(text.size());
  reverseComplementRange(text.data(), text.size(), out.data() + out.size());
  return out;
}

std::string ReverseComplement(std::string_view text, const ProgressSink& progress) {
  if (!progress)
    return ReverseComplement(text);
  std::string out = AllocateText(text.size());
  const auto total = static_cast<std::int64_t>(text.size());
  // After writing source index i (0-based) the destination index is d = L - 1 - i and the
  // bar shows (L - d) * 100 / L = (i + 1) * 100 / L.
  ProgressTracker tracker(progress, total, [total](std::int64_t written) {
    return total == 0 ? 0 : static_cast<int>(written * 100 / total);
  });
  std::int64_t done = 0;
  while (done < total) {
    std::int64_t until = std::min<std::int64_t>(total, tracker.nextBoundary());
    if (until <= done)
      until = done + 1;
    reverseComplementRange(text.data() + done, static_cast<std::size_t>(until - done),
                           out.data() + (total - done));
    done = until;
    tracker.report(done);
  }
  return out;
}

void ReverseComplementInPlace(std::string& text) {
  // One pass from both ends: each pair is complemented and swapped.
  const auto& comp = kComplement;
  char* lo = text.data();
  char* hi = text.data() + text.size();
  while (hi - lo >= 2) {
    --hi;
    const char a = comp[static_cast<unsigned char>(*lo)];
    *lo = comp[static_cast<unsigned char>(*hi)];
    *hi = a;
    ++lo;
  }
  if (hi - lo == 1)
    *lo = comp[static_cast<unsigned char>(*lo)];
}

std::string ReverseText(std::string_view text, const ProgressSink& progress) {
  std::string out = AllocateText(text.size());
  const auto total = static_cast<std::int64_t>(text.size());
  ProgressTracker tracker(progress, total, [total](std::int64_t i) {
    return total == 0 ? 0 : static_cast<int>(i * 100 / total);
  });
  std::int64_t done = 0;
  while (done < total) {
    std::int64_t until = std::min<std::int64_t>(total, tracker.nextBoundary());
    if (until <= done)
      until = done + 1;
    std::reverse_copy(text.data() + done, text.data() + until, out.data() + (total - until));
    done = until;
    tracker.report(done);
  }
  return out;
}

void ReverseInPlace(std::string& text) {
  std::reverse(text.begin(), text.end());
}

void ToUpperAscii(std::string& text) {
  const auto& up = kUpper;
  for (char& c : text)
    c = up[static_cast<unsigned char>(c)];
}

void ToLowerAscii(std::string& text) {
  const auto& low = kLower;
  for (char& c : text)
    c = low[static_cast<unsigned char>(c)];
}

}  // namespace strandly::core
