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

// The arrow keys on a codon selection, in 130 bases shown 60 to a line (lines of bases
// 0..59, 60..119, 120..129).
TEST(SixFramesTest, ArrowKeysStepFromCodonToCodon) {
  std::mt19937 rng(3);
  const std::string dna = randomDna(rng, 130);
  const SixFrameLayout layout(dna, standard(), 60);
  using Codon = SixFrameLayout::Codon;
  using Step = SixFrameLayout::Step;
  const struct {
    const char* what;
    Codon from;
    Step step;
    Codon to;
  } cases[] = {
      {"right", {0, 1}, Step::Right, {3, 1}},
      {"right, on to the next line", {57, 1}, Step::Right, {60, 1}},
      {"right from the last codon", {126, 1}, Step::Right, {126, 1}},
      {"left from the first codon", {0, 1}, Step::Left, {0, 1}},
      {"left on a reverse frame: still leftwards", {4, -1}, Step::Left, {1, -1}},
      {"down a row", {3, 1}, Step::Down, {4, 2}},
      {"down past the sequence rows", {2, 3}, Step::Down, {1, -1}},
      {"up past the sequence rows", {1, -1}, Step::Up, {2, 3}},
      {"up from the top row of the first line", {0, 1}, Step::Up, {0, 1}},
      {"up from the top row into the line above", {60, 1}, Step::Up, {2, -3}},
      {"down from the bottom row into the line below", {2, -3}, Step::Down, {63, 1}},
      {"down from the bottom row of the last line", {122, -3}, Step::Down, {122, -3}},
      {"down into a short last line", {104, -3}, Step::Down, {126, 1}},
      // The +3 codon holding base 59 shows its residue on the next line: the one before it
      // stands on this one.
      {"down at a line's end keeps to the line", {58, 2}, Step::Down, {56, 3}},
      {"no codon selected", {-1, 0}, Step::Right, {-1, 0}},
      {"not the first base of a codon", {1, 1}, Step::Right, {1, 1}},
  };
  for (const auto& c : cases) {
    const Codon to = layout.step(c.from, c.step);
    EXPECT_EQ(to.first, c.to.first) << c.what;
    EXPECT_EQ(to.frame, c.to.frame) << c.what;
  }
  // Too short for a codon: the frame has none.
  EXPECT_EQ(SixFrameLayout("ATGC", standard()).codonHolding(-3, 0), -1);
  EXPECT_EQ(SixFrameLayout("ATGC", standard()).codonHolding(-1, 0), 1);
}

// Every step lands on a codon the layout shows, and Left undoes Right.
TEST(SixFramesTest, ArrowKeysLandOnShownCodons) {
  std::mt19937 rng(8);
  for (const std::size_t length : {3u, 5u, 61u, 200u}) {
    const std::string dna = randomDna(rng, length);
    const SixFrameLayout layout(dna, standard(), 20);
    for (const int frame : {1, 2, 3, -1, -2, -3}) {
      for (std::int64_t base = 0; base < static_cast<std::int64_t>(length); ++base) {
        const std::int64_t first = layout.codonHolding(frame, base);
        if (first < 0)
          continue;
        for (const auto step : {SixFrameLayout::Step::Left, SixFrameLayout::Step::Right,
                                SixFrameLayout::Step::Up, SixFrameLayout::Step::Down}) {
          const SixFrameLayout::Codon to = layout.step({first, frame}, step);
          const auto row =
              static_cast<SixFrameLayout::Row>(to.frame > 0 ? to.frame - 1 : 4 - to.frame);
          ASSERT_EQ(
              layout.codonAt(layout.blockOf(to.first + 1), row, layout.columnOf(to.first + 1)),
              to.first)
              << length << " " << frame << " " << base;
          if (step == SixFrameLayout::Step::Right && to.first != first) {
            ASSERT_EQ(layout.step(to, SixFrameLayout::Step::Left),
                      (SixFrameLayout::Codon{first, frame}));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace strandly::frames
