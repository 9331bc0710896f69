#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace strandly::restriction {

// The width in pixels of a text in the map's font (the platform's measure of its bounding
// rectangle); the window passes its font metrics, the command line a fixed-pitch stand-in.
using TextMeasure = std::function<int(std::string_view)>;

inline constexpr int kMapRowPitch = 30;   // between enzyme lines
inline constexpr int kMapTopOffset = 10;  // row k lies at y = (k + 1) * pitch + offset
inline constexpr int kMapTickHalf = 5;    // a tick runs from y - 5 to y + 5
inline constexpr int kMapNameX = 10;      // names start here
inline constexpr int kMapLabelGap = 10;   // between a line's end and its count label

struct MapColumns {
  int NameWidth = 115;  // x of the left end of every line
  int CountWidth = 60;  // room right of the lines for the count labels
};

// The name column is as wide as (longest name + 2) letters O, the count column as
// (digits of the largest site count + 4) letters O.
MapColumns MeasureMapColumns(std::span<const std::string> names,
                             std::span<const std::size_t> siteCounts, const TextMeasure& measure);

std::int64_t MapPictureHeight(std::size_t rows);  // (rows + 1) * 30 + 10
std::int64_t MapRowY(std::size_t row);            // (row + 1) * 30 + 10

// Everything drawn for one enzyme row. The name goes with its top-left corner at
// (kMapNameX, Y - 5); the line runs from (LineStartX, Y) to (LineEndX, Y); the label with its
// top-left corner at (LabelX, Y - 5); each tick from (column, Y - 5) to (column, Y + 5).
struct MapRowGeometry {
  std::int64_t Y = 0;
  std::int64_t LineStartX = 0;
  std::int64_t LineEndX = 0;
  std::int64_t LabelX = 0;
  std::string Label;  // "[0]" for no sites, else "[count]"
  std::vector<std::int64_t> TickColumns;
};

// `positions` are the row's cut positions, ascending; `textLength` is L, `pictureWidth` W.
// An empty text (L = 0) has no scale: its lines have no length and lie at the name column.
// A site closer than a pixel to the previous tick moves one column right of it, but never past
// the line's end: the ticks that cannot move further share the last column, once.
// Tick columns at or beyond `columnLimit` are left out (a window passes its width).
MapRowGeometry LayoutMapRow(std::size_t row, std::span<const std::int32_t> positions,
                            std::int64_t textLength, int pictureWidth, const MapColumns& columns,
                            std::int64_t columnLimit = INT64_MAX);

// The base position under the mouse at picture column x, when it lies in 0..L.
std::optional<std::int64_t> MapMousePosition(int x, std::int64_t textLength, int pictureWidth,
                                             const MapColumns& columns);
// "approx. p", or empty when the mouse is off the sequence.
std::string MapMouseStatus(int x, std::int64_t textLength, int pictureWidth,
                           const MapColumns& columns);

}  // namespace strandly::restriction
