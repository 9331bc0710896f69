#pragma once

// The extension of one seed in one direction, without building rows: a run of identical pairs
// is skipped eight bytes at a time and an alternative (a gap in either sequence, or a run of
// mismatches) is found by a byte search bounded by what the drop-off allows. The columns go
// to a sink as runs of operations, or nowhere when only the ends and the score are wanted.

#include <string.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "similarity/byte_runs.h"
#include "similarity/engine.h"

namespace strandly::similarity {

// Column operations, kept as runs: count << 2 | op.
enum Op : std::uint32_t { kAligned = 0, kQueryOnly = 1, kSubjectOnly = 2 };

inline void PushRun(std::vector<std::uint32_t>& runs, Op op, std::uint64_t count) {
  while (count > 0) {
    const std::uint64_t piece = std::min<std::uint64_t>(count, (1u << 30) - 1);
    if (!runs.empty() && (runs.back() & 3u) == op && (runs.back() >> 2) + piece < (1u << 30)) {
      runs.back() += static_cast<std::uint32_t>(piece << 2);
    } else {
      runs.push_back(static_cast<std::uint32_t>(piece << 2) | op);
    }
    count -= piece;
  }
}

// Where an extension puts its columns: kept as runs, or dropped when only the ends and the
// score are wanted.
struct KeepRuns {
  std::vector<std::uint32_t>& runs;
  void operator()(Op op, std::uint64_t count) const { PushRun(runs, op, count); }
};
struct DropRuns {
  void operator()(Op, std::uint64_t) const {}
};

// One direction of one seed's extension, done on 0-based positions. `a`/`b` are the query
// and pass-subject positions of the outermost column so far.
class Extender {
 public:
  Extender(std::string_view q, std::string_view p, const SimilarityParams& params)
      : m_q(q.data()),
        m_p(p.data()),
        m_qLength(static_cast<std::int64_t>(q.size())),
        m_pLength(static_cast<std::int64_t>(p.size())),
        m_reward(params.RewardForMatch),
        m_mismatch(params.PenaltyForMismatch),
        m_gap(params.PenaltyToExtendGap),
        m_dropOff(params.DropOffForExtension) {}

  struct End {
    std::int64_t q = 0, p = 0;  // outermost column
    std::int64_t gain = 0;      // score added in this direction
  };

  // Leftward from the seed's first column (qs, ss). Runs go to `runs` from the seed outward.
  template <typename Runs>
  End left(std::int64_t qs, std::int64_t ss, Runs runs) const {
    std::int64_t budget = m_dropOff;  // score minus threshold
    std::int64_t gain = 0;
    std::array<bool, 3> marked{false, false, false};
    while (qs > 0 && ss > 0) {
      const std::int64_t limit = std::min(qs, ss);
      const auto run = static_cast<std::int64_t>(
          EqualRunBackward(m_q + qs, m_p + ss, static_cast<std::size_t>(limit)));
      if (run > 0) {
        // The score only rises along identical pairs, so the drop-off can stop the run only
        // at its first step, when the extension starts without any margin.
        const std::int64_t steps = budget + m_reward <= 0 ? 1 : run;
        qs -= steps;
        ss -= steps;
        budget += steps * m_reward;
        gain += steps * m_reward;
        runs(kAligned, static_cast<std::uint64_t>(steps));
        if (qs == 0 || ss == 0 || budget <= 0)
          break;
      }
      // (qs - 1, ss - 1) differ.
      const Choice c = choose(true, qs - 1, ss - 1, budget, marked);
      if (c.kind < 0)
        break;
      runs(c.op, static_cast<std::uint64_t>(c.length));
      runs(kAligned, 1);
      qs = c.x;
      ss = c.y;
      budget += c.delta;
      gain += c.delta;
      if (budget <= 0)
        break;
    }
    return End{qs, ss, gain};
  }

  // Rightward from the seed's last column (qe, se).
  template <typename Runs>
  End right(std::int64_t qe, std::int64_t se, Runs runs) const {
    std::int64_t budget = m_dropOff;
    std::int64_t gain = 0;
    while (qe + 1 < m_qLength && se + 1 < m_pLength) {
      const std::int64_t limit = std::min(m_qLength - 1 - qe, m_pLength - 1 - se);
      const auto run = static_cast<std::int64_t>(
          EqualRunForward(m_q + qe + 1, m_p + se + 1, static_cast<std::size_t>(limit)));
      if (run > 0) {
        const std::int64_t steps = budget + m_reward <= 0 ? 1 : run;
        qe += steps;
        se += steps;
        budget += steps * m_reward;
        gain += steps * m_reward;
        runs(kAligned, static_cast<std::uint64_t>(steps));
        if (qe + 1 == m_qLength || se + 1 == m_pLength || budget <= 0)
          break;
      }
      std::array<bool, 3> marked{false, false, false};
      const Choice c = choose(false, qe + 1, se + 1, budget, marked);
      if (c.kind < 0)
        break;
      runs(c.op, static_cast<std::uint64_t>(c.length));
      runs(kAligned, 1);
      qe = c.x;
      se = c.y;
      budget += c.delta;
      gain += c.delta;
      if (budget <= 0)
        break;
    }
    return End{qe, se, gain};
  }

 private:
  struct Choice {
    int kind = -1;
    Op op = kAligned;
    std::int64_t length = 0;  // gap or mismatch columns before the identical pair
    std::int64_t delta = 0;
    std::int64_t x = 0, y = 0;
  };

  // Below this many positions a plain loop beats a library search call.
  static constexpr std::int64_t kShortSearch = 16;

  // How many loop rounds an alternative gets: round j runs while budget + j * penalty > 0.
  static std::int64_t Rounds(std::int64_t budget, std::int64_t penalty, std::int64_t cap) {
    if (budget <= 0)
      return 0;
    if (penalty >= 0)
      return cap;
    return std::min(cap, (budget - 1) / -penalty + 1);
  }

  // Distance k in [1, n] to the nearest c before `at` (at[-k] == c), or 0.
  static std::int64_t NearestBefore(const char* at, char c, std::int64_t n) {
    if (n <= kShortSearch) {
      for (std::int64_t k = 1; k <= n; ++k) {
        if (at[-k] == c)
          return k;
      }
      return 0;
    }
    const void* hit = memrchr(at - n, c, static_cast<std::size_t>(n));
    return hit ? at - static_cast<const char*>(hit) : 0;
  }

  // Distance k in [1, n] to the nearest c after `at` (at[k] == c), or 0.
  static std::int64_t NearestAfter(const char* at, char c, std::int64_t n) {
    if (n <= kShortSearch) {
      for (std::int64_t k = 1; k <= n; ++k) {
        if (at[k] == c)
          return k;
      }
      return 0;
    }
    const void* hit = std::memchr(at + 1, c, static_cast<std::size_t>(n));
    return hit ? static_cast<const char*>(hit) - at : 0;
  }

  // Distance k >= 1 to the identical pair that ends an alternative, or 0 when it fails.
  std::int64_t gapInSubject(bool left, std::int64_t a, std::int64_t b, std::int64_t budget) const {
    if (left)
      return NearestBefore(m_q + a, m_p[b], Rounds(budget, m_gap, a));
    return NearestAfter(m_q + a, m_p[b], Rounds(budget, m_gap, m_qLength - 1 - a));
  }

  std::int64_t gapInQuery(bool left, std::int64_t a, std::int64_t b, std::int64_t budget) const {
    if (left)
      return NearestBefore(m_p + b, m_q[a], Rounds(budget, m_gap, b));
    return NearestAfter(m_p + b, m_q[a], Rounds(budget, m_gap, m_pLength - 1 - b));
  }

  std::int64_t mismatchRun(bool left, std::int64_t a, std::int64_t b, std::int64_t budget) const {
    if (left) {
      const std::int64_t n = Rounds(budget, m_mismatch, std::min(a, b));
      const auto j = static_cast<std::int64_t>(
          FirstEqualBackward(m_q + a, m_p + b, static_cast<std::size_t>(n)));
      return j < n ? j + 1 : 0;
    }
    const std::int64_t n =
        Rounds(budget, m_mismatch, std::min(m_qLength - 1 - a, m_pLength - 1 - b));
    const auto j = static_cast<std::int64_t>(
        FirstEqualForward(m_q + a + 1, m_p + b + 1, static_cast<std::size_t>(n)));
    return j < n ? j + 1 : 0;
  }

  Choice choose(bool left, std::int64_t a, std::int64_t b, std::int64_t budget,
                std::array<bool, 3>& marked) const {
    Choice best;
    const std::int64_t dir = left ? -1 : 1;
    for (int kind = 0; kind < 3; ++kind) {
      if (marked[kind])
        continue;  // a marked alternative is never chosen again in this direction
      std::int64_t k = 0;
      if (kind == 0) {
        k = gapInSubject(left, a, b, budget);
      } else if (kind == 1) {
        k = gapInQuery(left, a, b, budget);
      } else {
        k = mismatchRun(left, a, b, budget);
      }
      if (k == 0) {
        marked[kind] = true;
        continue;
      }
      const std::int64_t delta = k * (kind == 2 ? m_mismatch : m_gap) + m_reward;
      if (best.kind < 0 || delta > best.delta) {
        best.kind = kind;
        best.delta = delta;
        best.length = k;
        best.op = kind == 0 ? kQueryOnly : kind == 1 ? kSubjectOnly : kAligned;
        best.x = kind == 1 ? a : a + dir * k;
        best.y = kind == 0 ? b : b + dir * k;
      }
    }
    return best;
  }

  const char* m_q;
  const char* m_p;
  std::int64_t m_qLength;
  std::int64_t m_pLength;
  std::int64_t m_reward;
  std::int64_t m_mismatch;
  std::int64_t m_gap;
  std::int64_t m_dropOff;
};

}  // namespace strandly::similarity
