#include "primer/check_report.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "primer/oligo.h"

namespace strandly::primer {
namespace {

std::string Report(std::string_view p1, std::string_view p2, TmMethod method,
                   const TmOptions& options = {}) {
  const Result<std::string> result = MakeCheckReport(p1, p2, method, options);
  if (!result) {
    ADD_FAILURE() << "check refused: " << result.refusal().message;
    return {};
  }
  return *result;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

const std::string kHyphens(47, '-');
const std::string kEquals(47, '=');
const std::string kPrimer1 = "ACGTACGTACGTACGTACGT";
const std::string kPrimer1Drawing =
    Lines({"   5' ACGTACGTACGTACGTACGT 3'", "      " + std::string(20, '|') + "   ",
           "   3' TGCATGCATGCATGCATGCA 5'"});

TEST(CheckReportTest, OnePrimerByTheTwoFourRule) {
  EXPECT_EQ(Report(kPrimer1, "", TmMethod::tmWallace),
            Lines({"Tm calculation method is 'GC=4, AT=2'.", "",
                   "Primer 1: 5'-ACG TAC GTA CGT ACG TAC GT-3'",
                   "  20 mer, GC%: 50.0, Tm: 60.0, Comp.Score: 20.0",
                   "  mw: 6117.10, 30.79 ug/OD260, 100uM= 611.71 ng/uL", ""}) +
                kPrimer1Drawing);
}

TEST(CheckReportTest, PairByAuto) {
  EXPECT_EQ(
      Report(kPrimer1, "GGATCCAAAA", TmMethod::tmAuto),
      Lines({"Tm calculation method is 'AUTO'.",
             "Salt Conc.= 0.05 [mol/L]. Formamide Conc.= 0 [mol/L].", "",
             "Primer 1: 5'-ACG TAC GTA CGT ACG TAC GT-3'",
             "  20 mer, GC%: 50.0, Tm: 55.4, Comp.Score: 20.0",
             "  mw: 6117.10, 30.79 ug/OD260, 100uM= 611.71 ng/uL", ""}) +
          kPrimer1Drawing +
          Lines({kHyphens, "Primer 2: 5'-GGA TCC AAA A-3'",
                 "  10 mer, GC%: 40.0, Tm: 28.0, Comp.Score: 6.0",
                 "  mw: 3045.10, 28.41 ug/OD260, 100uM= 304.51 ng/uL", "",
                 "   5'     GGATCCAAAA 3'", "          ||||||       ", "   3' AAAACCTAGG     5'",
                 kHyphens, "Comp.Score between Primer 1 and 2:         1.0", "",
                 "   5' ACGTACGTACGTACGTACGT          3'",
                 "      " + std::string(19, ' ') + "|" + std::string(9, ' ') + "   ",
                 "   3' " + std::string(19, ' ') + "AAAACCTAGG 5'", "", kEquals,
                 "Maximum Comp.Score between Primer 1 and 2: 20.0", kEquals}));
}

TEST(CheckReportTest, HeaderByMethodWithTheOptionTextsAsTyped) {
  TmOptions options;
  options.saltConc = "0.10 ";
  options.formamideConc = "+0";
  const std::string tail = "Primer 1: 5'-";
  EXPECT_EQ(Report("ACGT", "", TmMethod::tmGC, options)
                .rfind("Tm calculation method is '%GC'.\r\nSalt Conc.= 0.10  [mol/L]. Formamide "
                       "Conc.= +0 [mol/L].\r\n\r\n" +
                           tail,
                       0),
            0u);
  EXPECT_EQ(Report("ACGT", "", TmMethod::tmAuto, options)
                .rfind("Tm calculation method is 'AUTO'.\r\nSalt Conc.= 0.10  [mol/L]. Formamide "
                       "Conc.= +0 [mol/L].\r\n\r\n" +
                           tail,
                       0),
            0u);
}

// The section after the second hyphen line: the pair's score, drawing and the maximum.
std::string PairSection(const std::string& report) {
  return report.substr(report.rfind(kHyphens + "\r\n") + kHyphens.size() + 2);
}

TEST(CheckReportTest, LongerPrimerIsTheTopStrandOfThePair) {
  struct PairCase {
    std::string p1, p2;
    bool firstOnTop;
  };
  const PairCase cases[] = {
      {"AAAAAGGGGG", "CCCCCTTTTT", true},  // equal length: Primer 1
      {"CCCCCTTTTT", "AAAAAGGGGG", true},
      {"GGGGGAAAAAAA", kPrimer1, false},  // 12-mer and 20-mer: Primer 2
      {kPrimer1, "GGGGGAAAAAAA", true},
  };
  for (const PairCase& c : cases) {
    const DuplexResult pair = c.firstOnTop ? AlignDuplex(c.p1, c.p2) : AlignDuplex(c.p2, c.p1);
    const std::string section = PairSection(Report(c.p1, c.p2, TmMethod::tmWallace));
    EXPECT_EQ(section.substr(0, section.find(kEquals)),
              "Comp.Score between Primer 1 and 2:         " + std::to_string(pair.Score) +
                  ".0\r\n\r\n" + pair.Drawing + "\r\n")
        << c.p1 << " " << c.p2;
  }
}

TEST(CheckReportTest, NoPairingGivesZeroAndAnEmptyDrawing) {
  const std::string report = Report("AAAA", "AAAA", TmMethod::tmWallace);
  EXPECT_EQ(PairSection(report),
            Lines({"Comp.Score between Primer 1 and 2:         0.0", "", "", kEquals,
                   "Maximum Comp.Score between Primer 1 and 2: 0.0", kEquals}));
  // A self score of 0 draws nothing either: the block ends with its empty line.
  EXPECT_NE(report.find("ng/uL\r\n\r\n" + kHyphens), std::string::npos);
}

TEST(CheckReportTest, MaximumMayBeTheSecondSelfScore) {
  const std::string report = Report("AAAAAAAAAA", "GGGGGCCCCC", TmMethod::tmWallace);
  EXPECT_NE(report.find("Maximum Comp.Score between Primer 1 and 2: 10.0\r\n"), std::string::npos);
}

TEST(CheckReportTest, LowerCaseGivesTheSameFiguresAndUpperCaseTriplets) {
  const std::string upper = Report(kPrimer1, "GGATCCAAAA", TmMethod::tmAuto);
  const std::string lower = Report("acgtacgtacgtacgtacgt", "ggatccaaaa", TmMethod::tmAuto);
  // Only the drawings show the primers' own case.
  std::string lowered = upper;
  for (const std::string& strand :
       {std::string("ACGTACGTACGTACGTACGT"), std::string("TGCATGCATGCATGCATGCA"),
        std::string("GGATCCAAAA"), std::string("AAAACCTAGG")}) {
    std::string small = strand;
    for (char& c : small) {
      c = static_cast<char>(c - 'A' + 'a');
    }
    for (std::size_t at = lowered.find(" " + strand); at != std::string::npos;
         at = lowered.find(" " + strand, at + 1)) {
      lowered.replace(at + 1, strand.size(), small);
    }
  }
  EXPECT_EQ(lower, lowered);
}

TEST(CheckReportTest, OneBasePrimerHasNoAbsorbanceFigure) {
  EXPECT_EQ(Report("A", "", TmMethod::tmAuto),
            Lines({"Tm calculation method is 'AUTO'.",
                   "Salt Conc.= 0.05 [mol/L]. Formamide Conc.= 0 [mol/L].", "", "Primer 1: 5'-A-3'",
                   "  1 mer, GC%: 0.0, Tm: 2.0, Comp.Score: 0.0",
                   "  mw: 251.30, n/a ug/OD260, 100uM= 25.13 ng/uL", ""}));
}

TEST(CheckReportTest, StructuresForOligosUpToSixtyBases) {
  // Past 60 bases the report says why a structure is missing; the Tm is still given, and a
  // structure of the shorter primer alone is still computed.
  const std::string sixty(60, 'A'), longer = std::string(60, 'A') + "C";
  const std::string note = ": not computed (structures are computed for oligos up to 60 bases)";
  const struct {
    std::string primer1, primer2;
    std::vector<std::string> computed, skipped;
  } cases[] = {
      {sixty, "", {"Primer 1 hairpin", "Primer 1 self-dimer"}, {}},
      {longer, "", {}, {"Primer 1 hairpin", "Primer 1 self-dimer"}},
      {std::string(10000, 'G'), "", {}, {"Primer 1 hairpin"}},
      {longer,
       kPrimer1,
       {"Primer 2 hairpin", "Primer 2 self-dimer"},
       {"Primer 1 hairpin", "Primer 1 self-dimer", "Primer 1 x Primer 2 dimer"}},
  };
  for (const auto& c : cases) {
    const std::string report = Report(c.primer1, c.primer2, TmMethod::tmNN);
    SCOPED_TRACE(c.primer1.size());
    EXPECT_NE(report.find("Tm: "), std::string::npos);
    for (const std::string& name : c.computed) {
      EXPECT_NE(report.find(name + ": "), std::string::npos) << name;
      EXPECT_EQ(report.find(name + note), std::string::npos) << name;
    }
    for (const std::string& name : c.skipped)
      EXPECT_NE(report.find(name + note), std::string::npos) << name;
  }
}

// The window's job: progress in stages up to 100 and the same report as without it; a set
// cancel flag stops the check (before any report is made).
TEST(CheckReportTest, ProgressAndCancelLeaveTheReportAsItIs) {
  std::vector<int> reported;
  const CancelFlag running{false};
  const Result<std::string> withJob = MakeCheckReport(
      kPrimer1, "GGATCC", TmMethod::tmNN, {}, [&reported](int value) { reported.push_back(value); },
      &running);
  ASSERT_TRUE(withJob);
  EXPECT_EQ(*withJob, Report(kPrimer1, "GGATCC", TmMethod::tmNN));
  EXPECT_EQ(reported, (std::vector<int>{33, 66, 100}));
  const CancelFlag cancelled{true};
  EXPECT_THROW(MakeCheckReport(std::string(5000, 'A'), std::string(5000, 'T'), TmMethod::tmAuto, {},
                               {}, &cancelled),
               Cancelled);
}

TEST(CheckReportTest, RefusalsBeforeAnyWork) {
  const auto empty = MakeCheckReport("", "ACGT", TmMethod::tmAuto, {});
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.refusal().field, kPrimer1Field);
  EXPECT_EQ(empty.refusal().message, kEmptyPrimer1Message);

  // Whatever the method, and before the empty primer is noticed.
  TmOptions options;
  options.formamideConc = "zero";
  for (const TmMethod method : {TmMethod::tmAuto, TmMethod::tmWallace, TmMethod::tmGC}) {
    const auto refused = MakeCheckReport("", "", method, options);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.refusal().field, kFormamideField);
    EXPECT_NE(refused.refusal().message.find("zero"), std::string::npos);
  }

  const std::string longest(kMaxPrimerLength, 'A');
  const std::string tooLong = longest + "C";
  const struct {
    std::string_view primer1;
    std::string_view primer2;
    const char* message;  // empty: accepted
  } lengths[] = {
      {longest, "", ""},
      {tooLong, "", "Primer 1 is longer than 10000 bases."},
      {tooLong, tooLong, "Primer 1 is longer than 10000 bases."},
      {longest, tooLong, "Primer 2 is longer than 10000 bases."},
  };
  for (const auto& c : lengths) {
    const auto result = MakeCheckReport(c.primer1, c.primer2, TmMethod::tmWallace, {});
    EXPECT_EQ(result ? std::string() : result.refusal().message, c.message);
  }
}

}  // namespace
}  // namespace strandly::primer
