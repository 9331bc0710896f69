#include "frames/genetic_code.h"

#include <gtest/gtest.h>

#include <string>

#include "core/translation.h"

namespace strandly::frames {
namespace {

const GeneticCode& code(int id) {
  const GeneticCode* c = FindGeneticCode(id);
  EXPECT_NE(c, nullptr) << id;
  return *c;
}

TEST(GeneticCodeTest, ListHoldsEveryCodeOfTheNcbiList) {
  EXPECT_EQ(GeneticCodeCount(), 27);
  EXPECT_EQ(GeneticCodeIdList(),
            "1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 27, 28, 29, "
            "30, 31, 32, 33");
  for (const int unused : {0, 7, 8, 17, 20, 34})
    EXPECT_EQ(FindGeneticCode(unused), nullptr) << unused;
  EXPECT_EQ(code(1).name(), "Standard");
  EXPECT_EQ(code(11).name(), "Bacterial, Archaeal and Plant Plastid");
}

// Stops, starts and the codons that the other codes reassign.
TEST(GeneticCodeTest, CodonsPerCode) {
  struct Case {
    int code;
    const char* codon;
    char residue;
    bool stop;
    bool start;  // a start codon of the code
  };
  const Case cases[] = {
      {1, "ATG", 'M', false, true},
      {1, "TTG", 'L', false, true},
      {1, "CTG", 'L', false, true},
      {1, "GTG", 'V', false, false},
      {1, "ATA", 'I', false, false},
      {1, "TAA", '*', true, false},
      {1, "TAG", '*', true, false},
      {1, "TGA", '*', true, false},
      {1, "AGA", 'R', false, false},
      {2, "TGA", 'W', false, false},
      {2, "AGA", '*', true, false},
      {2, "AGG", '*', true, false},
      {2, "ATA", 'M', false, true},
      {2, "ATT", 'I', false, true},
      {2, "GTG", 'V', false, true},
      {3, "CTT", 'T', false, false},
      {3, "ATA", 'M', false, true},
      {4, "TGA", 'W', false, false},
      {4, "TTA", 'L', false, true},
      {5, "AGA", 'S', false, false},
      {6, "TAA", 'Q', false, false},
      {6, "TAG", 'Q', false, false},
      {6, "TGA", '*', true, false},
      {9, "AAA", 'N', false, false},
      {10, "TGA", 'C', false, false},
      {11, "GTG", 'V', false, true},
      {11, "ATT", 'I', false, true},
      {11, "TGA", '*', true, false},
      {12, "CTG", 'S', false, true},
      {13, "AGA", 'G', false, false},
      {14, "TAA", 'Y', false, false},
      {16, "TAG", 'L', false, false},
      {21, "ATA", 'M', false, false},
      {22, "TCA", '*', true, false},
      {22, "TAG", 'L', false, false},
      {23, "TTA", '*', true, false},
      {24, "AGG", 'K', false, false},
      {25, "TGA", 'G', false, false},
      {26, "CTG", 'A', false, true},
      {27, "TGA", 'W', false, false},
      {29, "TAA", 'Y', false, false},
      {30, "TAG", 'E', false, false},
      {31, "TAA", 'E', false, false},
      {31, "TGA", 'W', false, false},
      // The ciliate codes change stop codons only: CTG stays Leu.
      {27, "CTG", 'L', false, false},
      {28, "CTG", 'L', false, false},
      {29, "CTG", 'L', false, false},
      {30, "CTG", 'L', false, false},
      {3, "GTG", 'V', false, true},
      {32, "TAG", 'W', false, false},
      {32, "TGA", '*', true, false},
      {32, "GTG", 'V', false, true},
      {33, "TAA", 'Y', false, false},
      {33, "TAG", '*', true, false},
      {33, "AGG", 'K', false, false},
      {33, "TTG", 'L', false, true},
  };
  for (const Case& c : cases) {
    const GeneticCode& g = code(c.code);
    SCOPED_TRACE(std::to_string(c.code) + " " + c.codon);
    EXPECT_EQ(g.residue(c.codon), c.residue);
    EXPECT_EQ((g.flags(c.codon) & GeneticCode::kStop) != 0, c.stop);
    EXPECT_EQ((g.flags(c.codon) & GeneticCode::kStart) != 0, c.start);
    EXPECT_EQ((g.flags(c.codon) & GeneticCode::kAtg) != 0, std::string(c.codon) == "ATG");
  }
}

TEST(GeneticCodeTest, AmbiguityCodesGiveTheResidueAllExpansionsAgreeOn) {
  struct Case {
    int code;
    const char* codon;
    char residue;
  };
  const Case cases[] = {
      {1, "YTR", 'L'},                                    // TTA TTG CTA CTG
      {1, "ATH", 'I'}, {1, "MGR", 'R'}, {1, "TRA", '*'},  // TAA and TGA: both stops
      {1, "TGR", 'X'},                                    // TGA stop, TGG W
      {2, "TGR", 'W'}, {1, "NNN", 'X'}, {1, "GCN", 'A'},
      {1, "atg", 'M'}, {1, "Atg", 'M'},  // either case, mixed too
      {1, "AT-", 'X'}, {1, "AUG", 'X'},  // not sequence letters
  };
  for (const Case& c : cases)
    EXPECT_EQ(code(c.code).residue(c.codon), c.residue) << c.code << " " << c.codon;
  // A start only when every codon meant is one: ATH is ATT ATC ATA, all starts in code 11.
  EXPECT_TRUE(code(11).flags("ATH") & GeneticCode::kStart);
  EXPECT_TRUE(code(11).flags("NTG") & GeneticCode::kStart);  // ATG CTG GTG TTG
  EXPECT_FALSE(code(1).flags("ATN") & GeneticCode::kStart);  // ATG yes, ATT not
  EXPECT_FALSE(code(1).flags("ATN") & GeneticCode::kAtg);
  EXPECT_TRUE(code(1).flags("TAR") & GeneticCode::kStop);
}

// Every codon of the fifteen letters, against a literal expansion; and the frame-1 table of
// the Translation command, which lists fewer ambiguous codons, never disagrees.
TEST(GeneticCodeTest, EveryLetterTripleMatchesLiteralExpansion) {
  const std::string letters = "ABCDGHKMNRSTVWY";
  auto expand = [](char c) -> std::string {
    switch (c) {
      case 'A':
        return "A";
      case 'C':
        return "C";
      case 'G':
        return "G";
      case 'T':
        return "T";
      case 'R':
        return "AG";
      case 'Y':
        return "CT";
      case 'M':
        return "AC";
      case 'K':
        return "GT";
      case 'S':
        return "CG";
      case 'W':
        return "AT";
      case 'H':
        return "ACT";
      case 'B':
        return "CGT";
      case 'V':
        return "ACG";
      case 'D':
        return "AGT";
      default:
        return "ACGT";
    }
  };
  auto complement = [](char c) {
    const std::string from = "ACGTRYMKSWHBVDN", to = "TGCAYRKMSWDVBHN";
    return to[from.find(c)];
  };
  for (const int id : {1, 2, 11, 31}) {
    const GeneticCode& g = code(id);
    for (const char a : letters) {
      for (const char b : letters) {
        for (const char c : letters) {
          char agreed = 0;
          for (const char x : expand(a)) {
            for (const char y : expand(b)) {
              for (const char z : expand(c)) {
                const char r = g.residue(x, y, z);
                agreed = agreed == 0 || agreed == r ? r : 'X';
              }
            }
          }
          const char codon[3] = {a, b, c};
          ASSERT_EQ(g.residue(codon), agreed) << id << " " << a << b << c;
          // The same codon read off the other strand.
          const char other[3] = {complement(c), complement(b), complement(a)};
          ASSERT_EQ(g.reverseResidue(other), agreed) << id << " " << a << b << c;
          if (id == 1) {
            const char old = core::TranslateCodon(a, b, c);
            if (old != 'X') {
              ASSERT_EQ(old, agreed) << a << b << c;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace strandly::frames
