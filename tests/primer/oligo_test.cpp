#include "primer/oligo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace strandly::primer {
namespace {

std::string Fixed2(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
  return buffer;
}

bool LiteralPair(char a, char b) {
  const auto up = [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  const std::string pair{up(a), up(b)};
  return pair == "AT" || pair == "TA" || pair == "GC" || pair == "CG";
}

TEST(IsComplementaryPairTest, MatchesTheFourPairsOverAllBytePairs) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char ca = static_cast<char>(a);
      const char cb = static_cast<char>(b);
      ASSERT_EQ(IsComplementaryPair(ca, cb), LiteralPair(ca, cb)) << a << " " << b;
    }
  }
}

std::string Lines(const std::string& top, const std::string& marks, const std::string& bottom) {
  return top + "\r\n" + marks + "\r\n" + bottom + "\r\n";
}

struct DuplexCase {
  const char* top;
  const char* bottom;
  std::int32_t score;
  std::string drawing;
};

void PrintTo(const DuplexCase& c, std::ostream* os) {
  *os << c.top << " / " << c.bottom;
}

class DuplexCases : public ::testing::TestWithParam<DuplexCase> {};

TEST_P(DuplexCases, ScoreAndDrawing) {
  const DuplexCase& c = GetParam();
  const DuplexResult result = AlignDuplex(c.top, c.bottom);
  EXPECT_EQ(result.Score, c.score);
  EXPECT_EQ(result.Drawing, c.drawing);
  EXPECT_EQ(CalcCompScore(c.top, c.bottom), c.score);
}

const std::string kBlank8(8, ' ');

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DuplexCases,
    ::testing::Values(
        // Its own reverse complement: full-length duplex.
        DuplexCase{"ACGTACGTACGTACGTACGT", "ACGTACGTACGTACGTACGT", 20,
                   Lines("   5' ACGTACGTACGTACGTACGT 3'", "      " + std::string(20, '|') + "   ",
                         "   3' TGCATGCATGCATGCATGCA 5'")},
        DuplexCase{"acgtacgtacgtacgtacgt", "ACGTACGTACGTACGTACGT", 20,
                   Lines("   5' acgtacgtacgtacgtacgt 3'", "      " + std::string(20, '|') + "   ",
                         "   3' TGCATGCATGCATGCATGCA 5'")},
        // Four G-C pairs at each end, four A-A non-pairs between.
        DuplexCase{
            "GGGGAAAACCCC", "GGGGAAAACCCC", 4,
            Lines("   5' GGGGAAAACCCC 3'", "      ||||    ||||   ", "   3' CCCCAAAAGGGG 5'")},
        DuplexCase{"AAAA", "AAAA", 0, ""}, DuplexCase{"", "", 0, ""}, DuplexCase{"ACGT", "", 0, ""},
        // Several offsets score 2; the last in order (d = -8) is drawn.
        DuplexCase{
            "ATGCAAAAAA", "ATGCAAAAAA", 2,
            Lines("   5' " + kBlank8 + "ATGCAAAAAA 3'", "      " + kBlank8 + "||" + kBlank8 + "   ",
                  "   3' AAAAAACGTA" + kBlank8 + " 5'")},
        // The bottom strand starts five columns right of the top strand.
        DuplexCase{"AAAAAGGGGGTTTTT", "CCCCC", 5,
                   Lines("   5' AAAAAGGGGGTTTTT 3'", "           |||||        ",
                         "   3'      CCCCC      5'")},
        // N faces N in the middle: four pairs, one non-pair.
        DuplexCase{"ACNGT", "ACNGT", 3,
                   Lines("   5' ACNGT 3'", "      || ||   ", "   3' TGNCA 5'")},
        DuplexCase{"A", "t", 1, Lines("   5' A 3'", "      |   ", "   3' t 5'")}));

// Column by column, as one would draw it on paper: both strands on a common run of columns,
// each placement in drawing order, the last best one kept.
DuplexResult LiteralDuplex(const std::string& top, const std::string& bottom) {
  const int topLen = static_cast<int>(top.size());
  const int bottomLen = static_cast<int>(bottom.size());
  const std::string reversed(bottom.rbegin(), bottom.rend());
  std::vector<int> order;
  for (int d = 0; d >= -(bottomLen - 1); --d) {
    order.push_back(d);
  }
  for (int d = 1; d <= topLen - 1; ++d) {
    order.push_back(d);
  }
  DuplexResult best;
  for (const int d : order) {
    const int left = std::min(0, d);
    const int right = std::max(topLen, d + bottomLen);
    std::string topCols(static_cast<std::size_t>(right - left), ' ');
    std::string bottomCols = topCols;
    topCols.replace(static_cast<std::size_t>(-left), top.size(), top);
    bottomCols.replace(static_cast<std::size_t>(d - left), reversed.size(), reversed);
    int score = 0;
    std::string marks = "      ";
    for (int col = left; col < right; ++col) {
      const char t = topCols[static_cast<std::size_t>(col - left)];
      const char b = bottomCols[static_cast<std::size_t>(col - left)];
      const bool inTop = col >= 0 && col < topLen;
      const bool inBottom = col >= d && col < d + bottomLen;
      if (inTop && inBottom) {
        score += LiteralPair(t, b) ? 1 : -1;
      }
      marks += LiteralPair(t, b) ? '|' : ' ';
    }
    marks += "   ";
    if (score > 0 && score >= best.Score) {
      best.Score = score;
      best.Drawing = Lines("   5' " + topCols + " 3'", marks, "   3' " + bottomCols + " 5'");
    }
  }
  return best;
}

TEST(AlignDuplexTest, AgreesWithColumnByColumnDrawingOnRandomStrands) {
  std::mt19937 rng(20240611);
  // Mostly bases so that duplexes form; a few letters, blanks and digits that never pair.
  const std::string alphabet = "ACGTACGTacgtNR 7";
  const auto randomStrand = [&](int maxLength) {
    std::string strand(rng() % static_cast<unsigned>(maxLength + 1), ' ');
    for (char& c : strand) {
      c = alphabet[rng() % alphabet.size()];
    }
    return strand;
  };
  for (int iteration = 0; iteration < 20000; ++iteration) {
    const std::string top = randomStrand(16);
    // Usually the callers' order (top not shorter), sometimes not, and sometimes a self-check.
    std::string bottom = iteration % 5 == 0 ? top : randomStrand(iteration % 3 == 0 ? 24 : 16);
    const DuplexResult expected = LiteralDuplex(top, bottom);
    const DuplexResult actual = AlignDuplex(top, bottom);
    ASSERT_EQ(actual.Score, expected.Score) << "'" << top << "' '" << bottom << "'";
    ASSERT_EQ(actual.Drawing, expected.Drawing) << "'" << top << "' '" << bottom << "'";
    ASSERT_EQ(CalcCompScore(top, bottom), expected.Score) << "'" << top << "' '" << bottom << "'";
  }
}

TEST(PairMarkLineTest, MarksComplementaryColumnsInEitherCase) {
  EXPECT_EQ(PairMarkLine("   5' AcGtN 3'", "   3' tGcAN 5'"), "      ||||    ");
  EXPECT_EQ(PairMarkLine("", ""), "");
}

struct PropertyCase {
  const char* strand;
  const char* molWeight;  // "%.2f"
  const char* ugPerOD;    // "%.2f", or "n/a" when there is no extinction value
};

TEST(OligoPropertiesTest, MolWeightAndUgPerOD260) {
  const PropertyCase cases[] = {
      {"ACGTACGTACGTACGTACGT", "6117.10", "30.79"},
      {"acgtacgtacgtacgtacgt", "6117.10", "30.79"},
      {"AC", "540.50", "25.50"},
      {"aaaa", "1190.90", "23.17"},
      {"A", "251.30", "n/a"},
      {"", "-61.90", "n/a"},
      // Letters other than A, C, G, T add nothing anywhere.
      {"ANA", "564.50", "n/a"},
      {"NAN", "251.30", "-16.32"},
      {"ACGNT", "1173.90", "57.83"},
      // Sums kept in single precision step by step: summing in double and rounding once
      // would print 13205.70 and 13719.90, and 32.81 and 31.13 for the last two.
      {"ATCGGGCGACGGTTAATTACTGGCAACCGCAGCGGTCTCGCCC", "13205.71", nullptr},
      {"GGGTCGGATGCACAGGGGTGGATCTCCAAGCATAGAGGCAAATA", "13719.91", nullptr},
      {"TCACTCGGATTGGGGGCCGCACTACATGTAGC", nullptr, "32.80"},
      {"GGTAACCTCCGGTACTAATATG", nullptr, "31.14"},
  };
  for (const PropertyCase& c : cases) {
    if (c.molWeight != nullptr) {
      EXPECT_EQ(Fixed2(CalcMolWeight(c.strand)), c.molWeight) << c.strand;
    }
    if (c.ugPerOD != nullptr) {
      const std::optional<float> ug = CalcUgPerOD260(c.strand);
      EXPECT_EQ(ug ? Fixed2(*ug) : "n/a", c.ugPerOD) << c.strand;
    }
  }
}

TEST(OligoPropertiesTest, HundredMicromolarConcentrationOfTheWorkedExample) {
  EXPECT_EQ(Fixed2(CalcMolWeight("ACGTACGTACGTACGTACGT") / 10.0f), "611.71");
}

TEST(SplitTripletsTest, GroupsOfThreeUpperCased) {
  struct Case {
    std::string strand;
    std::string expected;
  };
  const Case cases[] = {
      {"acgTACgtac", "ACG TAC GTA C"},
      {"acg", "ACG"},
      {"ac", "AC"},
      {"", ""},
      {"acgtac", "ACG TAC"},
      // Only a, c, g, t change case.
      {"nrygat", "nry GAT"},
      // Blanks and control bytes at either end go, those inside stay.
      {" acgt", "AC GT"},
      {"ac\tgt\r\n", "AC\t GT"},
      {"a c", "A C"},
      {"   ", ""},
      // Bytes above 0x7F are not blanks.
      {"ac\xe9", "AC\xe9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitTriplets(c.strand), c.expected) << "'" << c.strand << "'";
  }
}

}  // namespace
}  // namespace strandly::primer
