// The store's font style codes, one bit per style as the previous version wrote them:
// a stored Style=1 must come back bold, never italic.
#include "settings/settings.h"

#include <gtest/gtest.h>

namespace strandly::settings {
namespace {

TEST(FontStyleCodes, EachStyleHasItsOwnBit) {
  struct Case {
    int code;
    FontStyles styles;  // bold, italic, underline, strike-out
  } cases[] = {
      {0, {false, false, false, false}}, {1, {true, false, false, false}},
      {2, {false, true, false, false}},  {4, {false, false, true, false}},
      {8, {false, false, false, true}},  {5, {true, false, true, false}},
      {10, {false, true, false, true}},  {15, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntToFontStyles(c.code), c.styles) << c.code;
    EXPECT_EQ(FontStylesToInt(c.styles), c.code) << c.code;
  }
}

}  // namespace
}  // namespace strandly::settings
