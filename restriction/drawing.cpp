#include "restriction/drawing.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace strandly::restriction {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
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
        // Control characters are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
          out += c;
        break;
    }
  }
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0')
    s.pop_back();
  if (!s.empty() && s.back() == '.')
    s.pop_back();
  if (s == "-0")
    s = "0";
  return s;
}

void appendPaint(std::string& out, const char* attribute, const Colour& c) {
  out += ' ';
  out += attribute;
  out += "=\"";
  out += c.A == 0 ? std::string("none") : c.hex();
  out += '"';
  if (c.A != 0 && c.A != 255) {
    out += ' ';
    out += attribute;
    out += "-opacity=\"" + number(c.A / 255.0) + '"';
  }
}

}  // namespace

std::string Colour::hex() const {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", R, G, B);
  return buf;
}

bool ParseColour(std::string_view text, Colour& colour) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '"'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '"'))
    text.remove_suffix(1);
  static constexpr std::array<std::pair<std::string_view, Colour>, 9> kNames{{
      {"red", {220, 30, 30}},
      {"green", {0, 158, 115}},
      {"blue", {0, 114, 178}},
      {"yellow", {240, 228, 66}},
      {"orange", {230, 159, 0}},
      {"purple", {204, 121, 167}},
      {"grey", {153, 153, 153}},
      {"gray", {153, 153, 153}},
      {"black", {0, 0, 0}},
  }};
  for (const auto& [name, value] : kNames) {
    if (text.size() == name.size() &&
        std::equal(text.begin(), text.end(), name.begin(),
                   [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; })) {
      colour = value;
      return true;
    }
  }
  if (!text.empty() && text.front() == '#')
    text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6)
    return false;
  int digits[6];
  for (std::size_t k = 0; k < text.size(); ++k) {
    digits[k] = hexDigit(text[k]);
    if (digits[k] < 0)
      return false;
  }
  if (text.size() == 3) {
    colour = {static_cast<std::uint8_t>(digits[0] * 17), static_cast<std::uint8_t>(digits[1] * 17),
              static_cast<std::uint8_t>(digits[2] * 17)};
  } else {
    colour = {static_cast<std::uint8_t>(digits[0] * 16 + digits[1]),
              static_cast<std::uint8_t>(digits[2] * 16 + digits[3]),
              static_cast<std::uint8_t>(digits[4] * 16 + digits[5])};
  }
  return true;
}

double FixedPitchWidth(std::string_view text, double pixelSize) {
  return static_cast<double>(text.size()) * pixelSize * 0.6;
}

PicturePalette DarkPicturePalette() {
  return {{30, 30, 30}, {235, 235, 235}, {160, 160, 160}};
}

std::string DrawingSvg(const Drawing& drawing) {
  std::string out;
  out.reserve(256 + drawing.Items.size() * 120);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(drawing.Width) +
         "\" height=\"" + number(drawing.Height) + "\" viewBox=\"0 0 " + number(drawing.Width) +
         ' ' + number(drawing.Height) + "\" font-family=\"";
  appendEscaped(out, drawing.FontFamily);
  out += "\">\n<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\"";
  appendPaint(out, "fill", drawing.Background);
  out += "/>\n";
  for (const DrawItem& item : drawing.Items) {
    const bool titled = !item.Tip.empty();
    if (titled) {
      out += "<g><title>";
      appendEscaped(out, item.Tip);
      out += "</title>";
    }
    switch (item.Type) {
      case DrawItem::Kind::Line:
        if (item.Points.size() < 2)
          break;
        out += "<line x1=\"" + number(item.Points[0].X) + "\" y1=\"" + number(item.Points[0].Y) +
               "\" x2=\"" + number(item.Points[1].X) + "\" y2=\"" + number(item.Points[1].Y) + '"';
        appendPaint(out, "stroke", item.Stroke);
        out += " stroke-width=\"" + number(item.StrokeWidth) + "\"/>";
        break;
      case DrawItem::Kind::Polyline:
      case DrawItem::Kind::Polygon: {
        out += item.Type == DrawItem::Kind::Polygon ? "<polygon points=\"" : "<polyline points=\"";
        bool first = true;
        for (const Point& p : item.Points) {
          if (!first)
            out += ' ';
          first = false;
          out += number(p.X) + ',' + number(p.Y);
        }
        out += '"';
        appendPaint(out, "fill",
                    item.Type == DrawItem::Kind::Polygon ? item.Fill : Colour{0, 0, 0, 0});
        appendPaint(out, "stroke", item.Stroke);
        out += " stroke-width=\"" + number(item.StrokeWidth) + "\" stroke-linejoin=\"round\"/>";
        break;
      }
      case DrawItem::Kind::Circle:
        if (item.Points.empty())
          break;
        out += "<circle cx=\"" + number(item.Points[0].X) + "\" cy=\"" + number(item.Points[0].Y) +
               "\" r=\"" + number(item.Radius) + '"';
        appendPaint(out, "fill", item.Fill);
        appendPaint(out, "stroke", item.Stroke);
        out += " stroke-width=\"" + number(item.StrokeWidth) + "\"/>";
        break;
      case DrawItem::Kind::Rect:
        if (item.Points.size() < 2)
          break;
        out += "<rect x=\"" + number(item.Points[0].X) + "\" y=\"" + number(item.Points[0].Y) +
               "\" width=\"" + number(item.Points[1].X) + "\" height=\"" +
               number(item.Points[1].Y) + '"';
        appendPaint(out, "fill", item.Fill);
        appendPaint(out, "stroke", item.Stroke);
        out += " stroke-width=\"" + number(item.StrokeWidth) + "\"/>";
        break;
      case DrawItem::Kind::Text: {
        if (item.Points.empty())
          break;
        const char* anchor = item.Anchor == TextAnchor::Start    ? "start"
                             : item.Anchor == TextAnchor::Middle ? "middle"
                                                                 : "end";
        out += "<text x=\"" + number(item.Points[0].X) + "\" y=\"" + number(item.Points[0].Y) +
               "\" font-size=\"" + number(item.FontSize) + "\" text-anchor=\"" + anchor + '"';
        if (item.Bold)
          out += " font-weight=\"bold\"";
        appendPaint(out, "fill", item.Fill);
        out += " xml:space=\"preserve\">";
        appendEscaped(out, item.Text);
        out += "</text>";
        break;
      }
    }
    if (titled)
      out += "</g>";
    out += '\n';
  }
  out += "</svg>\n";
  return out;
}

}  // namespace strandly::restriction
