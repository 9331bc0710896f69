#include "restriction/map_svg.h"

#include <charconv>
#include <type_traits>

namespace strandly::restriction {
namespace {

// Names are 8-bit text; XML wants its own characters escaped and bytes above 127 as
// character references (the enzyme file is Latin-1 at most).
void appendXmlText(std::string& out, std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += '?';
        } else if (c >= 0x80) {
          out += "&#" + std::to_string(c) + ';';
        } else {
          out += ch;
        }
    }
  }
}

template <typename... Parts>
void appendAll(std::string& out, const Parts&... parts) {
  const auto one = [&out](const auto& part) {
    if constexpr (std::is_integral_v<std::decay_t<decltype(part)>>) {
      char digits[24];
      out.append(digits, std::to_chars(digits, digits + sizeof digits, part).ptr);
    } else {
      out += part;
    }
  };
  (one(parts), ...);
}

// `<text x=".." y=".."` and, with a measure, the width the text must take.
void appendTextStart(std::string& out, std::int64_t x, std::int64_t y, std::string_view text,
                     const MapSvgStyle& style) {
  appendAll(out, "<text x=\"", x, "\" y=\"", y, "\"");
  if (style.Measure && !text.empty())
    appendAll(out, " textLength=\"", style.Measure(text), "\" lengthAdjust=\"spacingAndGlyphs\"");
  out += '>';
}

}  // namespace

void WriteMapSvg(std::span<const std::string> names,
                 std::span<const std::vector<std::int32_t>> positions, std::int64_t textLength,
                 int width, const MapColumns& columns, const MapSvgStyle& style,
                 const std::function<void(std::string_view)>& out) {
  const std::int64_t height = MapPictureHeight(names.size());
  std::string piece;
  appendAll(piece, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", width, "\" height=\"", height,
            "\" viewBox=\"0 0 ", width, " ", height, "\">\n",
            "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n", "<g fill=\"");
  appendXmlText(piece, style.Colour);
  piece += "\" font-family=\"";
  appendXmlText(piece, style.FontFamily);
  appendAll(piece, "\" font-size=\"", style.FontPixelSize,
            "px\" shape-rendering=\"crispEdges\">\n");
  out(piece);

  for (std::size_t row = 0; row < names.size(); ++row) {
    const MapRowGeometry g = LayoutMapRow(row, positions[row], textLength, width, columns);
    const std::int64_t top = g.Y - kMapTickHalf;
    const std::int64_t baseline = top + style.Ascent;
    const std::int64_t lineLength = g.LineEndX - g.LineStartX;
    piece.clear();
    appendTextStart(piece, kMapNameX, baseline, names[row], style);
    appendXmlText(piece, names[row]);
    piece += "</text>\n";
    appendTextStart(piece, g.LabelX, baseline, g.Label, style);
    appendAll(piece, g.Label, "</text>\n<path d=\"M", g.LineStartX, " ", g.Y, "h", lineLength,
              "v1h", -lineLength, "z");
    // Columns outside the picture are not drawn; neighbouring ticks merge into one shape.
    const auto& ticks = g.TickColumns;
    for (std::size_t k = 0; k < ticks.size();) {
      if (ticks[k] < 0 || ticks[k] >= width) {
        ++k;
        continue;
      }
      std::size_t end = k + 1;
      while (end < ticks.size() && ticks[end] == ticks[end - 1] + 1 && ticks[end] < width)
        ++end;
      const std::size_t run = end - k;
      appendAll(piece, "M", ticks[k], " ", top, "h", run, "v", 2 * kMapTickHalf, "h-", run, "z");
      k = end;
      if (piece.size() > (1 << 16)) {
        out(piece);
        piece.clear();
      }
    }
    piece += "\"/>\n";
    out(piece);
  }
  out("</g>\n</svg>\n");
}

std::string MapSvg(std::span<const std::string> names,
                   std::span<const std::vector<std::int32_t>> positions, std::int64_t textLength,
                   int width, const MapColumns& columns, const MapSvgStyle& style) {
  std::string svg;
  WriteMapSvg(names, positions, textLength, width, columns, style,
              [&svg](std::string_view piece) { svg.append(piece); });
  return svg;
}

}  // namespace strandly::restriction
