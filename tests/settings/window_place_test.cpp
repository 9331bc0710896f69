#include "settings/window_place.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

namespace strandly::settings {

void PrintTo(const Rect& r, std::ostream* os) {
  *os << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

namespace {

// Stored places are brought into the available area; sizes are cut to it.
TEST(WindowPlace, ClampedIntoTheAvailableArea) {
  const Rect screen{0, 30, 1280, 870};
  const std::pair<Rect, Rect> cases[] = {
      {{100, 100, 685, 472}, {100, 100, 685, 472}},     // inside: unchanged
      {{99999, -5000, 685, 472}, {595, 30, 685, 472}},  // far away: into the corner
      {{-20, 500, 685, 472}, {0, 428, 685, 472}},       // partly outside
      {{0, 0, 100000, 100000}, {0, 30, 1280, 870}},     // too large: the screen
      {{10, 40, 0, -5}, {10, 40, 1, 1}},                // no size
      {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {0, 30, 1280, 870}},
  };
  for (const auto& [stored, expected] : cases)
    EXPECT_EQ(ClampPlace(stored, screen), expected) << testing::PrintToString(stored);
}

// Hostile or stale stored places on two screens side by side (the second one smaller):
// each comes out whole on one of them.
TEST(WindowPlace, FittedToTheNearestScreen) {
  const std::vector<Rect> screens{{0, 0, 1920, 1050}, {1920, 0, 1280, 994}};
  struct Case {
    const char* what;
    Rect stored;
    Rect expected;
  };
  const Case cases[] = {
      {"on the first screen", {100, 100, 685, 472}, {100, 100, 685, 472}},
      {"on the second screen", {2000, 50, 685, 472}, {2000, 50, 685, 472}},
      {"across both: the one with its centre", {1800, 50, 685, 472}, {1920, 50, 685, 472}},
      {"huge size", {50, 100, 100000, 100000}, {1920, 0, 1280, 994}},
      {"huge size on the first", {0, 0, 3000, 100000}, {0, 0, 1920, 1050}},
      {"INT_MIN place", {INT_MIN, INT_MIN, 750, 460}, {0, 0, 750, 460}},
      {"INT_MAX place", {INT_MAX, INT_MAX, 750, 460}, {2450, 534, 750, 460}},
      {"INT_MAX everything", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {1920, 0, 1280, 994}},
      {"INT_MIN place, INT_MAX size", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1920, 1050}},
      {"negative size", {300, 200, -750, -460}, {300, 200, 1, 1}},
      {"INT_MIN size", {300, 200, INT_MIN, INT_MIN}, {300, 200, 1, 1}},
      {"a screen on the left that is gone", {-1600, 200, 750, 460}, {0, 200, 750, 460}},
      {"a screen below the second that is gone", {2500, 1500, 750, 460}, {2450, 534, 750, 460}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPlace(c.stored, screens), c.expected) << c.what;
  // No screen to fit to: nothing better to do than the stored place.
  EXPECT_EQ(FitPlace({5, 6, 7, 8}, {}), (Rect{5, 6, 7, 8}));
}

}  // namespace
}  // namespace strandly::settings
