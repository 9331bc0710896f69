#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace strandly {

// Receives the position (0..100, sometimes offset by a caller's start value) of the
// main window's progress bar. An empty sink means "report nothing".
using ProgressSink = std::function<void(int)>;

// Set by another thread to ask a long computation to stop at its next check.
using CancelFlag = std::atomic<bool>;

// Thrown by a computation that found its cancel flag set. It derives from nothing, so that a
// `catch (const std::exception&)` does not swallow it; whoever started the job catches it
// and leaves its state as it was before the job.
struct Cancelled {};

inline bool CancelRequested(const CancelFlag* flag) {
  return flag != nullptr && flag->load(std::memory_order_relaxed);
}

inline void ThrowIfCancelled(const CancelFlag* flag) {
  if (CancelRequested(flag))
    throw Cancelled{};
}

// Calls a sink only when the reported value changes, and stops the work once its cancel flag
// is set. Long loops ask `nextBoundary()` cheaply and call `report(i)` only when they reach
// it, so the sink is never hit per byte.
//
// `value(i)` must be monotone non-decreasing in i over [0, total]. The next index at which
// the value changes is found by binary search, so a loop needs no division per step. With a
// cancel flag the boundary also comes every kCancelStride steps, so that a loop reporting
// through the tracker notices a cancel promptly even while the value stands still.
//
// The tracker keeps its own copy of the sink: a caller may hand it a temporary.
template <typename ValueFn>
class ProgressTracker {
 public:
  static constexpr std::int64_t kCancelStride = 4096;

  ProgressTracker(ProgressSink sink, std::int64_t total, ValueFn value,
                  const CancelFlag* cancel = nullptr)
      : m_sink(std::move(sink)), m_cancel(cancel), m_total(total), m_value(std::move(value)) {
    m_next = nextStop(0);
  }

  // The first index at or after the current one at which report() has something to do.
  std::int64_t nextBoundary() const { return m_next; }

  // Reports value(i) if it differs from the last value reported; throws Cancelled once the
  // cancel flag is set.
  void report(std::int64_t i) {
    ThrowIfCancelled(m_cancel);
    if (m_sink) {
      const int v = m_value(i);
      if (v != m_last) {
        m_last = v;
        m_sink(v);
      }
    }
    m_next = nextStop(i);
  }

  // Starts another stretch of work, measured by `value` over [0, total]. The last value
  // reported is remembered: a stretch that starts where the previous one ended does not
  // report that value again.
  void restart(std::int64_t total, ValueFn value) {
    m_total = total;
    m_value = std::move(value);
    m_next = nextStop(0);
  }

 private:
  std::int64_t nextStop(std::int64_t from) const {
    std::int64_t next = m_sink ? nextChange(from) : INT64_MAX;
    if (m_cancel != nullptr)
      next = std::min(next, from + kCancelStride);
    return next;
  }

  std::int64_t nextChange(std::int64_t from) const {
    const int v = m_value(from);
    if (from >= m_total || m_value(m_total) == v)
      return INT64_MAX;
    std::int64_t lo = from, hi = m_total;  // value(lo) == v, value(hi) != v
    while (hi - lo > 1) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (m_value(mid) == v) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    return hi;
  }

  ProgressSink m_sink;
  const CancelFlag* m_cancel;
  std::int64_t m_total;
  ValueFn m_value;
  std::int64_t m_next = 0;
  int m_last = -1;
};

}  // namespace strandly
