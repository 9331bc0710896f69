#include "restriction/map_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strandly::restriction {
namespace {

using Columns = std::vector<std::int64_t>;

// Columns of 100 and 60 pixels in an 800-pixel picture leave 640 pixels for the lines.
const MapColumns kColumns{100, 60};
constexpr int kWidth = 800;

TEST(MapGeometry, PictureHeightAndRows) {
  EXPECT_EQ(MapPictureHeight(0), 40);
  EXPECT_EQ(MapPictureHeight(10), 340);
  EXPECT_EQ(MapPictureHeight(754), 22660);
  EXPECT_EQ(MapRowY(0), 40);
  EXPECT_EQ(MapRowY(1), 70);
  EXPECT_EQ(MapRowY(753), 22630);
}

TEST(MapGeometry, ColumnsMeasuredWithLettersO) {
  std::vector<std::string> measured;
  const TextMeasure measure = [&measured](std::string_view text) {
    measured.emplace_back(text);
    return static_cast<int>(text.size()) * 7 + 1;
  };
  const std::vector<std::string> names = {"EcoRI", "HindIII", "NotI"};
  const std::vector<std::size_t> counts = {5, 28, 0};
  const MapColumns columns = MeasureMapColumns(names, counts, measure);
  EXPECT_EQ(measured, (std::vector<std::string>{"OOOOOOOOO", "OOOOOO"}));
  EXPECT_EQ(columns.NameWidth, 9 * 7 + 1);
  EXPECT_EQ(columns.CountWidth, 6 * 7 + 1);

  // No sites at all: the count "0" has one digit. No entries: no name length.
  measured.clear();
  MeasureMapColumns(names, std::vector<std::size_t>{0, 0, 0}, measure);
  MeasureMapColumns({}, {}, measure);
  EXPECT_EQ(measured, (std::vector<std::string>{"OOOOOOOOO", "OOOOO", "OO", "OOOOO"}));
  measured.clear();
  MeasureMapColumns(names, std::vector<std::size_t>{10, 999999, 1000000}, measure);
  EXPECT_EQ(measured[1], std::string(11, 'O'));
}

TEST(MapGeometry, RowLayout) {
  const MapRowGeometry g =
      LayoutMapRow(2, std::vector<std::int32_t>{0, 320, 640}, 640, kWidth, kColumns);
  EXPECT_EQ(g.Y, 100);
  EXPECT_EQ(g.LineStartX, 100);
  EXPECT_EQ(g.LineEndX, 740);
  EXPECT_EQ(g.LabelX, 750);
  EXPECT_EQ(g.Label, "[3]");
  // A site at L (a cut after the last base) ticks the right end of the line.
  EXPECT_EQ(g.TickColumns, (Columns{100, 420, 740}));

  const MapRowGeometry none = LayoutMapRow(0, {}, 640, kWidth, kColumns);
  EXPECT_EQ(none.Label, "[0]");
  EXPECT_TRUE(none.TickColumns.empty());
  EXPECT_EQ(none.LineEndX, 740);
}

TEST(MapGeometry, TickColumns) {
  struct Case {
    std::int64_t length;
    std::vector<std::int32_t> positions;
    Columns expected;
  } cases[] = {
      // Scale 0.1: sites closer than a pixel become adjacent ticks, two or three of them.
      {6400, {10, 12}, {101, 102}},
      {6400, {10, 11, 12}, {101, 102, 103}},
      {6400, {10, 10, 10, 40}, {101, 102, 103, 104}},
      {6400, {10, 60}, {101, 106}},
      // Scale 0.5: halves go to the even neighbour.
      {1280, {1}, {100}},
      {1280, {3}, {102}},
      {1280, {5}, {102}},
      {1280, {7}, {104}},
      {1280, {1, 3, 5, 7}, {100, 102, 103, 104}},
      // Scale 2.5: 1 -> 2.5 -> 2, 3 -> 7.5 -> 8.
      {256, {1, 3}, {102, 108}},
      // Near the end the shifted ticks stop at the line's end (740) and share it, once.
      {6400, {6380, 6385, 6386, 6390, 6391, 6400}, {738, 739, 740}},
      {6400, {6395, 6396, 6397, 6398, 6399, 6400}, {740}},
      {6400, {6300, 6400, 6400, 6400}, {730, 740}},
  };
  for (const Case& c : cases) {
    const MapRowGeometry g = LayoutMapRow(0, c.positions, c.length, kWidth, kColumns);
    EXPECT_EQ(g.TickColumns, c.expected) << "L = " << c.length;
    EXPECT_EQ(g.LineEndX, 740);
  }
}

TEST(MapGeometry, ColumnLimitKeepsThePrefixBeforeIt) {
  // 2,000 sites bunched near the end; the limited layout is the unlimited one cut at the
  // limit, and the line is unchanged.
  std::vector<std::int32_t> positions;
  for (std::int32_t p = 0; p < 2000; ++p)
    positions.push_back(p < 5 ? p * 1000 : 6000 + p);
  const MapRowGeometry all = LayoutMapRow(3, positions, 8000, kWidth, kColumns);
  for (const std::int64_t limit : {std::int64_t{0}, std::int64_t{101}, std::int64_t{kWidth}}) {
    const MapRowGeometry cut = LayoutMapRow(3, positions, 8000, kWidth, kColumns, limit);
    Columns expected;
    for (const std::int64_t c : all.TickColumns) {
      if (c < limit)
        expected.push_back(c);
    }
    EXPECT_EQ(cut.TickColumns, expected) << limit;
    EXPECT_EQ(cut.LineEndX, all.LineEndX);
    EXPECT_EQ(cut.Label, "[2000]");
  }
}

TEST(MapGeometry, LineEndRoundsTheScaledLength) {
  // L * ((W - x0 - c) / L) in floating point is not always exactly W - x0 - c; it rounds
  // back to it for every length.
  for (std::int64_t length = 1; length < 5000; ++length)
    ASSERT_EQ(LayoutMapRow(0, {}, length, kWidth, kColumns).LineEndX, 740) << length;
}

TEST(MapGeometry, EmptyText) {
  // No bases: the lines have no length and every label sits just right of the names.
  const MapRowGeometry g = LayoutMapRow(0, {}, 0, kWidth, kColumns);
  EXPECT_EQ(g.LineStartX, 100);
  EXPECT_EQ(g.LineEndX, 100);
  EXPECT_EQ(g.LabelX, 110);
  EXPECT_EQ(g.Label, "[0]");
  EXPECT_EQ(LayoutMapRow(0, std::vector<std::int32_t>{0, 0}, 0, kWidth, kColumns).TickColumns,
            (Columns{100}));
}

TEST(MapGeometry, NarrowPicture) {
  // Wider columns than the picture: the line runs leftwards; nothing fails.
  const MapRowGeometry g =
      LayoutMapRow(0, std::vector<std::int32_t>{0, 100}, 100, 100, MapColumns{115, 60});
  EXPECT_EQ(g.LineEndX, 40);
  EXPECT_EQ(g.TickColumns, (Columns{115}));
}

TEST(MapGeometry, MousePosition) {
  struct Case {
    int x;
    std::int64_t length;
    std::string status;
  } cases[] = {
      {99, 640, ""},
      {100, 640, "approx. 0"},
      {420, 640, "approx. 320"},
      {740, 640, "approx. 640"},
      {741, 640, ""},
      {0, 640, ""},
      {799, 640, ""},
      {100, 48502, "approx. 0"},
      {101, 48502, "approx. 76"},  // 75.78...
      {740, 48502, "approx. 48502"},
      // L = 1: the middle of the line is 0.5, which goes to 0; a pixel further is 1.
      {420, 1, "approx. 0"},
      {421, 1, "approx. 1"},
      // Half a pixel left of the line still rounds to 0.
      {99, 1, "approx. 0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapMouseStatus(c.x, c.length, kWidth, kColumns), c.status) << c.x << " " << c.length;
  // No room for the lines: no position anywhere.
  EXPECT_EQ(MapMouseStatus(160, 100, 160, kColumns), "");
  EXPECT_EQ(MapMouseStatus(100, 100, 160, kColumns), "");
  EXPECT_FALSE(MapMousePosition(100, 0, 160, kColumns).has_value());
}

}  // namespace
}  // namespace strandly::restriction
