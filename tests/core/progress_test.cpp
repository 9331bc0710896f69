#include "core/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace strandly {
namespace {

// A loop as the computations write it: report only at the tracker's boundaries.
template <typename Tracker>
void Walk(Tracker& tracker, std::int64_t total) {
  for (std::int64_t i = 0; i <= total; ++i) {
    if (i >= tracker.nextBoundary())
      tracker.report(i);
  }
}

TEST(ProgressTracker, ReportsEachChangeOnceInOrder) {
  const struct {
    std::int64_t total;
    int span;  // values 0..span
  } cases[] = {{1000, 100}, {7, 100}, {100000, 3}, {1, 1}, {0, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    std::vector<int> seen;
    const std::int64_t total = c.total;
    const int span = c.span;
    auto value = [total, span](std::int64_t i) {
      return total == 0 ? span : static_cast<int>(i * span / total);
    };
    {
      // The sink is a temporary: the tracker keeps its own copy.
      ProgressTracker tracker(ProgressSink([&seen](int v) { seen.push_back(v); }), total, value);
      Walk(tracker, total);
      tracker.report(total);
    }
    // The value at the start is where the bar already stands; each change after it once, and
    // the final report gives the end value when nothing changed on the way.
    std::vector<int> expected;
    for (std::int64_t i = 1; i <= total; ++i) {
      if (value(i) != value(i - 1))
        expected.push_back(value(i));
    }
    if (expected.empty())
      expected.push_back(value(total));
    EXPECT_EQ(seen, expected);
  }
}

TEST(ProgressTracker, RestartKeepsTheLastValue) {
  std::vector<int> seen;
  struct Half {
    int base;
    std::int64_t total;
    int operator()(std::int64_t i) const { return base + static_cast<int>(i * 40 / total); }
  };
  ProgressTracker tracker([&seen](int v) { seen.push_back(v); }, 10, Half{0, 10});
  Walk(tracker, 10);
  tracker.restart(20, Half{40, 20});
  tracker.report(0);  // 40 again: not repeated
  Walk(tracker, 20);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 40), 1);
  EXPECT_EQ(seen.back(), 80);
  for (std::size_t k = 1; k < seen.size(); ++k)
    EXPECT_LT(seen[k - 1], seen[k]);
}

TEST(ProgressTracker, ThrowsCancelledOnceTheFlagIsSet) {
  // With a flag the loop is stopped within kCancelStride steps even where the value stands
  // still and nothing is reported, and even without a sink.
  for (const bool withSink : {true, false}) {
    SCOPED_TRACE(withSink);
    CancelFlag cancel{false};
    int reports = 0;
    const std::int64_t total = 1'000'000;
    ProgressTracker tracker(
        withSink ? ProgressSink([&reports](int) { ++reports; }) : ProgressSink{}, total,
        [](std::int64_t) { return 5; }, &cancel);
    std::int64_t stoppedAt = -1;
    try {
      for (std::int64_t i = 0; i <= total; ++i) {
        if (i == 12345)
          cancel = true;
        if (i >= tracker.nextBoundary())
          tracker.report(i);
      }
    } catch (const Cancelled&) {
      stoppedAt = tracker.nextBoundary();
    }
    ASSERT_GE(stoppedAt, 12345);
    EXPECT_LE(stoppedAt, 12345 + decltype(tracker)::kCancelStride);
    EXPECT_LE(reports, 1);
    EXPECT_THROW(tracker.report(total), Cancelled);
  }
  // No flag: the boundary is only where the value changes.
  ProgressTracker quiet(ProgressSink{}, 100, [](std::int64_t i) { return static_cast<int>(i); });
  EXPECT_EQ(quiet.nextBoundary(), INT64_MAX);
}

}  // namespace
}  // namespace strandly
