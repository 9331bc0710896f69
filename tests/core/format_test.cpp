#include "core/format.h"

#include <gtest/gtest.h>

namespace strandly::core {
namespace {

TEST(FormatFloat, PrintsTheFloatsOwnValue) {
  EXPECT_EQ(FormatFloat(55.4f, 1), "55.4");
  EXPECT_EQ(FormatFloat(0.125f, 2), "0.12");  // exact tie rounds to even, as printf does
  EXPECT_EQ(FormatFloat(0.375f, 2), "0.38");
  EXPECT_EQ(FormatFloat(2.675f, 2), "2.67");  // the float lies below 2.675
  EXPECT_EQ(FormatFloat(-0.04f, 1), "-0.0");
  EXPECT_EQ(FormatFloat(1e30f, 1), "1000000015047466219876688855040.0");
}

TEST(ParseNumber, AcceptsPlainNumbersOnly) {
  struct Case {
    const char* text;
    bool ok;
    long double value;
  } cases[] = {
      {"0.05", true, 0.05L},
      {" 1 ", true, 1},
      {"-2.5", true, -2.5L},
      {"+.5", true, 0.5L},
      {"5.", true, 5},
      {"1e-2", true, 0.01L},
      {"", false, 0},
      {" ", false, 0},
      {"abc", false, 0},
      {"0.05x", false, 0},
      {"1e", false, 0},
      {".", false, 0},
      {"nan", false, 0},
      {"inf", false, 0},
      {"0x10", false, 0},
      {"1,5", false, 0},
      // Beyond a double: no finite value to compute with.
      {"1e400", false, 0},
      {"-1e400", false, 0},
      {"1e308", true, 1e308L},
      {"1e-400", true, 1e-400L},
  };
  for (const Case& c : cases) {
    const auto v = ParseNumber(c.text);
    EXPECT_EQ(v.has_value(), c.ok) << c.text;
    if (v && c.ok) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace strandly::core
