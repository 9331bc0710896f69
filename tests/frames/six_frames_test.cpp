#include "frames/six_frames.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/translation.h"

namespace strandly::frames {
namespace {

const GeneticCode& standard() {
  return *FindGeneticCode(1);
}

std::string randomDna(std::mt19937& rng, std::size_t n, const char* letters = "ACGT") {
  const std::string alphabet = letters;
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string s(n, 'A');
  for (char& c : s)
    c = alphabet[pick(rng)];
  return s;
}

// Reverse frames start at the last base: -1 reads the reverse complement from its first base.
TEST(SixFramesTest, FramesOfAWorkedExample) {
  const std::string dna = "CCATGAAATTTTAGGGATGCCCTGACCCATGTTT";  // 34 bases
  const struct {
    int frame;
    const char* protein;
  } cases[] = {{1, "P*NFRDALTHV"},  {2, "HEILGMP*PMF"},  {3, "MKF*GCPDPC"},
               {-1, "KHGSGHP*NFM"}, {-2, "NMGQGIPKISW"}, {-3, "TWVRASLKFH"}};
  for (const auto& c : cases)
    EXPECT_EQ(TranslateFrame(dna, c.frame, standard()), c.protein) << c.frame;
  EXPECT_EQ(TranslateFrame("AT", 1, standard()), "");
  EXPECT_EQ(TranslateFrame("ATG", 2, standard()), "");
  EXPECT_EQ(TranslateFrame("ATG", -1, standard()), "H");
  EXPECT_EQ(TranslateFrame("CATG", -2, standard()),
            "M");  // the reverse strand CATG from its 2nd base
  EXPECT_EQ(TranslateFrame("ttgcat", -1, standard()), "MQ");
  EXPECT_EQ(TranslateFrame("ATGTGA", 1, *FindGeneticCode(2)), "MW");
}

TEST(SixFramesTest, FrameOneOfPlainBasesEqualsTheTranslationCommand) {
  std::mt19937 rng(17);
  for (int i = 0; i < 50; ++i) {
    const std::string dna = randomDna(rng, rng() % 200);
    EXPECT_EQ(TranslateFrame(dna, 1, standard()), core::Translate(dna));
  }
}

// Every codon of every frame shows its residue under its middle base, marks all three of
// its bases, and is found again from each of its columns.
TEST(SixFramesTest, LayoutPlacesEveryCodonUnderItsMiddleBase) {
  std::mt19937 rng(5);
  const GeneticCode& code = *FindGeneticCode(11);
  for (const std::size_t length : {1u, 2u, 3u, 7u, 59u, 60u, 61u, 125u, 301u}) {
    const std::string dna = randomDna(rng, length, "ACGTACGTN");
    const SixFrameLayout layout(dna, code, 60);
    ASSERT_EQ(layout.blockCount(), static_cast<std::int64_t>((length + 59) / 60));
    std::string text, marks;
    for (const int frame : {1, 2, 3, -1, -2, -3}) {
      const auto row = static_cast<SixFrameLayout::Row>(frame > 0 ? frame - 1 : 4 - frame);
      ASSERT_EQ(SixFrameLayout::frameOfRow(row), frame);
      const std::string protein = TranslateFrame(dna, frame, code);
      const std::int64_t offset = (frame > 0 ? frame : -frame) - 1;
      for (std::size_t k = 0; k < protein.size(); ++k) {
        const std::int64_t first = frame > 0 ? offset + 3 * static_cast<std::int64_t>(k)
                                             : static_cast<std::int64_t>(length) - offset - 3 -
                                                   3 * static_cast<std::int64_t>(k);
        const std::int64_t middle = first + 1;
        layout.row(layout.blockOf(middle), row, text, marks);
        ASSERT_EQ(text[static_cast<std::size_t>(layout.columnOf(middle))], protein[k])
            << length << " frame " << frame << " codon " << k;
        for (std::int64_t b = first; b < first + 3; ++b) {
          ASSERT_EQ(layout.codonAt(layout.blockOf(b), row, layout.columnOf(b)), first);
          layout.row(layout.blockOf(b), row, text, marks);
          const char mark = marks[static_cast<std::size_t>(layout.columnOf(b))];
          ASSERT_EQ(mark == '*', protein[k] == '*');
        }
      }
      // Bases no codon of the frame covers give no codon.
      for (std::int64_t b = 0; b < static_cast<std::int64_t>(length); ++b) {
        const bool covered =
            frame > 0 ? b >= offset && b < offset + 3 * static_cast<std::int64_t>(protein.size())
                      : b < static_cast<std::int64_t>(length) - offset &&
                            b >= static_cast<std::int64_t>(length) - offset -
                                     3 * static_cast<std::int64_t>(protein.size());
        ASSERT_EQ(layout.codonAt(layout.blockOf(b), row, layout.columnOf(b)) >= 0, covered)
            << length << " frame " << frame << " base " << b;
      }
    }
  }
}

TEST(SixFramesTest, LayoutText) {
  const SixFrameLayout layout("ATGGCCTAAAT", standard(), 60);
  const std::string text = layout.text();
  // The number column is two wide; bases from column 5; the closing number after 60 slots
  // and 3 blanks. Reverse residues stand under the middle base of their codon too.
  EXPECT_EQ(text, std::string("+1    M  A  *\r\n") +
                      "+2     W  P  K\r\n"
                      "+3      G  L  N\r\n"
                      " 1   ATGGCCTAAAT" +
                      std::string(52, ' ') +
                      "11\r\n"
                      "     TACCGGATTTA\r\n"
                      "-1      A  *  I\r\n"
                      "-2     P  R  F\r\n"
                      "-3    H  G  L\r\n");
}

}  // namespace
}  // namespace strandly::frames
