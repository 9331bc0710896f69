#include "primer/tm.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <variant>

namespace strandly::primer {
namespace {

// The reports print a Tm with "%.1f" of the float's exact value.
std::string Fixed1(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
  return buffer;
}

float TmOrFail(std::string_view seq, TmMethod method, const TmOptions& options = {}) {
  const Result<float> result = CalcTm(seq, method, options);
  if (!result) {
    ADD_FAILURE() << "unexpected error for " << seq << ": " << result.refusal().message;
    return NAN;
  }
  return *result;
}

TEST(CountGCTest, CountsOnlyGAndCInEitherCase) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool gc = c == 'G' || c == 'g' || c == 'C' || c == 'c';
    EXPECT_EQ(CountGC(std::string(3, c)), gc ? 3 : 0) << "byte " << byte;
  }
  EXPECT_EQ(CountGC("ACGTNacgtn"), 4);
  EXPECT_EQ(CountGC(""), 0);
}

TEST(CalcTmWallaceTest, TwoForATFourForGCNothingForOtherBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    float expected = 0.0f;
    if (c == 'A' || c == 'a' || c == 'T' || c == 't') {
      expected = 2.0f;
    } else if (c == 'G' || c == 'g' || c == 'C' || c == 'c') {
      expected = 4.0f;
    }
    EXPECT_EQ(CalcTmWallace(std::string(1, c)), expected) << "byte " << byte;
  }
  EXPECT_EQ(CalcTmWallace("ACGN"), 10.0f);
  EXPECT_EQ(CalcTmWallace(""), 0.0f);
}

struct TmCase {
  const char* seq;
  TmMethod method;
  const char* saltConc;
  const char* formamideConc;
  const char* expected;  // "%.1f"
};

void PrintTo(const TmCase& c, std::ostream* os) {
  *os << c.seq << " method " << static_cast<int>(c.method) << " salt " << c.saltConc
      << " formamide " << c.formamideConc;
}

class CalcTmCases : public ::testing::TestWithParam<TmCase> {};

TEST_P(CalcTmCases, PrintsAsExpected) {
  const TmCase& c = GetParam();
  const TmOptions options{c.saltConc, c.formamideConc};
  EXPECT_EQ(Fixed1(TmOrFail(c.seq, c.method, options)), c.expected);
}

constexpr TmMethod kAuto = TmMethod::tmAuto;
constexpr TmMethod kWallace = TmMethod::tmWallace;
constexpr TmMethod kGC = TmMethod::tmGC;

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, CalcTmCases,
    ::testing::Values(
        // A 20-mer with 10 G/C at the default options.
        TmCase{"ACGTACGTACGTACGTACGT", kAuto, "0.05", "0", "55.4"},
        TmCase{"ACGTACGTACGTACGTACGT", kGC, "0.05", "0", "55.4"},
        TmCase{"ACGTACGTACGTACGTACGT", kWallace, "0.05", "0", "60.0"},
        TmCase{"acgtacgtacgtacgtacgt", kAuto, "0.05", "0", "55.4"},
        // Ten characters is still the 2/4 rule under AUTO; eleven switches to GC%.
        TmCase{"ACGTACGTAC", kAuto, "0.05", "0", "30.0"},
        TmCase{"ACGTACGTAC", kGC, "0.05", "0", "30.4"},
        TmCase{"ACGTACGTACG", kAuto, "0.05", "0", "36.8"},
        TmCase{"ACGTACGTACG", kWallace, "0.05", "0", "34.0"},
        // GC% below 20 falls back to the 2/4 rule under AUTO only.
        TmCase{"AAAAATTTTTA", kAuto, "0.05", "0", "22.0"},
        TmCase{"AAAAATTTTTA", kGC, "0.05", "0", "14.4"},
        TmCase{"RYKMSWBDHVN", kAuto, "0.05", "0", "0.0"},
        // N adds nothing but counts in L: 10 G/C of 11 characters, not of 10.
        TmCase{"GGGGGGGGGGN", kGC, "0.05", "0", "51.7"},
        TmCase{"GGGGGGGGGGN", kWallace, "0.05", "0", "40.0"},
        // Salt and formamide corrections, texts with blanks and an exponent.
        TmCase{"ACGTACGTACGTACGTACGT", kGC, "1", "10", "70.8"},
        TmCase{"ACGTACGTACGTACGTACGT", kGC, " 1e-1 ", "0", "60.4"},
        TmCase{"ACGTACGTACGTACGTACGT", kAuto, "0.05", "-10", "61.6"},
        // A formamide correction that pulls a long oligo below 20 hands AUTO to the 2/4 rule.
        TmCase{"ACGTACGTACGTACGTACGT", kAuto, "0.05", "100", "60.0"},
        TmCase{"ACGTACGTACGTACGTACGT", kGC, "0.05", "100", "-6.6"}));

// Salt 0.001, formamide 10, 1 G/C in 18: the exact Tm is 0, so only rounding is left and
// it shows which arithmetic ran. Step by step in extended precision, rounded once, gives
// -0x1.2p-57; the same steps in double give -0x1.4p-48, and in float something else again.
// Both still print "-0.0", as C does for a tiny negative value.
TEST(CalcTmGCTest, RoundsExtendedIntermediatesOnce) {
  if (std::numeric_limits<long double>::digits != 64) {
    GTEST_SKIP() << "the figure is that of 80-bit extended arithmetic";
  }
  const float tm = CalcTmGC("GAAAAAAAAAAAAAAAAA", 0.001L, 10.0L);
  EXPECT_EQ(tm, -0x1.2p-57f);
  EXPECT_EQ(Fixed1(tm), "-0.0");
  // Only the count of G/C matters, not where it sits.
  EXPECT_EQ(CalcTmGC("AAAAAAAAAcAAAAAAAA", 0.001L, 10.0L), tm);
}

TEST(CalcTmTest, OptionTextsAreReadOnlyWhereNeeded) {
  const TmOptions bad{"abc", "x"};
  EXPECT_EQ(TmOrFail("ACGTACGTAC", kAuto, bad), 30.0f);
  EXPECT_EQ(TmOrFail("ACGTACGTACGTACGTACGT", kWallace, bad), 60.0f);
}

struct ErrorCase {
  const char* seq;
  TmMethod method;
  const char* saltConc;
  const char* formamideConc;
  std::string field;
  const char* message;
};

struct Field {
  static constexpr const char* SaltConc = kSaltField;
  static constexpr const char* FormamideConc = kFormamideField;
};

TEST(CalcTmTest, RefusesOptionTextsThatAreNotNumbers) {
  const ErrorCase cases[] = {
      {"ACGTACGTACGTACGTACGT", kGC, "abc", "0", Field::SaltConc,
       "Salt conc. is not a number: 'abc'"},
      {"ACGTACGTACGTACGTACGT", kGC, "0.05", "x", Field::FormamideConc,
       "Formamide conc. is not a number: 'x'"},
      // Salt is reported first when both are wrong.
      {"ACGTACGTACGTACGTACGT", kAuto, "abc", "x", Field::SaltConc,
       "Salt conc. is not a number: 'abc'"},
      // A number with trailing rubbish is not taken half-way.
      {"ACGTACGTACGTACGTACGT", kAuto, "0.05mol", "0", Field::SaltConc,
       "Salt conc. is not a number: '0.05mol'"},
      {"ACGTACGTACGTACGTACGT", kGC, "", "0", Field::SaltConc, "Salt conc. is not a number: ''"},
      // Even when AUTO would end on the 2/4 rule, the texts are read first.
      {"AAAAATTTTTA", kAuto, "0.05", "1,5", Field::FormamideConc,
       "Formamide conc. is not a number: '1,5'"},
  };
  for (const ErrorCase& c : cases) {
    const Result<float> result = CalcTm(c.seq, c.method, TmOptions{c.saltConc, c.formamideConc});
    ASSERT_FALSE(result.ok()) << c.message;
    EXPECT_EQ(result.refusal().field, c.field) << c.message;
    EXPECT_EQ(result.refusal().message, c.message);
  }
}

TEST(CalcTmTest, NonPositiveSaltGivesWhatTheLogarithmGives) {
  const std::string seq = "ACGTACGTACGTACGTACGT";
  const float zero = TmOrFail(seq, kGC, {"0", "0"});
  EXPECT_TRUE(std::isinf(zero) && zero < 0);
  EXPECT_TRUE(std::isnan(TmOrFail(seq, kGC, {"-1", "0"})));
  // Minus infinity is below 20, so AUTO takes the 2/4 rule.
  EXPECT_EQ(TmOrFail(seq, kAuto, {"0", "0"}), 60.0f);
}

TEST(ValidateTmOptionsTest, ChecksBothTextsSaltFirst) {
  struct Case {
    const char* salt;
    const char* formamide;
    bool ok;
    std::string field;
  };
  const Case cases[] = {
      {"0.05", "0", true, Field::SaltConc},
      {"0", "-3", true, Field::SaltConc},  // range is SaltIsValid's business
      {"x", "0", false, Field::SaltConc},
      {"0.05", "", false, Field::FormamideConc},
      {"x", "y", false, Field::SaltConc},
  };
  for (const Case& c : cases) {
    const auto result = ValidateTmOptions(TmOptions{c.salt, c.formamide});
    if (c.ok) {
      EXPECT_TRUE(result.ok()) << c.salt << " " << c.formamide;
    } else {
      ASSERT_FALSE(result.ok()) << c.salt << " " << c.formamide;
      EXPECT_EQ(result.refusal().field, c.field);
    }
  }
}

TEST(SaltIsValidTest, NumberLargerThanZero) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"0.05", true}, {" 1 ", true},    {"5e-3", true}, {"+2", true},   {"0", false},
      {"0.0", false}, {"-0.05", false}, {"", false},    {"abc", false}, {"0.05 M", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaltIsValid(c.text), c.valid) << "'" << c.text << "'";
  }
}

TEST(TmOptionsTest, DefaultsAreTheDialogDefaults) {
  const TmOptions options;
  EXPECT_EQ(options.saltConc, "0.05");
  EXPECT_EQ(options.formamideConc, "0");
}

}  // namespace
}  // namespace strandly::primer
