#include "restriction/raster.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "restriction/bitmap_font.h"

namespace strandly::restriction {

Colour RgbImage::at(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 3;
  return Colour{Pixels[i], Pixels[i + 1], Pixels[i + 2]};
}

namespace {

class Painter {
 public:
  explicit Painter(RgbImage& image) : m_image(image) {}

  void pixel(int x, int y, const Colour& c) {
    if (x < 0 || y < 0 || x >= m_image.Width || y >= m_image.Height)
      return;
    std::uint8_t* p = &m_image.Pixels[(static_cast<std::size_t>(y) * m_image.Width + x) * 3];
    const int a = c.A;
    p[0] = static_cast<std::uint8_t>((c.R * a + p[0] * (255 - a) + 127) / 255);
    p[1] = static_cast<std::uint8_t>((c.G * a + p[1] * (255 - a) + 127) / 255);
    p[2] = static_cast<std::uint8_t>((c.B * a + p[2] * (255 - a) + 127) / 255);
  }

  // Every pixel whose centre lies within half the width of the segment.
  void line(Point a, Point b, double width, const Colour& c) {
    const double half = std::max(width, 1.0) / 2 + 0.15;
    const int x0 = clampX(std::floor(std::min(a.X, b.X) - half));
    const int x1 = clampX(std::ceil(std::max(a.X, b.X) + half));
    const int y0 = clampY(std::floor(std::min(a.Y, b.Y) - half));
    const int y1 = clampY(std::ceil(std::max(a.Y, b.Y) + half));
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5 - a.X, py = y + 0.5 - a.Y;
        double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = px - t * dx, ey = py - t * dy;
        if (ex * ex + ey * ey <= half * half)
          pixel(x, y, c);
      }
    }
  }

  // Even-odd fill, sampled at pixel centres.
  void polygon(const std::vector<Point>& points, const Colour& c) {
    if (points.size() < 3)
      return;
    double top = points[0].Y, bottom = points[0].Y;
    for (const Point& p : points) {
      top = std::min(top, p.Y);
      bottom = std::max(bottom, p.Y);
    }
    std::vector<double> crossings;
    for (int y = clampY(std::floor(top)); y <= clampY(std::ceil(bottom)); ++y) {
      const double sy = y + 0.5;
      crossings.clear();
      for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        const Point& q = points[(i + 1) % points.size()];
        if ((p.Y <= sy && q.Y > sy) || (q.Y <= sy && p.Y > sy))
          crossings.push_back(p.X + (sy - p.Y) / (q.Y - p.Y) * (q.X - p.X));
      }
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const int from = clampX(std::ceil(crossings[i] - 0.5));
        const int to = clampX(std::floor(crossings[i + 1] - 0.5));
        for (int x = from; x <= to; ++x)
          pixel(x, y, c);
      }
    }
  }

  // A disc (fill) or a ring of the stroke's width.
  void circle(Point centre, double radius, double inner, const Colour& c) {
    const int x0 = clampX(std::floor(centre.X - radius)), x1 = clampX(std::ceil(centre.X + radius));
    const int y0 = clampY(std::floor(centre.Y - radius)), y1 = clampY(std::ceil(centre.Y + radius));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double dx = x + 0.5 - centre.X, dy = y + 0.5 - centre.Y;
        const double d2 = dx * dx + dy * dy;
        if (d2 <= radius * radius && d2 >= inner * inner)
          pixel(x, y, c);
      }
    }
  }

  void text(const DrawItem& item) {
    const int scale = std::max(1, static_cast<int>(std::lround(item.FontSize / 13.0)));
    // Letters step as wide as the layout measured them (FixedPitchWidth), so that text ends
    // where the layout expects; the font's blank right column absorbs the difference.
    const double advance = FixedPitchWidth("M", item.FontSize);
    double x = item.Points[0].X;
    const double width = advance * static_cast<double>(item.Text.size());
    if (item.Anchor == TextAnchor::Middle)
      x -= width / 2;
    else if (item.Anchor == TextAnchor::End)
      x -= width;
    // The font's baseline lies under its 13th row.
    const int top = static_cast<int>(std::lround(item.Points[0].Y)) - 13 * scale;
    const Colour colour = item.Fill.A != 0 ? item.Fill : item.Stroke;
    for (std::size_t i = 0; i < item.Text.size(); ++i) {
      const char ch = item.Text[i];
      const int left = static_cast<int>(std::lround(x + advance * static_cast<double>(i)));
      const int code = static_cast<unsigned char>(ch);
      const int glyph = code >= bitmap_font::kFirst && code <= bitmap_font::kLast ? code : '?';
      const auto& rows = bitmap_font::kGlyphs[glyph - bitmap_font::kFirst];
      for (int row = 0; row < bitmap_font::kHeight; ++row) {
        for (int column = 0; column < bitmap_font::kWidth; ++column) {
          if ((rows[row] & (0x80 >> column)) == 0)
            continue;
          for (int sy = 0; sy < scale; ++sy) {
            for (int sx = 0; sx < scale + (item.Bold ? 1 : 0); ++sx)
              pixel(left + column * scale + sx, top + row * scale + sy, colour);
          }
        }
      }
    }
  }

 private:
  int clampX(double x) const {
    return static_cast<int>(std::clamp(x, -1.0, double(m_image.Width)));
  }
  int clampY(double y) const {
    return static_cast<int>(std::clamp(y, -1.0, double(m_image.Height)));
  }

  RgbImage& m_image;
};

const std::array<std::uint32_t, 256>& crcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

void putBigEndian(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>((value >> 16) & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void putChunk(std::string& out, std::string_view type, std::string_view data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::string body(type);
  body += data;
  out += body;
  putBigEndian(out, Crc32(body));
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  const auto& table = crcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes)
    c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::string_view bytes) {
  std::uint32_t a = 1, b = 0;
  for (const char byte : bytes) {
    a = (a + static_cast<unsigned char>(byte)) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

bool RasterizeDrawing(const Drawing& drawing, RgbImage& image) {
  const double w = std::ceil(drawing.Width), h = std::ceil(drawing.Height);
  if (!(w >= 1 && h >= 1) || w * h > static_cast<double>(kMaxRasterPixels))
    return false;
  image.Width = static_cast<int>(w);
  image.Height = static_cast<int>(h);
  image.Pixels.assign(static_cast<std::size_t>(image.Width) * image.Height * 3, 0);
  for (std::size_t i = 0; i < image.Pixels.size(); i += 3) {
    image.Pixels[i] = drawing.Background.R;
    image.Pixels[i + 1] = drawing.Background.G;
    image.Pixels[i + 2] = drawing.Background.B;
  }
  Painter painter(image);
  for (const DrawItem& item : drawing.Items) {
    const bool stroke = item.Stroke.A != 0 && item.StrokeWidth > 0;
    const bool fill = item.Fill.A != 0;
    switch (item.Type) {
      case DrawItem::Kind::Line:
        if (item.Points.size() >= 2 && stroke)
          painter.line(item.Points[0], item.Points[1], item.StrokeWidth, item.Stroke);
        break;
      case DrawItem::Kind::Polyline:
      case DrawItem::Kind::Polygon: {
        const bool closed = item.Type == DrawItem::Kind::Polygon;
        if (closed && fill)
          painter.polygon(item.Points, item.Fill);
        if (stroke && item.Points.size() >= 2) {
          for (std::size_t i = 0; i + 1 < item.Points.size(); ++i)
            painter.line(item.Points[i], item.Points[i + 1], item.StrokeWidth, item.Stroke);
          if (closed)
            painter.line(item.Points.back(), item.Points.front(), item.StrokeWidth, item.Stroke);
        }
        break;
      }
      case DrawItem::Kind::Circle:
        if (item.Points.empty())
          break;
        if (fill)
          painter.circle(item.Points[0], item.Radius, 0, item.Fill);
        if (stroke) {
          const double half = std::max(item.StrokeWidth, 1.0) / 2;
          painter.circle(item.Points[0], item.Radius + half, std::max(0.0, item.Radius - half),
                         item.Stroke);
        }
        break;
      case DrawItem::Kind::Rect: {
        if (item.Points.size() < 2)
          break;
        const Point c = item.Points[0], s = item.Points[1];
        const std::vector<Point> corners{
            c, {c.X + s.X, c.Y}, {c.X + s.X, c.Y + s.Y}, {c.X, c.Y + s.Y}};
        if (fill)
          painter.polygon(corners, item.Fill);
        if (stroke) {
          for (std::size_t i = 0; i < 4; ++i)
            painter.line(corners[i], corners[(i + 1) % 4], item.StrokeWidth, item.Stroke);
        }
        break;
      }
      case DrawItem::Kind::Text:
        if (!item.Points.empty() && (fill || item.Stroke.A != 0))
          painter.text(item);
        break;
    }
  }
  return true;
}

std::string EncodePng(const RgbImage& image) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  putBigEndian(header, static_cast<std::uint32_t>(image.Width));
  putBigEndian(header, static_cast<std::uint32_t>(image.Height));
  header += std::string("\x08\x02\x00\x00\x00",
                        5);  // 8 bits, RGB, deflate, no filter choice, no interlace
  putChunk(out, "IHDR", header);

  // Each row starts with filter type 0 (none).
  const std::size_t rowBytes = static_cast<std::size_t>(image.Width) * 3;
  std::string raw;
  raw.reserve((rowBytes + 1) * image.Height);
  for (int y = 0; y < image.Height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(&image.Pixels[y * rowBytes]), rowBytes);
  }
  std::string zlib("\x78\x01", 2);  // deflate, 32 KB window, no dictionary, check bits
  constexpr std::size_t kBlock = 65535;
  std::size_t pos = 0;
  do {
    const std::size_t length = std::min(kBlock, raw.size() - pos);
    const bool last = pos + length == raw.size();
    zlib += static_cast<char>(last ? 1 : 0);
    zlib += static_cast<char>(length & 0xFF);
    zlib += static_cast<char>(length >> 8);
    zlib += static_cast<char>(~length & 0xFF);
    zlib += static_cast<char>((~length >> 8) & 0xFF);
    zlib.append(raw, pos, length);
    pos += length;
  } while (pos < raw.size());
  putBigEndian(zlib, Adler32(raw));
  // Chunks of at most 1 MB, as common readers expect.
  constexpr std::size_t kChunk = 1 << 20;
  for (std::size_t at = 0; at < zlib.size(); at += kChunk)
    putChunk(out, "IDAT", std::string_view(zlib).substr(at, kChunk));
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace strandly::restriction
