#include "core/alphabet.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace strandly::core {
namespace {

const std::string kLetters = "ABCDGHKMNRSTVWYabcdghkmnrstvwy";

std::string allBytes() {
  std::string s;
  for (int c = 0; c < 256; ++c)
    s.push_back(static_cast<char>(c));
  return s;
}

// Every table of the alphabet, for every byte value, against the IUPAC letters written out.
TEST(Alphabet, TablesOverAllByteValues) {
  struct Row {
    char letter;
    const char* bases;  // the bases it stands for
    char complement;
  };
  const Row rows[] = {{'A', "A", 'T'},   {'C', "C", 'G'},   {'G', "G", 'C'},   {'T', "T", 'A'},
                      {'R', "AG", 'Y'},  {'Y', "CT", 'R'},  {'M', "AC", 'K'},  {'K', "GT", 'M'},
                      {'S', "CG", 'S'},  {'W', "AT", 'W'},  {'H', "ACT", 'D'}, {'B', "CGT", 'V'},
                      {'V', "ACG", 'B'}, {'D', "AGT", 'H'}, {'N', "ACGT", 'N'}};
  const std::string acgt = "ACGT";
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    const char ch = static_cast<char>(c);
    const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
    EXPECT_EQ(kUpper[byte], lower ? static_cast<char>(c - 32) : ch) << "byte " << c;
    EXPECT_EQ(kLower[byte], upper ? static_cast<char>(c + 32) : ch) << "byte " << c;
    const Row* row = nullptr;
    for (const Row& r : rows) {
      if (r.letter == c || r.letter + 32 == c)
        row = &r;
    }
    SCOPED_TRACE("byte " + std::to_string(c));
    if (row == nullptr) {
      EXPECT_FALSE(IsSequenceLetter(byte));
      EXPECT_EQ(kLetterClass[byte], kNotLetter);
      EXPECT_EQ(kBaseSet[byte], 0);
      EXPECT_EQ(kComplement[byte], ch);
      EXPECT_EQ(kBaseCode[byte], kNotBase);
      EXPECT_EQ(BaseCode(ch), -1);
      continue;
    }
    unsigned set = 0;
    for (const char* b = row->bases; *b != '\0'; ++b)
      set |= 1u << acgt.find(*b);
    const bool single = row->bases[1] == '\0';
    const int code = single ? static_cast<int>(acgt.find(row->bases[0])) : -1;
    EXPECT_TRUE(IsSequenceLetter(byte));
    EXPECT_EQ(kBaseSet[byte], set);
    EXPECT_EQ(BaseSet(byte), set);
    EXPECT_EQ(kComplement[byte], lower ? static_cast<char>(row->complement + 32) : row->complement);
    EXPECT_EQ(kBaseCode[byte], single ? code : kNotBase);
    EXPECT_EQ(BaseCode(ch), code);
    EXPECT_EQ(kLetterClass[byte], single ? kLetterA + code : kOtherLetter);
  }
}

TEST(Alphabet, ComplementIsAnInvolutionThatKeepsCase) {
  const std::string upper = "ACGTRYMKSWBVDHN";
  const std::string comp = "TGCAYRKMSWVBHDN";
  for (std::size_t i = 0; i < upper.size(); ++i) {
    EXPECT_EQ(ComplementLetter(upper[i]), comp[i]);
    EXPECT_EQ(ComplementLetter(static_cast<char>(upper[i] + 32)), static_cast<char>(comp[i] + 32));
  }
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    EXPECT_EQ(ComplementLetter(ComplementLetter(ch)), ch);
    if (!IsSequenceLetter(static_cast<unsigned char>(c))) {
      EXPECT_EQ(ComplementLetter(ch), ch) << "byte " << c;
    }
  }
}

TEST(Extraction, KeepsLettersInOrderAndCounts) {
  struct Case {
    std::string input, bases, composition;
  } cases[] = {
      {"ACGTN acgt 12", "ACGTNacgt", "9 bases (A:2 C:2 G:2 T:2 X:1)"},
      {"uUxX0 \r\n", "", "0 bases (A:0 C:0 G:0 T:0 X:0)"},
      {"", "", "0 bases (A:0 C:0 G:0 T:0 X:0)"},
      {"Nn", "Nn", "2 bases (A:0 C:0 G:0 T:0 X:2)"},
      {">seq1 cds\r\nAcGt", "scdsAcGt", "8 bases (A:1 C:2 G:1 T:1 X:3)"}  // S is IUPAC,
  };
  for (const Case& c : cases) {
    const ExtractionResult r = ExtractWithComposition(c.input);
    EXPECT_EQ(r.Bases, c.bases) << c.input;
    EXPECT_EQ(r.Composition, c.composition) << c.input;
    EXPECT_EQ(ExtractBases(c.input), c.bases) << c.input;
  }
}

TEST(Extraction, EveryByteValueIsHandled) {
  const std::string bytes = allBytes() + allBytes();
  const ExtractionResult r = ExtractWithComposition(bytes);
  EXPECT_EQ(r.Bases, kLetters + kLetters);
  EXPECT_EQ(r.Composition, "60 bases (A:4 C:4 G:4 T:4 X:44)");
  EXPECT_EQ(ExtractBases(bytes), kLetters + kLetters);

  std::string inPlace = bytes;
  BaseCounts counts;
  ExtractInPlace(inPlace, LetterCase::Upper, &counts);
  EXPECT_EQ(inPlace, "ABCDGHKMNRSTVWYABCDGHKMNRSTVWYABCDGHKMNRSTVWYABCDGHKMNRSTVWY");
  EXPECT_EQ(CompositionSummary(counts), r.Composition);
  inPlace = bytes;
  ExtractInPlace(inPlace, LetterCase::Lower);
  EXPECT_EQ(inPlace, "abcdghkmnrstvwyabcdghkmnrstvwyabcdghkmnrstvwyabcdghkmnrstvwy");
}

TEST(Extraction, InPlaceAgreesWithCopyingFormOnRandomText) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string text(rng() % 300, '\0');
    for (char& c : text)
      c = static_cast<char>(rng() % 256);
    const ExtractionResult r = ExtractWithComposition(text);
    std::string copy = text;
    BaseCounts counts;
    ExtractInPlace(copy, LetterCase::Keep, &counts);
    ASSERT_EQ(copy, r.Bases);
    ASSERT_EQ(CompositionSummary(counts), r.Composition);
  }
}

TEST(Progress, ExtractionReportsEachPercentOnceUpTo100) {
  const std::string text(1234, 'A');
  std::vector<int> seen;
  ExtractWithComposition(text, [&seen](int p) { seen.push_back(p); });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_GT(seen[i], seen[i - 1]);
  EXPECT_EQ(seen.size(), 100u);  // 1 up to 100, each once
}

TEST(Progress, ReverseFormsReachHundredAndMatchTheirPlainForms) {
  const std::string text = "AACGTN-1 ryMK\r\n";
  std::vector<int> seen;
  EXPECT_EQ(ReverseComplement(text, [&seen](int p) { seen.push_back(p); }),
            ReverseComplement(text));
  EXPECT_EQ(seen.back(), 100);
  seen.clear();
  EXPECT_EQ(ReverseText(text, [&seen](int p) { seen.push_back(p); }), ReverseText(text));
  EXPECT_EQ(seen.back(), 100);
}

TEST(ReverseOperations, WorkedExamples) {
  struct Case {
    std::string input, revcomp, reverse;
  } cases[] = {
      {"AACGTN", "NACGTT", "NTGCAA"},
      {"ryMK", "MKry", "KMyr"},
      {"A-1", "1-T", "1-A"},
      {"ACG", "CGT", "GCA"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReverseComplement(c.input), c.revcomp);
    EXPECT_EQ(ReverseText(c.input), c.reverse);
    std::string s = c.input;
    ReverseComplementInPlace(s);
    EXPECT_EQ(s, c.revcomp);
    s = c.input;
    ReverseInPlace(s);
    EXPECT_EQ(s, c.reverse);
  }
}

TEST(ReverseOperations, AllBytesMirrorAndComplementTwiceToTheInput) {
  const std::string bytes = allBytes();
  const std::string rc = ReverseComplement(bytes);
  ASSERT_EQ(rc.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(rc[255 - i], ComplementLetter(static_cast<char>(i)));
  }
  EXPECT_EQ(ReverseComplement(rc), bytes);
  EXPECT_EQ(ReverseText(ReverseText(bytes)), bytes);
}

}  // namespace
}  // namespace strandly::core
