#include "restriction/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "restriction/plasmid_map.h"

namespace strandly::restriction {
namespace {

std::uint32_t BigEndian(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// Reads a PNG as the encoder writes it (8-bit RGB, stored deflate blocks, filter 0),
// checking every chunk's CRC, the block lengths and the Adler-32 on the way.
RgbImage DecodeStoredPng(const std::string& png) {
  RgbImage image;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::size_t at = 8;
  std::string zlib;
  std::string first, last;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = BigEndian(png, at);
    const std::string type = png.substr(at + 4, 4);
    EXPECT_LE(at + 12 + length, png.size());
    const std::string body = png.substr(at + 4, 4 + length);
    EXPECT_EQ(BigEndian(png, at + 8 + length), Crc32(body)) << type;
    if (first.empty())
      first = type;
    last = type;
    if (type == "IHDR") {
      EXPECT_EQ(length, 13u);
      image.Width = static_cast<int>(BigEndian(png, at + 8));
      image.Height = static_cast<int>(BigEndian(png, at + 12));
      EXPECT_EQ(png.substr(at + 16, 5), std::string("\x08\x02\x00\x00\x00", 5));
    } else if (type == "IDAT") {
      zlib += body.substr(4);
    }
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(first, "IHDR");
  EXPECT_EQ(last, "IEND");
  EXPECT_EQ(((static_cast<unsigned char>(zlib[0]) << 8) | static_cast<unsigned char>(zlib[1])) % 31,
            0);
  std::string raw;
  std::size_t pos = 2;
  bool final = false;
  while (!final && pos + 5 <= zlib.size()) {
    final = (zlib[pos] & 1) != 0;
    EXPECT_EQ(zlib[pos] & 6, 0);  // stored
    const unsigned len =
        static_cast<unsigned char>(zlib[pos + 1]) | static_cast<unsigned char>(zlib[pos + 2]) << 8;
    const unsigned nlen =
        static_cast<unsigned char>(zlib[pos + 3]) | static_cast<unsigned char>(zlib[pos + 4]) << 8;
    EXPECT_EQ(len ^ 0xFFFFu, nlen);
    raw += zlib.substr(pos + 5, len);
    pos += 5 + len;
  }
  EXPECT_TRUE(final);
  EXPECT_EQ(pos + 4, zlib.size());
  EXPECT_EQ(BigEndian(zlib, pos), Adler32(raw));
  const std::size_t row = static_cast<std::size_t>(image.Width) * 3 + 1;
  EXPECT_EQ(raw.size(), row * image.Height);
  for (int y = 0; y < image.Height; ++y) {
    EXPECT_EQ(raw[y * row], '\0');
    for (std::size_t i = 1; i < row; ++i)
      image.Pixels.push_back(static_cast<std::uint8_t>(raw[y * row + i]));
  }
  return image;
}

bool White(const Colour& c) {
  return c.R == 255 && c.G == 255 && c.B == 255;
}

TEST(Raster, ChecksumsMatchPublishedValues) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Adler32("Wikipedia"), 0x11E60398u);
  EXPECT_EQ(Adler32(""), 1u);
}

TEST(Raster, CircularMapBecomesAPngWithItsBackbone) {
  const std::vector<MapFeature> features;
  const std::vector<MapEnzyme> enzymes{{"EcoRI", {100}}};
  const PlasmidMap map = LayoutPlasmidMap("pTest", 3000, Topology::Circular, features, enzymes);
  // The backbone: the largest circle drawn with a stroke.
  const DrawItem* ring = nullptr;
  for (const DrawItem& item : map.Picture.Items) {
    if (item.Type == DrawItem::Kind::Circle && item.Stroke.A != 0 &&
        (ring == nullptr || item.Radius > ring->Radius))
      ring = &item;
  }
  ASSERT_NE(ring, nullptr);
  RgbImage painted;
  ASSERT_TRUE(RasterizeDrawing(map.Picture, painted));
  // More than 65535 bytes of pixels: the data spans several stored blocks.
  ASSERT_GT(painted.Pixels.size(), 65535u * 3);
  const RgbImage image = DecodeStoredPng(EncodePng(painted));
  ASSERT_EQ(image.Width, static_cast<int>(std::ceil(map.Picture.Width)));
  ASSERT_EQ(image.Height, static_cast<int>(std::ceil(map.Picture.Height)));
  ASSERT_EQ(image.Pixels, painted.Pixels);

  const double cx = ring->Points[0].X, cy = ring->Points[0].Y, r = ring->Radius;
  const auto at = [&](double x, double y) {
    return image.at(static_cast<int>(x), static_cast<int>(y));
  };
  // On the ring at the left, right and bottom (the top carries the origin's tick).
  EXPECT_FALSE(White(at(cx - r, cy)));
  EXPECT_FALSE(White(at(cx + r, cy)));
  EXPECT_FALSE(White(at(cx, cy + r)));
  // Between the ring and the centre's title, and in a corner: background.
  EXPECT_TRUE(White(at(cx + r / 2, cy + r / 2)));
  EXPECT_TRUE(White(at(1, image.Height - 2)));
  // The name in the middle is written: some dark pixels just above the centre.
  bool written = false;
  for (int y = static_cast<int>(cy) - 30; y < static_cast<int>(cy) + 5; ++y) {
    for (int x = static_cast<int>(cx) - 30; x < static_cast<int>(cx) + 30; ++x)
      written = written || !White(image.at(x, y));
  }
  EXPECT_TRUE(written);
}

TEST(Raster, ShapesLandWhereTheySay) {
  Drawing d;
  d.Width = 40;
  d.Height = 30;
  DrawItem rect;
  rect.Type = DrawItem::Kind::Rect;
  rect.Points = {{2, 2}, {10, 6}};
  rect.Fill = {255, 0, 0};
  DrawItem triangle;
  triangle.Type = DrawItem::Kind::Polygon;
  triangle.Points = {{20, 2}, {38, 2}, {20, 20}};
  triangle.Fill = {0, 0, 255};
  DrawItem line;
  line.Type = DrawItem::Kind::Line;
  line.Points = {{0, 25}, {40, 25}};
  line.Stroke = {0, 128, 0};
  line.StrokeWidth = 3;
  d.Items = {rect, triangle, line};
  RgbImage image;
  ASSERT_TRUE(RasterizeDrawing(d, image));
  EXPECT_EQ(image.at(5, 5), (Colour{255, 0, 0}));
  EXPECT_TRUE(White(image.at(13, 5)));
  EXPECT_EQ(image.at(22, 4), (Colour{0, 0, 255}));
  EXPECT_TRUE(White(image.at(36, 18)));  // beyond the hypotenuse
  for (int y : {24, 25})
    EXPECT_EQ(image.at(10, y), (Colour{0, 128, 0}));
  EXPECT_TRUE(White(image.at(10, 21)));

  d.Width = 0;
  EXPECT_FALSE(RasterizeDrawing(d, image));
  d.Width = 10000;
  d.Height = 10000;
  EXPECT_FALSE(RasterizeDrawing(d, image));  // more than kMaxRasterPixels
}

}  // namespace
}  // namespace strandly::restriction
