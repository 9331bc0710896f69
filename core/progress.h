#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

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

// Calls a sink only when the reported value changes. Long loops ask `due(i)` cheaply and
// call `report(i)` only when a boundary was crossed, so the sink is never hit per byte.
//
// `value(i)` must be monotone non-decreasing in i over [0, total]. The next index at which
// the value changes is found by binary search, so a loop needs no division per step.
template <typename ValueFn>
class ProgressTracker {
 public:
  ProgressTracker(const ProgressSink& sink, std::int64_t total, ValueFn value)
      : m_sink(sink), m_total(total), m_value(value) {
    if (m_sink) {
      m_next = nextChange(0);
    } else {
      m_next = INT64_MAX;
    }
  }

  // The first index at or after the current one at which the reported value changes.
  std::int64_t nextBoundary() const { return m_next; }

  // Reports value(i) if it differs from the last value reported.
  void report(std::int64_t i) {
    if (!m_sink)
      return;
    const int v = m_value(i);
    if (v != m_last) {
      m_last = v;
      m_sink(v);
    }
    m_next = nextChange(i);
  }

 private:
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

  const ProgressSink& m_sink;
  std::int64_t m_total;
  ValueFn m_value;
  std::int64_t m_next = 0;
  int m_last = -1;
};

}  // namespace strandly
