#include "restriction/map_svg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strandly::restriction {
namespace {

struct SvgText {
  int x = 0;
  int length = -1;  // -1: no textLength
  std::string text;
};

// The number after `key="` in `element`, or -1 when the attribute is absent.
int Attribute(std::string_view element, std::string_view key) {
  const std::string start = std::string(key) + "=\"";
  const std::size_t at = element.find(start);
  return at == std::string_view::npos ? -1
                                      : std::stoi(std::string(element.substr(at + start.size())));
}

std::vector<SvgText> Texts(const std::string& svg) {
  std::vector<SvgText> found;
  for (std::size_t at = svg.find("<text "); at != std::string::npos;
       at = svg.find("<text ", at + 1)) {
    const std::size_t close = svg.find('>', at);
    const std::size_t end = svg.find("</text>", close);
    const std::string_view element(svg.data() + at, close - at);
    found.push_back({Attribute(element, "x"), Attribute(element, "textLength"),
                     svg.substr(close + 1, end - close - 1)});
  }
  return found;
}

// A nine-letter name and a two-digit count: with the measure the columns were laid out in,
// every text is drawn at its measured width, so names stay left of the lines and labels
// inside the picture whatever font the viewer substitutes.
TEST(MapSvg, TextsTakeTheirMeasuredWidth) {
  const std::vector<std::string> names{"EcoRI", "NineLetrs"};
  std::vector<std::vector<std::int32_t>> positions(2);
  for (std::int32_t p = 0; p < 13; ++p)
    positions[1].push_back(100 + 50 * p);
  positions[0].push_back(10);
  const std::vector<std::size_t> counts{1, 13};
  const TextMeasure measure = [](std::string_view text) {
    return static_cast<int>(text.size()) * 8;
  };
  const MapColumns columns = MeasureMapColumns(names, counts, measure);
  constexpr int kWidth = 400;
  MapSvgStyle style;
  style.Measure = measure;
  const std::vector<SvgText> texts = Texts(MapSvg(names, positions, 1000, kWidth, columns, style));
  ASSERT_EQ(texts.size(), 4u);
  for (std::size_t row = 0; row < 2; ++row) {
    const SvgText& name = texts[2 * row];
    const SvgText& label = texts[2 * row + 1];
    const MapRowGeometry g = LayoutMapRow(row, positions[row], 1000, kWidth, columns);
    EXPECT_EQ(name.text, names[row]);
    EXPECT_EQ(name.length, measure(names[row]));
    EXPECT_LT(name.x + name.length, g.LineStartX) << names[row];
    EXPECT_EQ(label.text, g.Label);
    EXPECT_EQ(label.length, measure(g.Label));
    EXPECT_LE(label.x + label.length, kWidth) << g.Label;
  }
  EXPECT_EQ(texts[3].text, "[13]");

  // Without a measure the texts are written as before.
  style.Measure = nullptr;
  for (const SvgText& t : Texts(MapSvg(names, positions, 1000, kWidth, columns, style)))
    EXPECT_EQ(t.length, -1) << t.text;
}

}  // namespace
}  // namespace strandly::restriction
