#include "core/layouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strandly::core {
namespace {

std::vector<std::string> lines(const std::string& layout) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < layout.size()) {
    const std::size_t end = layout.find("\r\n", from);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    if (end == std::string::npos)
      break;
    out.push_back(layout.substr(from, end - from));
    from = end + 2;
  }
  return out;
}

TEST(NumberedLayout, TwentyFiveLettersTwentyPerLine) {
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  EXPECT_EQ(NumberedLayout(text, 20),
            " 1   ABCDEFGHIJ KLMNOPQRST   20\r\n"
            "21   UVWXY" +
                std::string(5, ' ') + " " + std::string(10, ' ') + "   25\r\n");
}

TEST(NumberedLayout, LineShapes) {
  struct Case {
    std::size_t length;
    int perLine;
    std::size_t lineCount, lineLength;  // without CR LF
  } cases[] = {
      {10, 10, 1, 4 + 6 + 10},          // no group separator at P = 10
      {100000, 50, 2000, 12 + 6 + 54},  // W = 6
      {101, 200, 1, 6 + 6 + 219},
      {1, 10, 1, 2 + 6 + 10},
  };
  for (const Case& c : cases) {
    const auto ls = lines(NumberedLayout(std::string(c.length, 'A'), c.perLine));
    ASSERT_EQ(ls.size(), c.lineCount) << c.length;
    for (const auto& l : ls)
      ASSERT_EQ(l.size(), c.lineLength) << c.length;
  }
  EXPECT_EQ(NumberedLayout(std::string(10, 'A'), 10), " 1   AAAAAAAAAA   10\r\n");
  EXPECT_EQ(lines(NumberedLayout(std::string(100000, 'A'), 50))[0].substr(0, 9), "     1   ");
  EXPECT_EQ(lines(NumberedLayout(std::string(100000, 'A'), 50)).back().substr(0, 9), " 99951   ");
}

TEST(NumberedLayout, EmptyTextGivesEmptyLayout) {
  EXPECT_EQ(NumberedLayout("", 50), "");
}

TEST(CodonLayout, NineBasesFourteenCodons) {
  std::string dna = "1   ACG TAC GTA";
  std::string aa = "1    T   Y   V ";
  for (int k = 0; k < 11; ++k) {
    dna += "    ";
    aa += "    ";
  }
  EXPECT_EQ(CodonLayout("ACGTACGTA", "TYV", 14), dna + "   9\r\n" + aa + "   3\r\n");
}

TEST(CodonLayout, BlockBoundaries) {
  // 3C bases: one block, no blank line. 3C + 1: a second block with one base, no residue line.
  const std::string six = "ATGGCC";
  EXPECT_EQ(CodonLayout(six, "MA", 2), "1   ATG GCC   6\r\n1    M   A    2\r\n");
  EXPECT_EQ(CodonLayout(six + "T", "MA", 2),
            "1   ATG GCC   6\r\n1    M   A    2\r\n\r\n7   T         7\r\n");
  // Two bases past the last codon stand with no residue under them.
  EXPECT_EQ(CodonLayout("ATGGC", "M", 2), "1   ATG GC    5\r\n1    M        1\r\n");
  EXPECT_EQ(CodonLayout("", "", 14), "");
}

TEST(CodonLayout, EveryLineHasTheSameLength) {
  const std::string dna(1000, 'A');
  const std::string aa(333, 'K');
  for (int c : {1, 7, 14, 100}) {
    const auto ls = lines(CodonLayout(dna, aa, c));
    const std::size_t len = 2 * 4 + 6 + 3 * c + (c - 1);
    for (const auto& l : ls) {
      if (!l.empty()) {
        ASSERT_EQ(l.size(), len) << c;
      }
    }
  }
}

TEST(Layouts, WritersDeliverTheSameTextInPieces) {
  std::string text;
  for (int i = 0; i < 300000; ++i)
    text.push_back("ACGT"[(i * 7 + i / 3) % 4]);
  std::string pieces;
  WriteNumberedLayout(text, 60, 10, [&pieces](std::string_view p) { pieces.append(p); });
  EXPECT_EQ(pieces, NumberedLayout(text, 60));
  pieces.clear();
  const std::string aa(text.size() / 3, 'G');
  WriteCodonLayout(text, aa, 14, [&pieces](std::string_view p) { pieces.append(p); });
  EXPECT_EQ(pieces, CodonLayout(text, aa, 14));
}

TEST(Layouts, ProgressAddsAFifthToTheStartValue) {
  std::vector<int> seen;
  NumberedLayout(
      std::string(1000, 'A'), 50, 10, [&seen](int p) { seen.push_back(p); }, 60);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 80);
  seen.clear();
  CodonLayout(
      std::string(999, 'A'), std::string(333, 'K'), 14, [&seen](int p) { seen.push_back(p); }, 80);
  EXPECT_EQ(seen.back(), 100);
}

}  // namespace
}  // namespace strandly::core
