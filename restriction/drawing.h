#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace strandly::restriction {

// A picture as a list of shapes, drawn the same way into an SVG file (here) and onto the
// screen, a PNG or a PDF (the window's painter), so that every output shows the same map.

struct Colour {
  std::uint8_t R = 0, G = 0, B = 0, A = 255;
  std::string hex() const;  // "#rrggbb"
  bool operator==(const Colour&) const = default;
};

// "#rgb" or "#rrggbb" (the '#' optional), or one of a few colour names; false otherwise.
bool ParseColour(std::string_view text, Colour& colour);

struct Point {
  double X = 0, Y = 0;
};

enum class TextAnchor { Start, Middle, End };

struct DrawItem {
  enum class Kind { Line, Polyline, Polygon, Circle, Rect, Text };
  Kind Type = Kind::Line;
  std::vector<Point> Points;  // Line: 2; Poly*: the corners; Circle: the centre; Rect: corner, size
  double Radius = 0;
  Colour Stroke{0, 0, 0, 0};  // alpha 0: none
  Colour Fill{0, 0, 0, 0};
  double StrokeWidth = 1;
  std::string Text;  // Text: drawn with its baseline at Points[0]
  double FontSize = 12;
  TextAnchor Anchor = TextAnchor::Start;
  bool Bold = false;
  // The sequence range this shape stands for (1-based, inclusive; Start > End through the
  // origin), selected in the sequence when it is clicked; 0 when it stands for none.
  std::int64_t LinkStart = 0;
  std::int64_t LinkEnd = 0;
  std::string Tip;  // a short description shown on hover and kept as the SVG title
};

struct Drawing {
  double Width = 0;
  double Height = 0;
  Colour Background{255, 255, 255, 255};
  std::string FontFamily = "monospace";
  std::vector<DrawItem> Items;
};

// The width of a text in the picture's font at a pixel size; the window passes its font
// metrics, the command line a fixed-pitch stand-in (0.6 of the size per character).
using TextWidth = std::function<double(std::string_view text, double pixelSize)>;
double FixedPitchWidth(std::string_view text, double pixelSize);

std::string DrawingSvg(const Drawing& drawing);

// Colours from the palette of Okabe and Ito (2008), told apart with every common form of
// colour blindness.
namespace okabe_ito {
inline constexpr Colour kOrange{230, 159, 0};
inline constexpr Colour kSkyBlue{86, 180, 233};
inline constexpr Colour kGreen{0, 158, 115};
inline constexpr Colour kYellow{240, 228, 66};
inline constexpr Colour kBlue{0, 114, 178};
inline constexpr Colour kVermillion{213, 94, 0};
inline constexpr Colour kPurple{204, 121, 167};
inline constexpr Colour kGrey{153, 153, 153};
}  // namespace okabe_ito

// The picture's own colours, from the window's palette (light or dark).
struct PicturePalette {
  Colour Background{255, 255, 255};
  Colour Foreground{0, 0, 0};
  Colour Muted{110, 110, 110};
};
PicturePalette DarkPicturePalette();

}  // namespace strandly::restriction
