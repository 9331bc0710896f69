#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restriction/map_geometry.h"

namespace strandly::restriction {

// How the map's text is set in an SVG picture. The geometry comes from MapColumns, so the
// font here should be the one the columns were measured in.
struct MapSvgStyle {
  std::string FontFamily = "monospace";
  int FontPixelSize = 13;
  int Ascent = 11;  // from the top of a text line to its baseline
  std::string Colour = "#000000";
  // The width each text takes in the font the columns were measured in. When set, every
  // text is drawn at exactly that width (SVG textLength), so a viewer whose font is wider
  // or narrower still keeps names clear of the lines and labels inside the picture.
  TextMeasure Measure;
};

// The map as the window draws it, written as SVG in pieces: white background, names and
// count labels, each line and tick a filled pixel rectangle so that it shows crisp at any
// zoom (a line from (a, y) to (b, y) covers pixels a..b-1 of row y; a tick at column c the
// pixels y-5..y+4 of column c).
void WriteMapSvg(std::span<const std::string> names,
                 std::span<const std::vector<std::int32_t>> positions, std::int64_t textLength,
                 int width, const MapColumns& columns, const MapSvgStyle& style,
                 const std::function<void(std::string_view)>& out);

std::string MapSvg(std::span<const std::string> names,
                   std::span<const std::vector<std::int32_t>> positions, std::int64_t textLength,
                   int width, const MapColumns& columns, const MapSvgStyle& style);

}  // namespace strandly::restriction
