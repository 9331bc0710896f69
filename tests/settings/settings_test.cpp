#include "settings/settings.h"

#include <gtest/gtest.h>

namespace strandly::settings {
namespace {

TEST(PositionText, CaretAndSelection) {
  struct Case {
    std::int64_t s, n, l;
    const char* text;
  } cases[] = {
      {0, 0, 10, "1"},    {10, 0, 10, "10"}, {2, 5, 10, "3-7"}, {4, 1, 10, "5"},     {0, 0, 0, ""},
      {8, 5, 10, "9-10"}, {9, 1, 10, "10"},  {9, 2, 10, "10"},  {0, 10, 10, "1-10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PositionText(c.s, c.n, c.l), c.text) << c.s << " " << c.n << " " << c.l;
  }
}

TEST(StatusPanels, FixedWidthsScaleBelow557Pixels) {
  EXPECT_EQ(StatusPanelWidths(685), (std::array<int, 4>{280, 80, 167, 30}));
  EXPECT_EQ(StatusPanelWidths(557), (std::array<int, 4>{280, 80, 167, 30}));
  // 400 * 280 / 557 = 201.08, 400 * 80 / 557 = 57.45, 400 * 167 / 557 = 119.93, 21.54
  EXPECT_EQ(StatusPanelWidths(400), (std::array<int, 4>{201, 57, 120, 22}));
}

TEST(FontCodes, StylesAndPitchesRoundTrip) {
  for (int code = 0; code < 16; ++code)
    EXPECT_EQ(FontStylesToInt(IntToFontStyles(code)), code);
  EXPECT_EQ(FontStylesToInt({true, true, false, false}), 3);
  EXPECT_EQ(IntToFontPitches(4), FontPitch::Fixed);
  EXPECT_EQ(IntToFontPitches(2), FontPitch::Variable);
  for (int code : {0, 1, 3, 5, -1, 8})
    EXPECT_EQ(IntToFontPitches(code), FontPitch::Default);
  EXPECT_EQ(FontPitchesToInt(FontPitch::Fixed), 4);
}

TEST(FontColor, NamesAndHexRoundTrip) {
  EXPECT_EQ(ColorToText(0x000000), "clBlack");
  EXPECT_EQ(ColorToText(0x000080), "clNavy");
  EXPECT_EQ(ColorToText(0x123456), "$00563412");  // stored blue-green-red
  EXPECT_EQ(TextToColor("$00563412"), 0x123456u);
  EXPECT_EQ(TextToColor("clWindowText"), 0u);
  EXPECT_EQ(TextToColor("clNavy"), 0x000080u);
  EXPECT_FALSE(TextToColor("navy").has_value());
  EXPECT_FALSE(TextToColor("$12x").has_value());
  for (std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x00FF00u, 0xABCDEFu, 0x010203u}) {
    EXPECT_EQ(TextToColor(ColorToText(rgb)), rgb);
  }
}

}  // namespace
}  // namespace strandly::settings
