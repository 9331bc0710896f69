#include "primer/primer_search.h"
#include "tests/support/reference_primer_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace strandly::primer {

void PrintTo(const reference::PrimerCandidate& c, std::ostream* os) {
  *os << c.Primer << " " << c.Start << "-" << c.End << " n=" << c.Length << " GC%=" << c.GcPercent
      << " Tm=" << c.Tm << " score=" << c.CompScore;
}

namespace {

// Every rule at "Don't Care" and a Tm window that takes every value.
PrimerSearchSettings Permissive(int length, int tolerance) {
  PrimerSearchSettings s;
  s.Length = length;
  s.LengthTolerance = tolerance;
  s.Start = StartBase::DontCare;
  s.EndRule = false;
  s.Tm = 50;
  s.TmTolerance = 100;
  s.GcRule = false;
  s.LastFiveRule = false;
  s.PolyXRule = false;
  s.CompRule = false;
  return s;
}

std::vector<reference::PrimerCandidate> ListOf(
    const Result<std::vector<reference::PrimerCandidate>>& result) {
  if (!result) {
    ADD_FAILURE() << "search refused: " << result.refusal().message;
    return {};
  }
  return *result;
}

std::string ReportOf(const Result<std::string>& result) {
  if (!result) {
    ADD_FAILURE() << "report refused: " << result.refusal().message;
    return {};
  }
  return *result;
}

// The fast search's report against the literal search's list, formatted literally.
std::string LiteralReport(std::string_view text, const PrimerSearchSettings& s) {
  return reference::FormatPrimerReport(ListOf(reference::FindPrimers(text, s)), s);
}

std::string StreamedReport(std::string_view text, const PrimerSearchSettings& s,
                           int* pieces = nullptr) {
  std::string streamed;
  int count = 0;
  const auto result = WritePrimerReport(text, s, [&](std::string_view piece) {
    streamed.append(piece);
    ++count;
  });
  EXPECT_TRUE(result.ok());
  if (pieces != nullptr) {
    *pieces = count;
  }
  return streamed;
}

// The three ways to the report text agree; returns it.
std::string CheckedReport(std::string_view text, const PrimerSearchSettings& s) {
  const std::string literal =
      reference::FormatPrimerReport(ListOf(reference::FindPrimers(text, s)), s);
  EXPECT_EQ(ReportOf(reference::MakePrimerReport(text, s)), literal);
  EXPECT_EQ(StreamedReport(text, s), literal);
  return literal;
}

const std::string kAutoHeader =
    "Tm calculation method is 'AUTO'. Salt Conc.= 0.05 [mol/L]. Formamide Conc.= 0 "
    "[mol/L].\r\n";

TEST(PrimerReportTest, WorkedExampleSense) {
  const std::string text = "ACGTACGTACGTACGTACGTAC";
  const std::string tail = " nt, sense, 20 mer, GC%: 50.0, Tm: 55.4, Comp.Score: ";
  const std::string blanks(10, ' ');
  EXPECT_EQ(CheckedReport(text, Permissive(20, 0)),
            kAutoHeader + "3 candidates were found.\r\n\r\n" + "5'-ACGTACGTACGTACGTACGT-3', " +
                blanks + "1-20" + tail + "20.0\r\n" + "5'-CGTACGTACGTACGTACGTA-3', " + blanks +
                "2-21" + tail + "18.0\r\n" + "5'-GTACGTACGTACGTACGTAC-3', " + blanks + "3-22" +
                tail + "20.0\r\n");
}

TEST(PrimerReportTest, WorkedExampleAntiSense) {
  PrimerSearchSettings s = Permissive(20, 0);
  s.Direction = PrimerDirection::AntiSense;
  const std::string tail = " nt, anti-sense, 20 mer, GC%: 50.0, Tm: 55.4, Comp.Score: ";
  const std::string blanks(5, ' ');
  EXPECT_EQ(CheckedReport("ACGTACGTACGTACGTACGTAC", s),
            kAutoHeader + "3 candidates were found.\r\n\r\n" + "5'-ACGTACGTACGTACGTACGT-3', " +
                blanks + "20-1" + tail + "20.0\r\n" + "5'-TACGTACGTACGTACGTACG-3', " + blanks +
                "21-2" + tail + "18.0\r\n" + "5'-GTACGTACGTACGTACGTAC-3', " + blanks + "22-3" +
                tail + "20.0\r\n");
}

TEST(PrimerReportTest, NotFoundAloneWithoutLineEnd) {
  const PrimerSearchSettings s;
  for (const std::string text : {"", "NNNNNNNNNNNNNNNNNNNNNNNN", "ACGT"}) {
    EXPECT_EQ(CheckedReport(text, s), "NOT FOUND") << "'" << text << "'";
  }
  EXPECT_EQ(reference::FormatPrimerReport({}, s), "NOT FOUND");
}

// The blanks line the positions up at one column, whatever the length and the positions.
TEST(PrimerReportTest, LineLayout) {
  struct LineCase {
    std::int32_t start, length;
    PrimerDirection direction;
    int tolerance;
    std::string expected;
  };
  const std::string primer20 = "ACGTACGTACGTACGTACGT";
  const std::string numbers = "GC%: 50.0, Tm: 55.4, Comp.Score: 20.0\r\n";
  const LineCase cases[] = {
      // 2 blanks for the length, 7 for the positions.
      {101, 20, PrimerDirection::Sense, 2,
       "5'-" + primer20 + "-3', " + std::string(9, ' ') + "101-120 nt, sense, 20 mer, " + numbers},
      {101, 20, PrimerDirection::AntiSense, 2,
       "5'-" + primer20 + "-3', " + std::string(4, ' ') + "120-101 nt, anti-sense, 20 mer, " +
           numbers},
      // Positions wider than the column: no blanks, and the length's blanks stay.
      {1234561, 20, PrimerDirection::Sense, 1,
       "5'-" + primer20 + "-3', " + std::string(1, ' ') + "1234561-1234580 nt, sense, 20 mer, " +
           numbers},
      {99991, 20, PrimerDirection::AntiSense, 0,
       "5'-" + primer20 + "-3', 100010-99991 nt, anti-sense, 20 mer, " + numbers},
  };
  for (const LineCase& c : cases) {
    reference::PrimerCandidate candidate;
    candidate.Start = c.start;
    candidate.End = c.start + c.length - 1;
    candidate.Length = c.length;
    candidate.Primer = primer20;
    candidate.Direction = c.direction;
    candidate.GcPercent = 50.0f;
    candidate.Tm = 55.4f;
    candidate.CompScore = 20;
    PrimerSearchSettings s;
    s.LengthTolerance = c.tolerance;
    s.Direction = c.direction;
    const std::string report = reference::FormatPrimerReport({candidate}, s);
    EXPECT_EQ(report.substr(report.find("\r\n\r\n") + 4), c.expected) << c.start;
  }
}

TEST(PrimerReportTest, HeaderNamesTheMethodAndTheOptionTextsAsTyped) {
  PrimerSearchSettings s = Permissive(20, 0);
  s.Options.saltConc = " 0.10";
  s.Options.formamideConc = "0.0e0";
  const std::string text = "ACGTACGTACGTACGTACGT";
  const std::string count = "1 candidates were found.\r\n\r\n";
  s.Method = TmMethod::tmAuto;
  EXPECT_EQ(CheckedReport(text, s).substr(0, 100),
            ("Tm calculation method is 'AUTO'. Salt Conc.=  0.10 [mol/L]. Formamide Conc.= 0.0e0 "
             "[mol/L].\r\n" +
             count)
                .substr(0, 100));
  s.Method = TmMethod::tmGC;
  EXPECT_EQ(CheckedReport(text, s).rfind("Tm calculation method is '%GC'. Salt Conc.=  0.10 "
                                         "[mol/L]. Formamide Conc.= 0.0e0 [mol/L].\r\n" +
                                             count,
                                         0),
            0u);
  s.Method = TmMethod::tmWallace;
  const std::string wallace = CheckedReport(text, s);
  EXPECT_EQ(wallace.rfind("Tm calculation method is 'GC=4, AT=2'.\r\n" + count, 0), 0u);
  EXPECT_NE(wallace.find("Tm: 60.0"), std::string::npos);
}

TEST(PrimerSearchTest, OptionTextThatIsNotANumberRefusesTheSearch) {
  for (const TmMethod method : {TmMethod::tmAuto, TmMethod::tmWallace, TmMethod::tmGC}) {
    PrimerSearchSettings s;
    s.Method = method;
    s.Options.formamideConc = "abc";
    const auto literal = reference::FindPrimers("ACGTACGTACGTACGTACGT", s);
    ASSERT_FALSE(literal.ok());
    EXPECT_EQ(literal.refusal().field, kFormamideField);
    EXPECT_FALSE(reference::MakePrimerReport("ACGT", s).ok());
    bool wrote = false;
    EXPECT_FALSE(WritePrimerReport("ACGT", s, [&wrote](std::string_view) { wrote = true; }).ok());
    EXPECT_FALSE(wrote);
  }
}

TEST(PrimerSearchTest, SettingsOutsideTheWindowsRangesAreRejected) {
  const std::vector<std::function<void(PrimerSearchSettings&)>> breakers = {
      [](PrimerSearchSettings& s) { s.Length = 1000; },
      [](PrimerSearchSettings& s) { s.LengthTolerance = 11; },
      [](PrimerSearchSettings& s) { s.EndCount = 21; },
      [](PrimerSearchSettings& s) { s.PolyXLimit = 0; },
      [](PrimerSearchSettings& s) { s.GcHigh = 101; },
      [](PrimerSearchSettings& s) { s.LastFiveLimit = 6; },
      [](PrimerSearchSettings& s) { s.Start = static_cast<StartBase>(9); },
  };
  EXPECT_TRUE(SettingsInRange(PrimerSearchSettings{}));
  for (const auto& breakIt : breakers) {
    PrimerSearchSettings s;
    breakIt(s);
    EXPECT_FALSE(SettingsInRange(s));
    EXPECT_THROW(reference::FindPrimers("ACGT", s), std::invalid_argument);
    EXPECT_THROW(WritePrimerReport("ACGT", s, [](std::string_view) {}), std::invalid_argument);
  }
}

// ---------------------------------------------------------------------------------------
// The filter chain's edge cases, each run through both searches.

struct FilterCase {
  const char* name;
  std::string text;
  std::function<void(PrimerSearchSettings&)> set;
  std::vector<std::string> expected;  // "start-end primer", in report order
};

void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.name;
}

class FilterChain : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterChain, AcceptsExactly) {
  const FilterCase& c = GetParam();
  PrimerSearchSettings s = Permissive(5, 0);
  c.set(s);
  const std::vector<reference::PrimerCandidate> literal = ListOf(reference::FindPrimers(c.text, s));
  std::vector<std::string> found;
  for (const reference::PrimerCandidate& candidate : literal) {
    found.push_back(std::to_string(candidate.Start) + "-" + std::to_string(candidate.End) + " " +
                    candidate.Primer);
  }
  EXPECT_EQ(found, c.expected);
  EXPECT_EQ(ReportOf(reference::MakePrimerReport(c.text, s)),
            reference::FormatPrimerReport(literal, s));
}

void Wallace(PrimerSearchSettings& s) {
  s.Method = TmMethod::tmWallace;
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FilterChain,
    ::testing::Values(
        FilterCase{"UpToFiveLengthsPerPositionFewerNearTheEnd",
                   "ACGTACG",
                   [](PrimerSearchSettings& s) { s.Length = 4, s.LengthTolerance = 2; },
                   {"1-2 AC",  "1-3 ACG",  "1-4 ACGT", "1-5 ACGTA", "1-6 ACGTAC",
                    "2-3 CG",  "2-4 CGT",  "2-5 CGTA", "2-6 CGTAC", "2-7 CGTACG",
                    "3-4 GT",  "3-5 GTA",  "3-6 GTAC", "3-7 GTACG", "4-5 TA",
                    "4-6 TAC", "4-7 TACG", "5-6 AC",   "5-7 ACG",   "6-7 CG"}},
        FilterCase{"ZeroLengthIsNeverAccepted",
                   "ACG",
                   [](PrimerSearchSettings& s) { s.Length = 0, s.LengthTolerance = 1; },
                   {"1-1 A", "2-2 C", "3-3 G"}},
        FilterCase{"NBlankAndLineBreakStopStretches",
                   "ACGTNACGTA CGTAC\r\nGTACG",
                   [](PrimerSearchSettings& s) { s.Length = 5; },
                   {"6-10 ACGTA", "12-16 CGTAC", "19-23 GTACG"}},
        FilterCase{"AntiSenseListsShorterCandidatesBeforeAnN",
                   "AACGTTNC",
                   [](PrimerSearchSettings& s) {
                     s.Length = 5, s.LengthTolerance = 1;
                     s.Direction = PrimerDirection::AntiSense;
                   },
                   {"1-4 CGTT", "1-5 ACGTT", "1-6 AACGTT", "2-5 ACGT", "2-6 AACGT", "3-6 AACG"}},
        FilterCase{"AntiSenseKeepsTheCaseOfTheText",
                   "acgtTT",
                   [](PrimerSearchSettings& s) {
                     s.Length = 6;
                     s.Direction = PrimerDirection::AntiSense;
                   },
                   {"1-6 AAacgt"}},
        FilterCase{"StartBaseAAcceptsLowerCase",
                   "aCGTA ACGTT GCGTA",
                   [](PrimerSearchSettings& s) { s.Start = StartBase::A; },
                   {"1-5 aCGTA", "7-11 ACGTT"}},
        FilterCase{"NotAAcceptsTheOtherThreeInEitherCase",
                   "AcgtA gCGTA tCGTA cCGTA",
                   [](PrimerSearchSettings& s) { s.Start = StartBase::NotA; },
                   {"7-11 gCGTA", "13-17 tCGTA", "19-23 cCGTA"}},
        FilterCase{"AntiSenseStartIsTheComplementOfTheLastBase",
                   "TTTTG TTTTA",
                   [](PrimerSearchSettings& s) {
                     s.Start = StartBase::C;
                     s.Direction = PrimerDirection::AntiSense;
                   },
                   {"1-5 CAAAA"}},
        FilterCase{"EndCountZeroWantsAOrTLast",
                   "CCCCA CCCCt CCCCg CCCCC",
                   [](PrimerSearchSettings& s) { s.EndRule = true, s.EndCount = 0; },
                   {"1-5 CCCCA", "7-11 CCCCt"}},
        FilterCase{"EndCountTwoWantsTwoGOrC",
                   "AAAGC AAAAC AAAcg",
                   [](PrimerSearchSettings& s) { s.EndRule = true, s.EndCount = 2; },
                   {"1-5 AAAGC", "13-17 AAAcg"}},
        FilterCase{"EndCountLongerThanTheCandidateFails",
                   "GCGCG",
                   [](PrimerSearchSettings& s) {
                     s.Length = 4, s.LengthTolerance = 1;
                     s.EndRule = true, s.EndCount = 5;
                   },
                   {"1-5 GCGCG"}},
        FilterCase{"AntiSenseEndRuleLooksAtTheStartOfTheStretch",
                   "GGAAA AAAGG",
                   [](PrimerSearchSettings& s) {
                     s.EndRule = true, s.EndCount = 2;
                     s.Direction = PrimerDirection::AntiSense;
                   },
                   {"1-5 TTTCC"}},
        FilterCase{"PolyXTwoRejectsAAAButAcceptsAA",
                   "CAACG CAAAG CGTTT",
                   [](PrimerSearchSettings& s) { s.PolyXRule = true, s.PolyXLimit = 2; },
                   {"1-5 CAACG"}},
        FilterCase{"PolyXCountsCaseInsensitiveRuns",
                   "CAaAG CGgGA",
                   [](PrimerSearchSettings& s) { s.PolyXRule = true, s.PolyXLimit = 2; },
                   {}},
        FilterCase{"PolyXOneRejectsEveryPair",
                   "ACGTA ACCGT",
                   [](PrimerSearchSettings& s) { s.PolyXRule = true, s.PolyXLimit = 1; },
                   {"1-5 ACGTA"}},
        // GGGGAAAACCCC scores 4 with itself, TTGAAAAAACAA 3.
        FilterCase{"CompLimitThreeAcceptsThreeRejectsFour",
                   "GGGGAAAACCCC TTGAAAAAACAA",
                   [](PrimerSearchSettings& s) {
                     s.Length = 12;
                     s.CompRule = true, s.CompLimit = 3;
                   },
                   {"14-25 TTGAAAAAACAA"}},
        FilterCase{"CompLimitEqualToTheScorePasses",
                   "GGGGAAAACCCC",
                   [](PrimerSearchSettings& s) {
                     s.Length = 12;
                     s.CompRule = true, s.CompLimit = 4;
                   },
                   {"1-12 GGGGAAAACCCC"}},
        // 20-mers with 8, 9, 11 and 12 G/C: 40 % and 60 % are outside.
        FilterCase{"GcBoundsAreExcluded",
                   "GGGGGGGGAAAAAAAAAAAA GGGGGGGGGAAAAAAAAAAA GGGGGGGGGGGAAAAAAAAA "
                   "GGGGGGGGGGGGAAAAAAAA",
                   [](PrimerSearchSettings& s) {
                     s.Length = 20;
                     s.GcRule = true, s.GcLow = 40, s.GcHigh = 60;
                   },
                   {"22-41 GGGGGGGGGAAAAAAAAAAA", "43-62 GGGGGGGGGGGAAAAAAAAA"}},
        FilterCase{"LastFiveLimitCountsTheThreePrimeEnd",
                   "AAGGG AGGGA GGAAA",
                   [](PrimerSearchSettings& s) { s.LastFiveRule = true, s.LastFiveLimit = 2; },
                   {"13-17 GGAAA"}},
        FilterCase{"LastFiveRejectsCandidatesShorterThanFive",
                   "AAAA",
                   [](PrimerSearchSettings& s) {
                     s.Length = 4;
                     s.LastFiveRule = true, s.LastFiveLimit = 5;
                   },
                   {}},
        FilterCase{"AntiSenseLastFiveLooksAtTheStartOfTheStretch",
                   "GGGAAAA AAAAGGG",
                   [](PrimerSearchSettings& s) {
                     s.Length = 7;
                     s.LastFiveRule = true, s.LastFiveLimit = 2;
                     s.Direction = PrimerDirection::AntiSense;
                   },
                   {"9-15 CCCTTTT"}},
        // By the 2/4 rule a 20-mer with g G/C has Tm 40 + 2g: 60 and 64 are the bounds.
        FilterCase{"TmWindowIncludesBothBounds",
                   "GGGGGGGGGAAAAAAAAAAA GGGGGGGGGGAAAAAAAAAA GGGGGGGGGGGGAAAAAAAA "
                   "GGGGGGGGGGGGGAAAAAAA",
                   [](PrimerSearchSettings& s) {
                     Wallace(s);
                     s.Length = 20;
                     s.Tm = 62, s.TmTolerance = 2;
                   },
                   {"22-41 GGGGGGGGGGAAAAAAAAAA", "43-62 GGGGGGGGGGGGAAAAAAAA"}},
        // By the GC% formula a 24-mer with 14 G/C has Tm 62.986 (shown as 63.0): below 63.
        FilterCase{"TmWindowComparesTheFloatNotTheShownValue",
                   "GGGGGGGGGGGGGGAAAAAAAAAA",
                   [](PrimerSearchSettings& s) {
                     s.Method = TmMethod::tmGC;
                     s.Length = 24;
                     s.Tm = 65, s.TmTolerance = 2;
                   },
                   {}},
        // A 22-mer with 16 G/C has Tm 66.994 (shown as 67.0): inside 65 +/- 2.
        FilterCase{"TmWindowUpperBoundIncluded",
                   "GGGGGGGGGGGGGGGGAAAAAA",
                   [](PrimerSearchSettings& s) {
                     s.Method = TmMethod::tmGC;
                     s.Length = 22;
                     s.Tm = 65, s.TmTolerance = 2;
                   },
                   {"1-22 GGGGGGGGGGGGGGGGAAAAAA"}}),
    [](const ::testing::TestParamInfo<FilterCase>& c) { return c.param.name; });

// ---------------------------------------------------------------------------------------
// The fast search against the literal one.

class RandomSearches {
 public:
  explicit RandomSearches(std::uint32_t seed) : m_rng(seed) {}

  // Mostly bases in both cases, runs of one base now and then, and the characters that
  // break a stretch: ambiguity letters, blanks, line breaks, digits.
  std::string text() {
    const int length = pick(0, 9) == 0 ? pick(0, 12) : pick(20, 260);
    static const std::string kBases = "ACGTacgt";
    static const std::string kBreakers = "NRYKMSWBDHVnr \r\n7";
    std::string t;
    while (static_cast<int>(t.size()) < length) {
      const int kind = pick(0, 99);
      if (kind < 4) {
        t += kBreakers[static_cast<std::size_t>(pick(0, int(kBreakers.size()) - 1))];
      } else if (kind < 10) {
        t.append(static_cast<std::size_t>(pick(2, 6)),
                 kBases[static_cast<std::size_t>(pick(0, 7))]);
      } else if (kind < 20) {
        t += "GC"[pick(0, 1)];  // G/C-rich stretches reach the high Tm windows
      } else {
        t += kBases[static_cast<std::size_t>(pick(0, 7))];
      }
    }
    return t;
  }

  PrimerSearchSettings settings() {
    PrimerSearchSettings s;
    const int lengthKind = pick(0, 9);
    s.Length = lengthKind == 0 ? pick(0, 6) : lengthKind == 1 ? pick(55, 75) : pick(7, 30);
    s.LengthTolerance = pick(0, 10);
    s.Direction = pick(0, 1) == 0 ? PrimerDirection::Sense : PrimerDirection::AntiSense;
    s.Start = static_cast<StartBase>(pick(0, 8));
    s.EndRule = pick(0, 1) == 0;
    s.EndCount = pick(0, 3) == 0 ? pick(0, 20) : pick(0, 3);
    s.Method = static_cast<TmMethod>(pick(0, 2));
    if (pick(0, 2) == 0) {
      s.Options.saltConc = "0.2";
      s.Options.formamideConc = "0.5";
    }
    if (pick(0, 1) == 0) {
      s.Tm = 50;
      s.TmTolerance = 100;  // every Tm
    } else {
      s.Tm = pick(20, 90);
      s.TmTolerance = pick(0, 20);
    }
    s.GcRule = pick(0, 1) == 0;
    s.GcLow = pick(0, 70);
    s.GcHigh = pick(s.GcLow + 1, 100);
    s.LastFiveRule = pick(0, 1) == 0;
    s.LastFiveLimit = pick(0, 5);
    s.PolyXRule = pick(0, 1) == 0;
    s.PolyXLimit = pick(0, 4) == 0 ? pick(5, 999) : pick(1, 4);
    s.CompRule = pick(0, 1) == 0;
    s.CompLimit = pick(0, 4) == 0 ? pick(10, 999) : pick(0, 9);
    return s;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  std::mt19937 m_rng;
};

TEST(FastPrimerSearchTest, SameReportAsTheLiteralSearch) {
  RandomSearches random(20240612);
  std::int64_t accepted = 0;
  int searchesWithHits = 0;
  for (int iteration = 0; iteration < 4000; ++iteration) {
    const std::string text = random.text();
    const PrimerSearchSettings s = random.settings();
    const std::vector<reference::PrimerCandidate> literal = ListOf(reference::FindPrimers(text, s));
    ASSERT_EQ(ReportOf(reference::MakePrimerReport(text, s)),
              reference::FormatPrimerReport(literal, s))
        << "iteration " << iteration << " text '" << text << "'";
    accepted += static_cast<std::int64_t>(literal.size());
    searchesWithHits += literal.empty() ? 0 : 1;
  }
  // The draws must reach the interesting part: many searches that accept something.
  EXPECT_GT(searchesWithHits, 1000);
  EXPECT_GT(accepted, 20000);
}

TEST(FastPrimerSearchTest, EveryRuleOnAndOffInBothDirections) {
  // One text and every combination of the five rules, the start base and the direction.
  RandomSearches random(7);
  std::string text;
  while (text.size() < 400) {
    text += random.text();
  }
  for (int mask = 0; mask < (1 << 5); ++mask) {
    for (int start = 0; start <= 8; ++start) {
      for (const PrimerDirection direction : {PrimerDirection::Sense, PrimerDirection::AntiSense}) {
        PrimerSearchSettings s = Permissive(12, 3);
        s.Direction = direction;
        s.Start = static_cast<StartBase>(start);
        s.EndRule = (mask & 1) != 0;
        s.EndCount = 1;
        s.GcRule = (mask & 2) != 0;
        s.GcLow = 30, s.GcHigh = 70;
        s.LastFiveRule = (mask & 4) != 0;
        s.LastFiveLimit = 3;
        s.PolyXRule = (mask & 8) != 0;
        s.CompRule = (mask & 16) != 0;
        ASSERT_EQ(ReportOf(reference::MakePrimerReport(text, s)), LiteralReport(text, s))
            << "rules " << mask << " start " << start << " direction "
            << static_cast<int>(direction);
      }
    }
  }
}

TEST(FastPrimerSearchTest, LargeReportInPiecesEqualsTheWholeReport) {
  std::mt19937 rng(3);
  std::string text(40000, 'A');
  for (char& c : text) {
    c = "ACGT"[rng() % 4];
  }
  const PrimerSearchSettings s = Permissive(20, 2);
  int pieces = 0;
  const std::string streamed = StreamedReport(text, s, &pieces);
  EXPECT_GT(pieces, 3);  // the header and several pieces of lines
  EXPECT_EQ(streamed, ReportOf(reference::MakePrimerReport(text, s)));
  const std::vector<reference::PrimerCandidate> literal = ListOf(reference::FindPrimers(text, s));
  EXPECT_EQ(literal.size(), 5u * (text.size() - 21) + 4 + 3 + 2 + 1);
  EXPECT_EQ(streamed, reference::FormatPrimerReport(literal, s));
}

// The bar shows p * 100 div N for the start positions visited, so it stops short of 100
// when the shortest candidate is longer than one base.
TEST(FastPrimerSearchTest, ProgressLikeTheLiteralSearch) {
  const std::string text(250, 'A');
  for (const int length : {0, 20, 300}) {
    std::vector<int> literal, fast;
    PrimerSearchSettings s = Permissive(length, 2);
    reference::FindPrimers(text, s, [&literal](int v) {
      if (literal.empty() || literal.back() != v) {
        literal.push_back(v);
      }
    });
    WritePrimerReport(
        text, s, [](std::string_view) {}, [&fast](int v) { fast.push_back(v); });
    EXPECT_EQ(fast, literal) << length;
  }
}

}  // namespace
}  // namespace strandly::primer
