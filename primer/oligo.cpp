#include "primer/oligo.h"

#include "core/alphabet.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace strandly::primer {

namespace {

// Exactly the complementary pairs of plain bases sum to 3 (core::kNotBase keeps any sum
// with another byte above 3).
inline bool Pairs(char a, char b) {
  return core::kBaseCode[static_cast<unsigned char>(a)] +
             core::kBaseCode[static_cast<unsigned char>(b)] ==
         3;
}

// Nearest-neighbour extinction values, [5' base][3' base] in A, C, G, T order.
constexpr long double kPairExtinction[4][4] = {
    {13.7L, 10.6L, 12.5L, 11.4L},
    {10.6L, 7.3L, 9.0L, 7.6L},
    {12.6L, 8.8L, 10.8L, 10.0L},
    {11.7L, 8.1L, 9.5L, 8.4L},
};
constexpr long double kBaseExtinction[4] = {15.4L, 7.4L, 11.5L, 8.7L};
constexpr long double kBaseWeight[4] = {313.2L, 289.2L, 329.2L, 304.2L};

// The sums are kept in single precision with extended addends, rounded after each step, as
// the reported figures were always computed; summing in double would move the last digit.
inline float AddRounded(float sum, long double value) {
  return static_cast<float>(static_cast<long double>(sum) + value);
}

// Score of one placement: the bottom strand, read reversed, starts d columns right of the
// top strand. Only the overlapping columns count.
std::int64_t PlacementScore(std::string_view top, std::string_view bottom, std::ptrdiff_t d) {
  const auto topLen = static_cast<std::ptrdiff_t>(top.size());
  const auto bottomLen = static_cast<std::ptrdiff_t>(bottom.size());
  const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, d);
  const std::ptrdiff_t last = std::min(topLen - 1, d + bottomLen - 1);
  if (first > last) {
    return 0;
  }
  // Column i of the top faces reversed-bottom index i - d, i.e. bottom[bottomLen-1-(i-d)].
  const std::ptrdiff_t mirror = bottomLen - 1 + d;
  std::int64_t pairs = 0;
  for (std::ptrdiff_t i = first; i <= last; ++i) {
    pairs += Pairs(top[static_cast<std::size_t>(i)], bottom[static_cast<std::size_t>(mirror - i)])
                 ? 1
                 : 0;
  }
  return 2 * pairs - (last - first + 1);
}

// Visits every placement in drawing order: the bottom strand starting at or left of the top
// strand (d = 0, -1, ...), then right of it (d = 1, 2, ...).
template <typename Visit>
void ForEachPlacement(std::string_view top, std::string_view bottom, Visit&& visit) {
  const auto topLen = static_cast<std::ptrdiff_t>(top.size());
  const auto bottomLen = static_cast<std::ptrdiff_t>(bottom.size());
  for (std::ptrdiff_t d = 0; d > -bottomLen; --d) {
    visit(d, PlacementScore(top, bottom, d));
  }
  for (std::ptrdiff_t d = 1; d < topLen; ++d) {
    visit(d, PlacementScore(top, bottom, d));
  }
}

std::string DrawPlacement(std::string_view top, std::string_view bottom, std::ptrdiff_t d) {
  const auto topLen = static_cast<std::ptrdiff_t>(top.size());
  const auto bottomLen = static_cast<std::ptrdiff_t>(bottom.size());
  const std::ptrdiff_t left = std::min<std::ptrdiff_t>(0, d);
  const std::ptrdiff_t right = std::max(topLen, d + bottomLen);
  const auto width = static_cast<std::size_t>(right - left);

  std::string topLine = "   5' ";
  topLine.append(static_cast<std::size_t>(0 - left), ' ');
  topLine.append(top);
  topLine.append(static_cast<std::size_t>(right - topLen), ' ');
  topLine.append(" 3'");

  std::string bottomLine = "   3' ";
  bottomLine.append(static_cast<std::size_t>(d - left), ' ');
  bottomLine.append(bottom.rbegin(), bottom.rend());
  bottomLine.append(static_cast<std::size_t>(right - (d + bottomLen)), ' ');
  bottomLine.append(" 5'");

  std::string drawing;
  drawing.reserve(3 * (width + 11));
  drawing.append(topLine).append("\r\n");
  drawing.append(PairMarkLine(topLine, bottomLine)).append("\r\n");
  drawing.append(bottomLine).append("\r\n");
  return drawing;
}

}  // namespace

bool IsComplementaryPair(char a, char b) {
  return Pairs(a, b);
}

std::int32_t CalcCompScore(std::string_view top, std::string_view bottom) {
  std::int64_t best = 0;
  ForEachPlacement(top, bottom,
                   [&best](std::ptrdiff_t, std::int64_t score) { best = std::max(best, score); });
  return static_cast<std::int32_t>(best);
}

DuplexResult AlignDuplex(std::string_view top, std::string_view bottom, const CancelFlag* cancel) {
  std::int64_t best = 0;
  std::ptrdiff_t bestOffset = 0;
  // ">=" keeps the last placement that reaches the maximum: that is the one drawn.
  ForEachPlacement(top, bottom, [&](std::ptrdiff_t d, std::int64_t score) {
    ThrowIfCancelled(cancel);
    if (score > 0 && score >= best) {
      best = score;
      bestOffset = d;
    }
  });
  DuplexResult result;
  result.Score = static_cast<std::int32_t>(best);
  if (best > 0) {
    result.Drawing = DrawPlacement(top, bottom, bestOffset);
  }
  return result;
}

std::string PairMarkLine(std::string_view line1, std::string_view line2) {
  std::string marks(line1.size(), ' ');
  const std::size_t common = std::min(line1.size(), line2.size());
  for (std::size_t k = 0; k < common; ++k) {
    if (Pairs(line1[k], line2[k])) {
      marks[k] = '|';
    }
  }
  return marks;
}

float CalcMolWeight(std::string_view strand) {
  float sum = 0.0f;
  for (const char c : strand) {
    const int base = core::BaseCode(c);
    if (base >= 0) {
      sum = AddRounded(sum, kBaseWeight[base]);
    }
  }
  return static_cast<float>(static_cast<long double>(sum) - 61.9L);
}

std::optional<float> CalcUgPerOD260(std::string_view strand) {
  float pairSum = 0.0f;
  for (std::size_t i = 0; i + 1 < strand.size(); ++i) {
    const int first = core::BaseCode(strand[i]);
    const int second = core::BaseCode(strand[i + 1]);
    if (first >= 0 && second >= 0) {
      pairSum = AddRounded(pairSum, kPairExtinction[first][second]);
    }
  }
  float interiorSum = 0.0f;
  for (std::size_t i = 1; i + 1 < strand.size(); ++i) {
    const int base = core::BaseCode(strand[i]);
    if (base >= 0) {
      interiorSum = AddRounded(interiorSum, kBaseExtinction[base]);
    }
  }
  const long double extinction =
      2.0L * static_cast<long double>(pairSum) - static_cast<long double>(interiorSum);
  // One base (or nothing to sum) leaves no extinction value to divide by.
  if (extinction == 0.0L) {
    return std::nullopt;
  }
  return static_cast<float>(static_cast<long double>(CalcMolWeight(strand)) / extinction);
}

std::string SplitTriplets(std::string_view strand) {
  std::string out;
  out.reserve(strand.size() + strand.size() / 3 + 1);
  for (std::size_t i = 0; i < strand.size(); ++i) {
    char c = strand[i];
    if (c == 'a' || c == 'c' || c == 'g' || c == 't') {
      c = static_cast<char>(c - 'a' + 'A');
    }
    out.push_back(c);
    if (i % 3 == 2) {
      out.push_back(' ');
    }
  }
  // Blanks and control characters at either end go, also those the strand itself carried.
  const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  const auto begin = std::find_if_not(out.begin(), out.end(), isSpace);
  const auto end = std::find_if_not(out.rbegin(), out.rend(), isSpace).base();
  if (begin >= end) {
    return {};
  }
  return std::string(begin, end);
}

}  // namespace strandly::primer
