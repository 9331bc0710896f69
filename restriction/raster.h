#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "restriction/drawing.h"

namespace strandly::restriction {

// A picture painted into pixels without a windowing library, so that the command line can
// write PNG files too. Shapes are drawn without smoothing; text uses a compiled-in 8 x 16
// console font scaled by a whole number to about the shape's size.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // red, green, blue; row after row from the top
  Colour at(int x, int y) const;
};

// The largest picture painted, in pixels (about 75 MB of memory).
inline constexpr std::int64_t kMaxRasterPixels = 25'000'000;

// False when the picture is empty or larger than kMaxRasterPixels.
bool RasterizeDrawing(const Drawing& drawing, RgbImage& image);

// An 8-bit RGB PNG file, its data kept in stored (uncompressed) deflate blocks.
std::string EncodePng(const RgbImage& image);

std::uint32_t Crc32(std::string_view bytes);
std::uint32_t Adler32(std::string_view bytes);

}  // namespace strandly::restriction
