#include "restriction/map_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace strandly::restriction {
namespace {

int decimalDigits(std::size_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// To the nearest integer, halves to the even neighbour (the default rounding mode).
std::int64_t roundHalfEven(long double value) {
  return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace

MapColumns MeasureMapColumns(std::span<const std::string> names,
                             std::span<const std::size_t> siteCounts, const TextMeasure& measure) {
  std::size_t longest = 0;
  for (const std::string& name : names)
    longest = std::max(longest, name.size());
  std::size_t most = 0;
  for (const std::size_t count : siteCounts)
    most = std::max(most, count);
  MapColumns columns;
  columns.NameWidth = measure(std::string(longest + 2, 'O'));
  columns.CountWidth = measure(std::string(static_cast<std::size_t>(decimalDigits(most)) + 4, 'O'));
  return columns;
}

std::int64_t MapPictureHeight(std::size_t rows) {
  return (static_cast<std::int64_t>(rows) + 1) * kMapRowPitch + kMapTopOffset;
}

std::int64_t MapRowY(std::size_t row) {
  return (static_cast<std::int64_t>(row) + 1) * kMapRowPitch + kMapTopOffset;
}

MapRowGeometry LayoutMapRow(std::size_t row, std::span<const std::int32_t> positions,
                            std::int64_t textLength, int pictureWidth, const MapColumns& columns,
                            std::int64_t columnLimit) {
  MapRowGeometry g;
  g.Y = MapRowY(row);
  const std::int64_t x0 = columns.NameWidth;
  const long double length = static_cast<long double>(textLength);
  const long double scale =
      textLength > 0
          ? static_cast<long double>(pictureWidth - columns.NameWidth - columns.CountWidth) / length
          : 0.0L;
  g.LineStartX = x0;
  g.LineEndX = x0 + roundHalfEven(length * scale);
  g.LabelX = g.LineEndX + kMapLabelGap;
  char label[24] = "[";
  char* end = std::to_chars(label + 1, label + sizeof label - 1, positions.size()).ptr;
  *end++ = ']';
  g.Label.assign(label, end);
  g.TickColumns.reserve(
      std::min(positions.size(), static_cast<std::size_t>(std::clamp<std::int64_t>(
                                     columnLimit - x0, 0, std::int64_t{1} << 20))));
  // Ticks stay on their line: with more sites than pixels the shifting below would push them
  // past the line's end and over the count label, so the ticks that cannot move further share
  // the last column (drawn once; positions ascend, so every later one would land there too).
  const std::int64_t lastColumn = std::max(g.LineEndX, g.LineStartX);
  for (const std::int32_t p : positions) {
    std::int64_t column =
        std::min(x0 + roundHalfEven(static_cast<long double>(p) * scale), lastColumn);
    if (!g.TickColumns.empty() && column <= g.TickColumns.back()) {
      // Sites closer than a pixel stay visible as adjacent ticks.
      if (g.TickColumns.back() >= lastColumn)
        break;
      column = g.TickColumns.back() + 1;
    }
    if (column >= columnLimit)
      break;
    g.TickColumns.push_back(column);
  }
  return g;
}

std::optional<std::int64_t> MapMousePosition(int x, std::int64_t textLength, int pictureWidth,
                                             const MapColumns& columns) {
  const long double span =
      static_cast<long double>(pictureWidth - columns.NameWidth - columns.CountWidth);
  // A picture with no room for the lines has no positions (the division would give an
  // infinity or NaN).
  if (span == 0)
    return std::nullopt;
  const long double p = std::nearbyint(static_cast<long double>(x - columns.NameWidth) / span *
                                       static_cast<long double>(textLength));
  if (!std::isfinite(p) || p < 0 || p > static_cast<long double>(textLength))
    return std::nullopt;
  return static_cast<std::int64_t>(p);
}

std::string MapMouseStatus(int x, std::int64_t textLength, int pictureWidth,
                           const MapColumns& columns) {
  const auto p = MapMousePosition(x, textLength, pictureWidth, columns);
  return p ? "approx. " + std::to_string(*p) : std::string();
}

}  // namespace strandly::restriction
