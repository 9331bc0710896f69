#include "core/translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strandly::core {
namespace {

TEST(Translation, WorkedExamples) {
  struct Case {
    std::string dna, protein;
  } cases[] = {
      {"ATGGCCTAA", "MA*"},
      {"atggcctaa", "MA*"},
      {"AtG", "X"},
      {"ATGNNN", "MX"},
      {"GCNTAR", "A*"},
      {"MGRTTY", "RF"},
      {"A", ""},
      {"AT", ""},
      {"ATGA", "M"},
      {"ATGAC", "M"},
      {"", ""},
      {"ATHATMYTR", "XXX"},
      {"ATY", "I"},
      {"mgrcgn", "RR"},
      {"ATG\r\nTAA", "MX"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Translate(c.dna), c.protein) << c.dna;
}

TEST(Translation, All64PlainCodonsFollowTheStandardCode) {
  const std::string bases = "TCAG";
  const std::string code = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
  int k = 0;
  for (char b1 : bases) {
    for (char b2 : bases) {
      for (char b3 : bases) {
        EXPECT_EQ(TranslateCodon(b1, b2, b3), code[k]) << b1 << b2 << b3;
        EXPECT_EQ(TranslateCodon(static_cast<char>(b1 + 32), static_cast<char>(b2 + 32),
                                 static_cast<char>(b3 + 32)),
                  code[k]);
        ++k;
      }
    }
  }
}

TEST(Translation, EveryByteTripletIsSafeAndOnlyTableCodonsTranslate) {
  // 103 listed codons in each case; every other triplet of letters gives X.
  const std::string letters = "ABCDGHKMNRSTVWYabcdghkmnrstvwy";
  int listed = 0;
  for (char b1 : letters) {
    for (char b2 : letters) {
      for (char b3 : letters) {
        if (TranslateCodon(b1, b2, b3) != 'X')
          ++listed;
      }
    }
  }
  EXPECT_EQ(listed, 206);
  std::string all;
  for (int c = 0; c < 256; ++c)
    all.push_back(static_cast<char>(c));
  EXPECT_EQ(Translate(all + all + all).size(), 256u);
}

TEST(Translation, ProgressRisesToAboutSixty) {
  std::vector<int> seen;
  Translate(std::string(3000, 'A'), [&seen](int p) { seen.push_back(p); });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 60);
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_GT(seen[i], seen[i - 1]);
}

}  // namespace
}  // namespace strandly::core
