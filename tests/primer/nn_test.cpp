// The nearest-neighbour Tm and the thermodynamic alignment: worked values from the papers and
// values the primer3 package's programs give for the same oligos (stored here as data).
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "primer/check_report.h"
#include "primer/nn_tm.h"
#include "primer/primer_search.h"
#include "primer/thal.h"
#include "primer/tm.h"
#include "tests/support/reference_primer_search.h"

namespace strandly::primer {
namespace {

NnConditions Solution(double na, double mg, double dntp, double oligo,
                      SaltCorrection salt = SaltCorrection::SantaLucia1998) {
  NnConditions c;
  c.MonovalentMm = na;
  c.MagnesiumMm = mg;
  c.DntpMm = dntp;
  c.OligoNm = oligo;
  c.Salt = salt;
  return c;
}

TEST(NnTmTest, SantaLuciaWorkedExample) {
  // SantaLucia (1998): CGTTGA/GCAACT, init(G.C) + CG + GT + TT + TG + GA + init(A.T); the paper
  // sums the free energies to -5.35 kcal/mol at 37 deg. C.
  const auto sums = NnDuplexSums("CGTTGA");
  ASSERT_TRUE(sums);
  EXPECT_NEAR(sums->DeltaH, 0.1 - 10.6 - 8.4 - 7.9 - 8.5 - 8.2 + 2.3, 1e-9);
  EXPECT_NEAR(sums->DeltaS, -2.8 - 27.2 - 22.4 - 22.2 - 22.7 - 22.2 + 4.1, 1e-9);
  EXPECT_NEAR(sums->DeltaH - 310.15 * sums->DeltaS / 1000.0, -5.35, 0.1);
  EXPECT_FALSE(sums->SelfComplementary);
}

TEST(NnTmTest, SelfComplementaryOligosTakeTheSymmetryTermAndTheWholeConcentration) {
  const auto self = NnDuplexSums("GGATCCGGATCC");
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->SelfComplementary);
  const auto plain = NnDuplexSums("GGATCCGGATCA");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->SelfComplementary);
  // Either case, the same duplex.
  EXPECT_DOUBLE_EQ(NnTmPlain("ggatccggatcc", Solution(50, 0, 0, 250)),
                   NnTmPlain("GGATCCGGATCC", Solution(50, 0, 0, 250)));
  // An oligo and its reverse complement form the same duplex.
  EXPECT_NEAR(NnTmPlain("ACGTACGATCGATGCATGCA", Solution(50, 1.5, 0.8, 250)),
              NnTmPlain("TGCATGCATCGATCGTACGT", Solution(50, 1.5, 0.8, 250)), 1e-9);
}

TEST(NnTmTest, AgreesWithThePeerOnStoredValues) {
  // oligotm -tp 1 -sc 1|2 -mv NA -dv MG -n DNTP -d OLIGO SEQ
  struct Case {
    const char* seq;
    NnConditions solution;
    double peer;
  };
  const Case cases[] = {
      {"ACGTACGATCGATGCATGCA", Solution(50, 0, 0, 250), 56.729523},
      {"ACGTACGATCGATGCATGCA", Solution(50, 1.5, 0.8, 250), 62.071402},
      {"ACGTACGATCGATGCATGCA", Solution(100, 0, 0, 500, SaltCorrection::Owczarzy2004), 62.107432},
      {"CGTTGA", Solution(50, 1.5, 0.8, 250), -1.823121},
      {"GGATCCGGATCC", Solution(50, 0, 0, 250), 40.429778},  // self-complementary
      {"GGATCCGGATCC", Solution(100, 0, 0, 500, SaltCorrection::Owczarzy2004), 48.059270},
      {"TTATTTTTATTTAAATTTATT", Solution(50, 1.5, 0.8, 250), 40.049431},
      {"TTATTTTTATTTAAATTTATT", Solution(100, 0, 0, 500, SaltCorrection::Owczarzy2004), 36.446742},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(NnTmPlain(c.seq, c.solution), c.peer, 0.01) << c.seq;
  }
}

// Owczarzy et al. (2008) with free Mg2+, the whole of its equation 16 (the length term
// included), in each of its regimes: Mg2+ dominant, mixed, and dNTPs taking part of the
// Mg2+. The second implementation is Biopython's Tm_NN (saltcorr=7, the unified table
// DNA_NN3, dnac1 = dnac2 = half the total strand concentration), to 0.01 deg. C. Free
// Mg2+ beside dNTPs comes from their binding equilibrium. GGCCCCAGCCTAGCG at 10 mM Na+ and 10 mM
// Mg2+ was 64.5 while the length term was left out.
TEST(NnTmTest, Owczarzy2008WithItsLengthTerm) {
  struct Case {
    const char* seq;
    NnConditions solution;
    double peer;
  };
  const Case cases[] = {
      {"GGCCCCAGCCTAGCG", Solution(10, 10, 0, 1000, SaltCorrection::Owczarzy2008), 69.2451},
      {"ACGTACGATCGATGCATGCA", Solution(10, 5, 1, 500, SaltCorrection::Owczarzy2008), 65.7598},
      {"ACGTACGATCGATGCATGCA", Solution(100, 2, 0, 250, SaltCorrection::Owczarzy2008), 64.3104},
      {"ACGTACGATCGATGCATGCA", Solution(50, 1.5, 0.8, 250, SaltCorrection::Owczarzy2008), 61.0996},
      {"TTATTTTTATTTAAATTTATT", Solution(50, 1.5, 0.8, 250, SaltCorrection::Owczarzy2008), 37.3418},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(NnTmPlain(c.seq, c.solution), c.peer, 0.01) << c.seq;
  }
}

TEST(NnTmTest, SaltCorrections) {
  // von Ahsen et al. (2001): 50 + 120 x sqrt(1.5 - 0.8) mM.
  EXPECT_NEAR(MonovalentEquivalentMm(Solution(50, 1.5, 0.8, 250)), 150.4, 0.05);
  EXPECT_DOUBLE_EQ(MonovalentEquivalentMm(Solution(50, 0.5, 0.8, 250)), 50.0);
  // Owczarzy 2008 without Mg2+ is the 2004 monovalent formula; with Mg2+ above the
  // monovalent ions (ratio >= 6) the Tm rises with Mg2+. dNTPs hold Mg2+ in an equilibrium,
  // not all of it: as much Mg2+ as dNTPs still leaves some free, and the Tm above the 2004 one.
  const std::string seq = "ACGTACGATCGATGCATGCA";
  EXPECT_LT(NnTmPlain(seq, Solution(50, 0, 0, 250, SaltCorrection::Owczarzy2004)),
            NnTmPlain(seq, Solution(50, 0.8, 0.8, 250, SaltCorrection::Owczarzy2008)));
  EXPECT_DOUBLE_EQ(NnTmPlain(seq, Solution(50, 0, 0.8, 250, SaltCorrection::Owczarzy2008)),
                   NnTmPlain(seq, Solution(50, 0, 0, 250, SaltCorrection::Owczarzy2004)));
  EXPECT_LT(NnTmPlain(seq, Solution(1, 2, 0, 250, SaltCorrection::Owczarzy2008)),
            NnTmPlain(seq, Solution(1, 10, 0, 250, SaltCorrection::Owczarzy2008)));
  // Higher salt, higher Tm, for each correction.
  for (const auto salt : {SaltCorrection::SantaLucia1998, SaltCorrection::Owczarzy2004}) {
    EXPECT_LT(NnTmPlain(seq, Solution(20, 0, 0, 250, salt)),
              NnTmPlain(seq, Solution(200, 0, 0, 250, salt)));
  }
  EXPECT_TRUE(ValidateNnConditions(Solution(0, 0, 0, 250)));  // no cations
  EXPECT_TRUE(ValidateNnConditions(Solution(50, 0, 0, 0)));   // no oligo
  EXPECT_FALSE(ValidateNnConditions(Solution(0, 2, 0.5, 250)));
}

TEST(NnTmTest, AmbiguityCodesGiveTheRangeOverTheExpansions) {
  const NnConditions c = Solution(50, 1.5, 0.8, 250);
  const auto range = CalcTmNN("ACGTRCGATCGATGCATGCA", c);
  ASSERT_TRUE(std::holds_alternative<NnTmRange>(range));
  const double a = NnTmPlain("ACGTACGATCGATGCATGCA", c);
  const double g = NnTmPlain("ACGTGCGATCGATGCATGCA", c);
  EXPECT_DOUBLE_EQ(std::get<NnTmRange>(range).Low, std::min(a, g));
  EXPECT_DOUBLE_EQ(std::get<NnTmRange>(range).High, std::max(a, g));
  EXPECT_EQ(FormatTmRange(std::get<NnTmRange>(range)), "62.1-65.3");
  // Six Ns are 4,096 expansions: still a range. Seven are refused, as is a non-base.
  EXPECT_TRUE(std::holds_alternative<NnTmRange>(CalcTmNN("ACGTNNNNNNACGTACGT", c)));
  for (const char* refused : {"ACGTNNNNNNNACGTACGT", "ACGTXACGT", "A", ""}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(CalcTmNN(refused, c))) << refused;
  }
  // CalcTm gives the lowest and refuses like CalcTmNN.
  TmOptions options;
  options.nn = c;
  const Result<float> low = CalcTm("ACGTRCGATCGATGCATGCA", TmMethod::tmNN, options);
  ASSERT_TRUE(low.ok());
  EXPECT_EQ(*low, static_cast<float>(std::min(a, g)));
  EXPECT_FALSE(CalcTm("ACGTX", TmMethod::tmNN, options).ok());
}

// ntthal -mv 50 -d 50 [-a MODE] -s1 ... -s2 ...: dG in cal/mol at 37 deg. C.
TEST(ThalTest, DimerAndHairpinAsThePeerGivesThem) {
  ThalConditions c;
  c.Solution = Solution(50, 0, 0, 50);
  // A 21-pair duplex: the added A and T pair at the ends.
  const std::string core = "GCTTGCATGCCTGCAGGTCA";
  const std::string partner = "TGACCTGCAGGCATGCAAGC";
  for (const ThalMode mode : {ThalMode::Any, ThalMode::End1}) {
    const ThalResult dimer = ThalDimer("A" + core, partner + "T", mode, c);
    ASSERT_TRUE(dimer.Found);
    EXPECT_NEAR(dimer.DeltaG * 1000, -22219.1, 200);
    EXPECT_NEAR(dimer.DeltaH * 1000, -164500, 1);
    EXPECT_NEAR(dimer.TmC, 59.2332, 0.1);
    EXPECT_EQ(dimer.Pairs.size(), 21u);
    EXPECT_TRUE(dimer.ThreePrimeEnd);
  }
  // A ten-pair stem closed by a TTTT loop, and one with a CTTTG triloop bonus.
  const ThalResult tetra = ThalHairpin("GGGACTGCAGTTTTCTGCAGTCCC", c);
  ASSERT_TRUE(tetra.Found);
  EXPECT_NEAR(tetra.DeltaG * 1000, -9239.55, 200);
  EXPECT_NEAR(tetra.TmC, 75.9035, 0.1);
  EXPECT_EQ(tetra.Pairs.size(), 10u);
  EXPECT_EQ(tetra.Pairs.front(), std::make_pair(0, 23));
  const ThalResult tri = ThalHairpin("GGGACTGCACTTTGTGCAGTCCC", c);
  ASSERT_TRUE(tri.Found);
  EXPECT_NEAR(tri.DeltaG * 1000, -8080.52, 200);
  // Two helices joined by an internal loop of 11 by 11 (extrapolated from the loop of 10),
  // chosen by their free energy before the salt correction.
  const ThalResult joined = ThalDimer("GGAAACATTTGTTCTCAGCCGGTGA",
                                      "CCTATCACCGGCTATGCTAAGACATTTCCCTTCAGG", ThalMode::Any, c);
  ASSERT_TRUE(joined.Found);
  EXPECT_NEAR(joined.DeltaG * 1000, -8162.88, 10);
  EXPECT_NEAR(joined.DeltaH * 1000, -108500, 1);
  EXPECT_EQ(joined.Pairs.size(), 14u);
}

// The free end beside a helix, as the peer scores it (ntthal -mv 50 -d 50 -s1 .. -s2 ..):
// where both strands go on, the terminal mismatch or the two dangling ends, whichever has the
// more negative enthalpy without destabilising the end; a dangling end with positive
// enthalpy, or one that would raise the end's free energy, counts nothing.
TEST(ThalTest, HelixEndsAsThePeerScoresThem) {
  ThalConditions c;
  c.Solution = Solution(50, 0, 0, 50);
  struct Case {
    const char* first;
    const char* second;
    double peer;  // cal/mol
  };
  const Case cases[] = {
      {"AACGTTGCAGG", "CCTGCAACGTA", -9791.23},       // A.A terminal mismatch
      {"CCACCCCATCGGAC", "GTCCGATGGGTCCA", -9846.5},  // C.T: two dangling ends
      {"AACGTTGCAGG", "CCTGCAACGT", -9245.18},        // 5' A on A.T: nothing
      {"ACGTTGCAGGA", "CCTGCAACGT", -10135.6},        // 3' A: a dangling end
      {"TTGCCGACGGCAG", "CTGCCGTCGGCAG", -13714.9},   // T.G: the dangling ends, not the mismatch
      {"TCGCCGACGGCAG", "CTGCCGTCGGCGC", -15110.2},   // T.C: the mismatch, more enthalpy
      {"GGGCCGACGGCAG", "CTGCCGTCGGCCG", -14555.2},   // G.G: the dangling ends
      {"TGCCGACGGCAG", "CTGCCGTCGGCAG", -13633.0},    // 3' G on T.A: too weak, nothing
  };
  for (const Case& k : cases) {
    const ThalResult r = ThalDimer(k.first, k.second, ThalMode::Any, c);
    ASSERT_TRUE(r.Found) << k.first;
    EXPECT_NEAR(r.DeltaG * 1000, k.peer, 1) << k.first;
  }
}

// Hairpins as the peer scores them (ntthal -a HAIRPIN -mv 50 -d 50 -s1 ..): dG in cal/mol.
TEST(ThalTest, HairpinLoopsAndFreeEndsAsThePeerScoresThem) {
  ThalConditions c;
  c.Solution = Solution(50, 0, 0, 50);
  struct Case {
    const char* strand;
    double peer;
    double tm;
  };
  const Case cases[] = {
      // The loop AATT opens with A.T, bases that could pair but cannot close so small a loop.
      {"GGATCCAAAATTTTGGATCC", -4895.55, 64.063},
      // A free 5' base on the outer pair: counted, since it raises the hairpin's Tm.
      {"AGCGCGCTTTTGCGCGC", -8115.66, 84.686},
      {"TAGCGTTTTTCGCT", -3161.13, 63.3989},
      // A free 3' base after G.C: a salt-corrected step, no stacking term.
      {"GCGCGCTTTTGCGCGCA", -7175.24, 81.486},
      // Tetraloops with an entropy term in the tables are not formed: the stem ends one pair
      // further out, round a loop of six.
      {"GCGCGATTTTTCGCGC", -4775.52, 72.2444},
      {"GCGCATTTTTGCGC", -2953.51, 64.5528},
      // A weak pair on a weak pair, round one more pair and a loop of three: not formed.
      {"GCGAAGTTTCTTCGC", -1640.64, 52.9216},
      // Of the stems, the one that melts highest, not the one of least free energy.
      {"TACCCATTTTTTGGGT", -2566.57, 63.0705},
      // Two stems side by side: the weaker one, nearer the 5' end, stays beside the other.
      {"CTGCCAGGCGGTCGTCGCGGTTTTCCGCGAC", -6088.61, 64.2449},
  };
  for (const Case& k : cases) {
    const ThalResult r = ThalHairpin(k.strand, c);
    ASSERT_TRUE(r.Found) << k.strand;
    EXPECT_NEAR(r.DeltaG * 1000, k.peer, 10) << k.strand;
    EXPECT_NEAR(r.TmC, k.tm, 0.05) << k.strand;
  }
}

TEST(ThalTest, TwoStemsAreDrawnAsMarksUnderTheStrand) {
  ThalConditions c;
  c.Solution = Solution(50, 0, 0, 50);
  const ThalResult r = ThalHairpin("CTGCCAGGCGGTCGTCGCGGTTTTCCGCGAC", c);
  ASSERT_TRUE(r.Found);
  EXPECT_EQ(r.Pairs.size(), 8u);
  EXPECT_EQ(r.Drawing,
            "   5' CTGCCAGGCGGTCGTCGCGGTTTTCCGCGAC 3'\r\n"
            "         ((    ))   ((((((    ))))))    \r\n");
}

TEST(ThalTest, NoStructureWithoutPairs) {
  ThalConditions c;
  EXPECT_FALSE(ThalDimer("AAAAAAAAAA", "AAAAAAAAAA", ThalMode::Any, c).Found);
  EXPECT_FALSE(ThalHairpin("AAAAAAAAAAAAAAAAAAAA", c).Found);
  // A stem of two pairs cannot hold at 37 deg. C.
  EXPECT_FALSE(ThalHairpin("ACAAAAAAAAGT", c).Found);
}

TEST(ThalTest, ThreePrimeDimerIsFlagged) {
  ThalConditions c;
  // The 3' ends of both strands pair with each other: the primers extend on each other.
  const ThalResult end = ThalThreePrimeDimer("TTTTTTTTTTGCGCGC", "AAAAAAAAAAGCGCGC", c);
  ASSERT_TRUE(end.Found);
  EXPECT_TRUE(end.ThreePrimeEnd);
  EXPECT_EQ(end.Pairs.back().first, 15);
  // Pairing only at the 5' ends: no 3'-end dimer.
  const ThalResult five = ThalDimer("GCGCGCAAAAAAAAAA", "GCGCGCTTTTTTTTTT", ThalMode::Any, c);
  ASSERT_TRUE(five.Found);
  EXPECT_FALSE(five.ThreePrimeEnd);
}

TEST(NnReportTest, CheckReportNamesTheMethodAndConditionsAndAddsTheStructures) {
  TmOptions options;
  const auto report =
      MakeCheckReport("GGATCCAAAATTTTGGATCC", "ACGTNACGTACGT", TmMethod::tmNN, options);
  ASSERT_TRUE(report.ok());
  const std::string& text = *report;
  EXPECT_EQ(text.rfind("Tm calculation method is 'Nearest neighbour'.\r\nNa+= 50 [mM]. Mg2+= "
                       "1.5 [mM]. dNTPs= 0.8 [mM]. Oligo= 250 [nM]. Salt correction: "
                       "SantaLucia 1998.\r\n\r\n",
                       0),
            0u);
  for (const char* part :
       {"Secondary structures, dG at 37 deg.C:", "Primer 1 hairpin: dG= ",
        "Primer 1 self-dimer: dG= ", "Primer 2 hairpin: dG= ", "Primer 1 x Primer 2 dimer: "}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // Primer 2's N gives a Tm range.
  const std::size_t line = text.find("13 mer, GC%: 46.2, Tm: ");
  ASSERT_NE(line, std::string::npos);
  EXPECT_LT(text.find('-', line), text.find(", Comp.Score", line));
  // The self-dimer of a primer whose 3' ends pair is flagged. The primer is self-complementary,
  // so the Tm is at CT, not CT/4 (the peer: -18120.6 cal/mol, 56.13 deg. C).
  EXPECT_NE(text.find("Primer 1 self-dimer: dG= -18.12 kcal/mol, Tm: 56.1, 3'-end dimer"),
            std::string::npos);
  const auto single = MakeCheckReport("AAAAAAAAAAAAAAAAAAAA", "", TmMethod::tmNN, options);
  EXPECT_NE(single->find("Primer 1 hairpin: none\r\n"), std::string::npos);
  // Refused before any report: a letter that is not a base.
  const auto refused = MakeCheckReport("ACGTXACGT", "", TmMethod::tmNN, options);
  EXPECT_FALSE(refused.ok());
}

TEST(NnSearchTest, FastSearchEqualsLiteralWithTheMethodAndTheFreeEnergyRule) {
  std::string text;
  unsigned state = 16;
  for (int k = 0; k < 3000; ++k) {
    state = state * 1103515245u + 12345u;
    text += "ACGT"[(state >> 16) & 3];
  }
  text += "GGGACTGCAGTTTTCTGCAGTCCCAAGGCCTTAAGGCC";
  PrimerSearchSettings s;
  s.Method = TmMethod::tmNN;
  s.Tm = 58;
  s.TmTolerance = 4;
  for (const bool dg : {false, true}) {
    for (const auto direction : {PrimerDirection::Sense, PrimerDirection::AntiSense}) {
      s.DgRule = dg;
      s.DgLimit = -3;
      s.Direction = direction;
      const auto literal = reference::FindPrimers(text, s);
      ASSERT_TRUE(literal.ok());
      const auto& list = *literal;
      EXPECT_FALSE(list.empty());
      const auto report = reference::MakePrimerReport(text, s);
      ASSERT_TRUE(report.ok());
      EXPECT_EQ(*report, reference::FormatPrimerReport(list, s));
      EXPECT_EQ(report->rfind("Tm calculation method is 'Nearest", 0), 0u);
    }
  }
  // The rule removes candidates, never adds them.
  s.Direction = PrimerDirection::Sense;
  s.DgRule = false;
  const auto discard = [](std::string_view) {};
  const std::int64_t all = *WritePrimerReport(text, s, discard);
  s.DgRule = true;
  s.DgLimit = 0;
  EXPECT_LT(*WritePrimerReport(text, s, discard), all);
}

}  // namespace
}  // namespace strandly::primer
