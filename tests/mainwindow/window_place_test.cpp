#include "mainwindow/window_place.h"

#include <gtest/gtest.h>

namespace strandly::mainwindow {
namespace {

// Stored places are brought into the available area; sizes are cut to it.
TEST(WindowPlace, ClampedIntoTheAvailableArea) {
  const settings::Rect screen{0, 30, 1280, 870};
  const std::pair<settings::Rect, settings::Rect> cases[] = {
      {{100, 100, 685, 472}, {100, 100, 685, 472}},     // inside: unchanged
      {{99999, -5000, 685, 472}, {595, 30, 685, 472}},  // far away: into the corner
      {{-20, 500, 685, 472}, {0, 428, 685, 472}},       // partly outside
      {{0, 0, 100000, 100000}, {0, 30, 1280, 870}},     // too large: the screen
      {{10, 40, 0, -5}, {10, 40, 1, 1}},                // no size
      {{2147483647, 2147483647, 2147483647, 2147483647}, {0, 30, 1280, 870}},
  };
  for (const auto& [stored, expected] : cases) {
    const settings::Rect r = ClampPlace(stored, screen);
    EXPECT_EQ(r, expected) << stored.left << "," << stored.top << " " << stored.width << "x"
                           << stored.height;
  }
}

}  // namespace
}  // namespace strandly::mainwindow
