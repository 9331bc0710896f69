#include "similarity/engine.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <queue>
#include <set>
#include <stdexcept>
#include <tuple>

#include "core/alphabet.h"
#include "similarity/dust.h"

namespace strandly::similarity {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

std::int32_t CheckedScore(std::int64_t score) {
  if (score > kInt32Max || score < kInt32Min)
    throw std::overflow_error("similarity search: an alignment score does not fit in 32 bits");
  return static_cast<std::int32_t>(score);
}

void CheckLengths(std::string_view query, std::string_view subject) {
  if (query.size() > static_cast<std::size_t>(kInt32Max) ||
      subject.size() > static_cast<std::size_t>(kInt32Max)) {
    throw std::length_error("similarity search: the sequence is too long for 32-bit positions");
  }
}

// Forwards a progress value only when it differs from the last one forwarded, across
// passes and attempts alike (a pass ends at the value the next one starts with).
class ChangedOnly {
 public:
  explicit ChangedOnly(const ProgressSink& sink) : m_sink(sink) {}
  void operator()(int value) {
    if (m_sink && value != m_last) {
      m_last = value;
      m_sink(value);
    }
  }
  bool active() const { return static_cast<bool>(m_sink); }

 private:
  const ProgressSink& m_sink;
  int m_last = -1;
};

// The word-size fallback around one attempt: lower the word size while nothing is found.
template <typename Attempt>
SimilaritySearchOutput RunWithFallback(std::string_view query, std::string_view subject,
                                       const SimilarityParams& params, const WordSizeSink& wordSize,
                                       Attempt attempt) {
  SimilaritySearchOutput out;
  out.Query = AdjustQueryCase(query, subject);
  std::int32_t w = params.WordSize;
  while (true) {
    out.Alignments = attempt(out.Query, w);
    if (!out.Alignments.empty() || w < 2)
      break;
    --w;
    if (wordSize)
      wordSize(w);
  }
  out.WordSize = w;
  return out;
}

// ---------------------------------------------------------------------------------------
// The literal engine: one forward text search of the whole pass subject per query word, and
// each seed extended one column at a time, its rows built as it goes.

class LiteralPass {
 public:
  LiteralPass(std::string_view query, std::string_view passSubject, std::int32_t subjectLength,
              const SimilarityParams& params, std::string_view strand)
      : m_q(query), m_p(passSubject), m_length(subjectLength), m_params(params), m_strand(strand) {}

  void scan(std::int32_t w, int progressBase, ChangedOnly& progress,
            std::vector<SimilarityResult>& recorded) {
    if (w <= 0)
      return;  // an empty word occurs nowhere
    m_starts = SeedStarts(m_q, w, m_params.Dust);
    const std::int64_t n = static_cast<std::int64_t>(m_q.size()) - w + 1;
    for (std::int64_t i = 1; i <= n; ++i) {
      progress(static_cast<int>(progressBase + i * 40 / n));
      if (!m_starts[static_cast<std::size_t>(i - 1)])
        continue;
      const std::string_view word = m_q.substr(static_cast<std::size_t>(i - 1), w);
      std::size_t found = m_p.find(word, 0);
      while (found != std::string_view::npos) {
        recorded.push_back(
            extend(static_cast<std::int32_t>(i), static_cast<std::int32_t>(found + 1), w));
        found = m_p.find(word, found + 1);
      }
    }
  }

 private:
  // One extension in progress; positions are 1-based as in the description of the search.
  struct Alignment {
    std::string queryRow, subjectRow, matchRow;
    std::int64_t score = 0;
    std::int32_t qs = 0, qe = 0, ss = 0, se = 0;
  };

  // An alternative's columns, in the order they appear in the alignment.
  struct Alternative {
    bool succeeded = false;
    std::int64_t score = 0;
    std::string queryRow, subjectRow, matchRow;
    std::int32_t x = 0, y = 0;
  };

  enum Kind { kGapInSubject = 0, kGapInQuery = 1, kMismatchRun = 2 };

  char Q(std::int32_t x) const { return m_q[static_cast<std::size_t>(x - 1)]; }
  char P(std::int32_t y) const { return m_p[static_cast<std::size_t>(y - 1)]; }
  std::int32_t queryLength() const { return static_cast<std::int32_t>(m_q.size()); }
  std::int32_t passLength() const { return static_cast<std::int32_t>(m_p.size()); }

  static void put(Alternative& alt, bool front, char q, char s, char m) {
    if (front) {
      alt.queryRow.insert(alt.queryRow.begin(), q);
      alt.subjectRow.insert(alt.subjectRow.begin(), s);
      alt.matchRow.insert(alt.matchRow.begin(), m);
    } else {
      alt.queryRow.push_back(q);
      alt.subjectRow.push_back(s);
      alt.matchRow.push_back(m);
    }
  }

  // One way of bridging the differing pair (a, b), leftward (front) or rightward.
  Alternative alternative(Kind kind, bool left, std::int32_t a, std::int32_t b, std::int64_t score,
                          std::int64_t threshold) const {
    Alternative alt;
    std::int32_t x = a, y = b;
    std::int64_t s = score;
    const std::int64_t gap = m_params.PenaltyToExtendGap;
    const std::int64_t mismatch = m_params.PenaltyForMismatch;
    const std::int32_t step = left ? -1 : 1;
    const std::int32_t xEnd = left ? 1 : queryLength();
    const std::int32_t yEnd = left ? 1 : passLength();
    while (Q(x) != P(y) && s > threshold) {
      if (kind == kGapInSubject) {
        s += gap;
        put(alt, left, Q(x), kGapMark, ' ');
        if (x == xEnd)
          break;
        x += step;
      } else if (kind == kGapInQuery) {
        s += gap;
        put(alt, left, kGapMark, P(y), ' ');
        if (y == yEnd)
          break;
        y += step;
      } else {
        s += mismatch;
        put(alt, left, Q(x), P(y), ' ');
        if (x == xEnd || y == yEnd)
          break;
        x += step;
        y += step;
      }
    }
    if (Q(x) == P(y)) {
      s += m_params.RewardForMatch;
      put(alt, left, Q(x), P(y), kMatchMark);
      alt.succeeded = true;
      alt.score = s;
      alt.x = x;
      alt.y = y;
    }
    return alt;
  }

  // Tries the three alternatives at (a, b) and returns the chosen one's index, or -1.
  // Alternatives marked in `marks` are computed but never chosen; failures get marked.
  int choose(bool left, std::int32_t a, std::int32_t b, std::int64_t score, std::int64_t threshold,
             std::array<bool, 3>& marks, std::array<Alternative, 3>& alts) const {
    int best = -1;
    for (int k = 0; k < 3; ++k) {
      alts[k] = alternative(static_cast<Kind>(k), left, a, b, score, threshold);
      if (!alts[k].succeeded)
        marks[k] = true;
    }
    for (int k = 0; k < 3; ++k) {
      if (alts[k].succeeded && !marks[k] && (best < 0 || alts[k].score > alts[best].score))
        best = k;
    }
    return best;
  }

  void extendLeft(Alignment& al) const {
    const std::int64_t threshold = al.score - m_params.DropOffForExtension;
    std::array<bool, 3> marks{false, false, false};
    std::array<Alternative, 3> alts;
    while (true) {
      if (al.qs == 1 || al.ss == 1)
        break;
      if (Q(al.qs - 1) == P(al.ss - 1)) {
        --al.qs;
        --al.ss;
        al.score += m_params.RewardForMatch;
        al.queryRow.insert(al.queryRow.begin(), Q(al.qs));
        al.subjectRow.insert(al.subjectRow.begin(), P(al.ss));
        al.matchRow.insert(al.matchRow.begin(), kMatchMark);
      } else {
        const int k = choose(true, al.qs - 1, al.ss - 1, al.score, threshold, marks, alts);
        if (k < 0)
          break;
        al.score = alts[k].score;
        al.queryRow.insert(0, alts[k].queryRow);
        al.subjectRow.insert(0, alts[k].subjectRow);
        al.matchRow.insert(0, alts[k].matchRow);
        al.qs = alts[k].x;
        al.ss = alts[k].y;
      }
      if (al.qs == 1 || al.ss == 1 || al.score <= threshold)
        break;
    }
  }

  void extendRight(Alignment& al) const {
    const std::int64_t threshold = al.score - m_params.DropOffForExtension;
    std::array<Alternative, 3> alts;
    while (true) {
      if (al.qe == queryLength() || al.se == passLength())
        break;
      if (Q(al.qe + 1) == P(al.se + 1)) {
        ++al.qe;
        ++al.se;
        al.score += m_params.RewardForMatch;
        al.queryRow.push_back(Q(al.qe));
        al.subjectRow.push_back(P(al.se));
        al.matchRow.push_back(kMatchMark);
      } else {
        std::array<bool, 3> marks{false, false, false};
        const int k = choose(false, al.qe + 1, al.se + 1, al.score, threshold, marks, alts);
        if (k < 0)
          break;
        al.score = alts[k].score;
        al.queryRow += alts[k].queryRow;
        al.subjectRow += alts[k].subjectRow;
        al.matchRow += alts[k].matchRow;
        al.qe = alts[k].x;
        al.se = alts[k].y;
      }
      if (al.qe == queryLength() || al.se == passLength() || al.score <= threshold)
        break;
    }
  }

  SimilarityResult extend(std::int32_t i, std::int32_t p, std::int32_t w) const {
    Alignment al;
    al.qs = i;
    al.qe = i + w - 1;
    al.ss = p;
    al.se = p + w - 1;
    al.queryRow = std::string(m_q.substr(static_cast<std::size_t>(i - 1), w));
    al.subjectRow = al.queryRow;
    al.matchRow = std::string(static_cast<std::size_t>(w), kMatchMark);
    al.score = static_cast<std::int64_t>(w) * m_params.RewardForMatch;
    extendLeft(al);
    extendRight(al);

    SimilarityResult r;
    r.QueryRow = std::move(al.queryRow);
    r.SubjectRow = std::move(al.subjectRow);
    r.MatchRow = std::move(al.matchRow);
    r.Strand = std::string(m_strand);
    r.Score = CheckedScore(al.score);
    r.QueryStart = al.qs;
    r.QueryEnd = al.qe;
    const bool minus = m_strand == kPlusMinus;
    r.SubjectStart = minus ? m_length - al.ss + 1 : al.ss;
    r.SubjectEnd = minus ? m_length - al.se + 1 : al.se;
    return r;
  }

  std::string_view m_q;
  std::string_view m_p;
  std::int32_t m_length;
  const SimilarityParams& m_params;
  std::string_view m_strand;
  std::vector<bool> m_starts;
};

// ---------------------------------------------------------------------------------------
// The indexed engine: the query's words in a hash table, each strand scanned once. The same
// extensions, computed without building rows: a run of identical pairs is skipped eight
// bytes at a time and an alternative is found by a byte search bounded by what the drop-off
// allows. The scan keeps only each alignment's ends and score; the ones that survive
// duplicate removal are extended again from their seed when they are handed over, this time
// keeping their columns as runs of operations, from which the rows are made.

// Bytes that are zero in v get their high bit set; no other byte does.
inline std::uint64_t ZeroBytes(std::uint64_t v) {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

inline std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Number of equal pairs a[j] == b[j] from j = 0 on, at most n.
std::size_t EqualRunForward(const char* a, const char* b, std::size_t n) {
  std::size_t j = 0;
  if constexpr (kLittleEndian) {
    for (; j + 8 <= n; j += 8) {
      const std::uint64_t x = Load8(a + j) ^ Load8(b + j);
      if (x != 0)
        return j + static_cast<std::size_t>(std::countr_zero(x) / 8);
    }
  }
  while (j < n && a[j] == b[j])
    ++j;
  return j;
}

// Number of equal pairs a[-1] == b[-1], a[-2] == b[-2], ..., at most n.
std::size_t EqualRunBackward(const char* aEnd, const char* bEnd, std::size_t n) {
  std::size_t j = 0;
  if constexpr (kLittleEndian) {
    for (; j + 8 <= n; j += 8) {
      const std::uint64_t x = Load8(aEnd - j - 8) ^ Load8(bEnd - j - 8);
      if (x != 0)
        return j + static_cast<std::size_t>(std::countl_zero(x) / 8);
    }
  }
  while (j < n &&
         aEnd[-1 - static_cast<std::ptrdiff_t>(j)] == bEnd[-1 - static_cast<std::ptrdiff_t>(j)])
    ++j;
  return j;
}

// First j in [0, n) with a[j] == b[j], or n.
std::size_t FirstEqualForward(const char* a, const char* b, std::size_t n) {
  std::size_t j = 0;
  if constexpr (kLittleEndian) {
    for (; j + 8 <= n; j += 8) {
      const std::uint64_t z = ZeroBytes(Load8(a + j) ^ Load8(b + j));
      if (z != 0)
        return j + static_cast<std::size_t>(std::countr_zero(z) / 8);
    }
  }
  while (j < n && a[j] != b[j])
    ++j;
  return j;
}

// First j in [0, n) with aEnd[-1 - j] == bEnd[-1 - j], or n.
std::size_t FirstEqualBackward(const char* aEnd, const char* bEnd, std::size_t n) {
  std::size_t j = 0;
  if constexpr (kLittleEndian) {
    for (; j + 8 <= n; j += 8) {
      const std::uint64_t z = ZeroBytes(Load8(aEnd - j - 8) ^ Load8(bEnd - j - 8));
      if (z != 0)
        return j + static_cast<std::size_t>(std::countl_zero(z) / 8);
    }
  }
  while (j < n &&
         aEnd[-1 - static_cast<std::ptrdiff_t>(j)] != bEnd[-1 - static_cast<std::ptrdiff_t>(j)])
    ++j;
  return j;
}

// Column operations, kept as runs: count << 2 | op.
enum Op : std::uint32_t { kAligned = 0, kQueryOnly = 1, kSubjectOnly = 2 };

void PushRun(std::vector<std::uint32_t>& runs, Op op, std::uint64_t count) {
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

// The query's words of one size, for looking up every word of a subject by a rolling hash.
class WordIndex {
 public:
  WordIndex(std::string_view q, std::int32_t w, const std::vector<bool>& starts) : m_q(q), m_w(w) {
    const std::int64_t n = static_cast<std::int64_t>(q.size()) - w + 1;
    if (w <= 0 || n <= 0 || std::find(starts.begin(), starts.end(), true) == starts.end())
      return;
    m_power = 1;
    for (std::int32_t k = 0; k < w; ++k)
      m_power *= kBase;
    std::size_t capacity = 16;
    while (capacity < static_cast<std::size_t>(n) * 2)
      capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_slotMask = capacity - 1;
    std::size_t filterBits = std::size_t{1} << 16;
    while (filterBits < static_cast<std::size_t>(n) * 16 && filterBits < (std::size_t{1} << 26))
      filterBits *= 2;
    m_filter.assign(filterBits / 64, 0);
    m_filterMask = filterBits - 1;
    m_nextPosition.assign(static_cast<std::size_t>(n), -1);

    std::uint64_t h = 0;
    for (std::int32_t k = 0; k < w; ++k)
      h = h * kBase + static_cast<unsigned char>(q[static_cast<std::size_t>(k)]);
    for (std::int64_t i = 0; i < n; ++i) {
      if (i > 0) {
        h = h * kBase + static_cast<unsigned char>(q[static_cast<std::size_t>(i + w - 1)]) -
            m_power * static_cast<unsigned char>(q[static_cast<std::size_t>(i - 1)]);
      }
      if (starts[static_cast<std::size_t>(i)])
        insert(h, static_cast<std::int32_t>(i));
    }
  }

  bool empty() const { return m_slots.empty(); }
  std::int32_t wordSize() const { return m_w; }

  // Calls seed(i, p) for every query position i whose word occurs at p in `text`, in
  // ascending p and, for one p, ascending i. `atPosition(p)` is called before each p that a
  // caller asked for through `nextStop` (progress reporting), with the next stop returned.
  template <typename Seed, typename Stop>
  void scan(std::string_view text, Seed seed, std::int64_t nextStop, Stop atPosition) const {
    const std::int64_t last = static_cast<std::int64_t>(text.size()) - m_w;
    if (empty() || last < 0)
      return;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    std::uint64_t h = 0;
    for (std::int32_t k = 0; k < m_w; ++k)
      h = h * kBase + t[k];
    for (std::int64_t p = 0; p <= last; ++p) {
      if (p > 0)
        h = h * kBase + t[p + m_w - 1] - m_power * t[p - 1];
      if (p >= nextStop)
        nextStop = atPosition(p);
      const std::uint64_t mixed = Mix(h);
      const std::uint64_t bit = mixed & m_filterMask;
      if ((m_filter[bit >> 6] >> (bit & 63) & 1) == 0)
        continue;
      for (std::size_t s = (mixed >> 32) & m_slotMask;; s = (s + 1) & m_slotMask) {
        const Slot& slot = m_slots[s];
        if (slot.firstWord < 0)
          break;
        if (slot.hash != h)
          continue;
        for (std::int32_t word = slot.firstWord; word >= 0; word = m_words[word].nextSameHash) {
          const Word& wd = m_words[word];
          if (std::memcmp(text.data() + p, m_q.data() + wd.first, static_cast<std::size_t>(m_w)) !=
              0) {
            continue;
          }
          for (std::int32_t i = wd.first; i >= 0; i = m_nextPosition[i])
            seed(i, p);
          break;
        }
        break;
      }
    }
  }

 private:
  static constexpr std::uint64_t kBase = 0x100000001b3ULL * 2 + 1;

  static std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 32;
    return h;
  }

  struct Slot {
    std::uint64_t hash = 0;
    std::int32_t firstWord = -1;
  };
  struct Word {
    std::int32_t first;         // first query position holding the word
    std::int32_t last;          // last one so far
    std::int32_t nextSameHash;  // another word with the same hash, or -1
  };

  void insert(std::uint64_t h, std::int32_t i) {
    const std::uint64_t mixed = Mix(h);
    const std::uint64_t bit = mixed & m_filterMask;
    m_filter[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    std::size_t s = (mixed >> 32) & m_slotMask;
    while (m_slots[s].firstWord >= 0 && m_slots[s].hash != h)
      s = (s + 1) & m_slotMask;
    Slot& slot = m_slots[s];
    const char* word = m_q.data() + i;
    if (slot.firstWord >= 0) {
      for (std::int32_t k = slot.firstWord; k >= 0; k = m_words[k].nextSameHash) {
        Word& wd = m_words[k];
        if (std::memcmp(m_q.data() + wd.first, word, static_cast<std::size_t>(m_w)) == 0) {
          m_nextPosition[wd.last] = i;
          wd.last = i;
          return;
        }
      }
    }
    m_words.push_back(Word{i, i, slot.firstWord});
    slot.hash = h;
    slot.firstWord = static_cast<std::int32_t>(m_words.size() - 1);
  }

  std::string_view m_q;
  std::int32_t m_w;
  std::uint64_t m_power = 1;
  std::vector<Slot> m_slots;
  std::size_t m_slotMask = 0;
  std::vector<std::uint64_t> m_filter;
  std::uint64_t m_filterMask = 0;
  std::vector<Word> m_words;
  std::vector<std::int32_t> m_nextPosition;
};

// The four positions that make two alignments duplicates of each other.
struct Key {
  std::int32_t qs, qe, ss, se;
  bool operator==(const Key&) const = default;
};

std::uint64_t HashKey(const Key& k) {
  std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.ss)) << 32 |
                     static_cast<std::uint32_t>(k.se)) *
                    0x9e3779b97f4a7c15ULL;
  h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.qs)) << 32 |
        static_cast<std::uint32_t>(k.qe)) *
       0xc2b2ae3d27d4eb4fULL;
  return h ^ (h >> 31);
}

// What the final order needs of an alignment. Its rows are not kept: they are made again
// from its seed when the alignment is handed over, so a search with millions of
// alignments holds 16 bytes for each.
struct Record {
  std::int32_t score;
  std::int32_t subjectStart;
  std::uint64_t order;  // minus pass << 63 | query position << 31 | pass-subject position
};
static_assert(sizeof(Record) == 16);

constexpr std::uint64_t kMinusBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kPositionMask = (std::uint64_t{1} << 31) - 1;

std::uint64_t SeedOrder(bool minus, std::int64_t i, std::int64_t p) {
  return (minus ? kMinusBit : 0) | static_cast<std::uint64_t>(i) << 31 |
         static_cast<std::uint64_t>(p);
}

// Highest score first, then lower SubjectStart, then the order the seeds were met in: what
// a stable sort by SubjectStart followed by a stable sort by score gives.
bool Before(const Record& a, const Record& b) {
  if (a.score != b.score)
    return a.score > b.score;
  if (a.subjectStart != b.subjectStart)
    return a.subjectStart < b.subjectStart;
  return a.order < b.order;
}

// Sorts the records in runs of bounded size; full runs go to a temporary file and are merged
// when read. Without a temporary file everything stays in memory.
class RecordSorter {
 public:
  explicit RecordSorter(std::size_t runLimit) : m_runLimit(std::max<std::size_t>(runLimit, 1)) {}
  ~RecordSorter() {
    if (m_file != nullptr)
      std::fclose(m_file);
  }
  RecordSorter(const RecordSorter&) = delete;
  RecordSorter& operator=(const RecordSorter&) = delete;

  void add(const Record& r) {
    m_buffer.push_back(r);
    ++m_total;
    if (m_buffer.size() >= m_runLimit)
      spill();
  }

  // After the last add: the records still in memory form the last run.
  void finish() { std::sort(m_buffer.begin(), m_buffer.end(), Before); }

  std::int64_t size() const { return m_total; }

  template <typename Visit>
  void forEach(Visit visit) const {
    if (m_runs.empty()) {
      for (const Record& r : m_buffer)
        visit(r);
      return;
    }
    // k-way merge of the runs on file and the one in memory.
    struct Source {
      std::vector<Record> chunk;  // read from the file
      const Record* items = nullptr;
      std::size_t count = 0;
      std::size_t next = 0;
      std::uint64_t fileOffset = 0;  // in records
      std::uint64_t left = 0;        // records not yet read from the file
    };
    std::vector<Source> sources(m_runs.size() + 1);
    for (std::size_t k = 0; k < m_runs.size(); ++k) {
      sources[k].fileOffset = m_runs[k].offset;
      sources[k].left = m_runs[k].count;
      refill(sources[k]);
    }
    sources.back().items = m_buffer.data();  // the last run, still in memory
    sources.back().count = m_buffer.size();
    auto worse = [&sources](std::size_t a, std::size_t b) {
      return Before(sources[b].items[sources[b].next], sources[a].items[sources[a].next]);
    };
    std::vector<std::size_t> heap;
    for (std::size_t k = 0; k < sources.size(); ++k) {
      if (sources[k].count > 0)
        heap.push_back(k);
    }
    std::make_heap(heap.begin(), heap.end(), worse);
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), worse);
      Source& s = sources[heap.back()];
      visit(s.items[s.next]);
      if (++s.next == s.count)
        refill(s);
      if (s.next < s.count) {
        std::push_heap(heap.begin(), heap.end(), worse);
      } else {
        heap.pop_back();
      }
    }
  }

 private:
  static constexpr std::size_t kChunkRecords = 4096;

  struct Run {
    std::uint64_t offset;  // in records
    std::uint64_t count;
  };

  template <typename Source>
  void refill(Source& s) const {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(s.left, kChunkRecords));
    if (n == 0)
      return;  // exhausted (or the run in memory): `next` stays at `count`
    s.chunk.resize(n);
    s.items = s.chunk.data();
    s.count = n;
    s.next = 0;
    const std::size_t bytes = n * sizeof(Record);
    std::size_t done = 0;
    while (done < bytes) {
      const ssize_t got =
          ::pread(fileno(m_file), reinterpret_cast<char*>(s.chunk.data()) + done, bytes - done,
                  static_cast<off_t>(s.fileOffset * sizeof(Record) + done));
      if (got <= 0)
        throw std::runtime_error("similarity search: cannot read back a temporary file");
      done += static_cast<std::size_t>(got);
    }
    s.fileOffset += n;
    s.left -= n;
  }

  void spill() {
    if (m_file == nullptr)
      m_file = std::tmpfile();
    std::sort(m_buffer.begin(), m_buffer.end(), Before);
    if (m_file == nullptr ||
        std::fwrite(m_buffer.data(), sizeof(Record), m_buffer.size(), m_file) != m_buffer.size() ||
        std::fflush(m_file) != 0) {
      // No room on disk: carry on in memory. A run written only in part is never read.
      m_runLimit = std::numeric_limits<std::size_t>::max();
      return;
    }
    m_runs.push_back(Run{m_fileRecords, m_buffer.size()});
    m_fileRecords += m_buffer.size();
    m_buffer.clear();
  }

  std::vector<Record> m_buffer;
  std::vector<Run> m_runs;
  std::FILE* m_file = nullptr;
  std::uint64_t m_fileRecords = 0;
  std::size_t m_runLimit;
  std::int64_t m_total = 0;
};

// The alignments of the current pass whose duplicates may still be met. A seed lies inside
// its alignment, so once the scan has passed an alignment's last subject position no seed
// can give it again: it leaves the set for the sorter with its first-met seed.
class ActiveSet {
 public:
  struct Entry {
    Key key;
    std::uint64_t order;
    std::int32_t score;
    bool used;
  };

  ActiveSet() : m_slots(64, Entry{{}, 0, 0, false}), m_mask(63) {}

  Entry* find(const Key& k) {
    for (std::size_t s = HashKey(k) & m_mask;; s = (s + 1) & m_mask) {
      Entry& e = m_slots[s];
      if (!e.used)
        return nullptr;
      if (e.key == k)
        return &e;
    }
  }

  void insert(const Key& k, std::uint64_t order, std::int32_t score, std::int64_t lastColumn) {
    if ((m_count + 1) * 2 > m_slots.size())
      grow();
    place(Entry{k, order, score, true});
    ++m_count;
    m_pending.push(Pending{lastColumn, k});
  }

  // Hands every alignment that ends before pass-subject position p to `done`.
  template <typename Done>
  void retireBefore(std::int64_t p, Done done) {
    while (!m_pending.empty() && m_pending.top().lastColumn < p) {
      const Key k = m_pending.top().key;
      m_pending.pop();
      erase(k, done);
    }
  }

 private:
  struct Pending {
    std::int64_t lastColumn;
    Key key;
    bool operator>(const Pending& o) const { return lastColumn > o.lastColumn; }
  };

  void place(const Entry& e) {
    std::size_t s = HashKey(e.key) & m_mask;
    while (m_slots[s].used)
      s = (s + 1) & m_mask;
    m_slots[s] = e;
  }

  void grow() {
    std::vector<Entry> old(m_slots.size() * 2, Entry{{}, 0, 0, false});
    old.swap(m_slots);
    m_mask = m_slots.size() - 1;
    for (const Entry& e : old) {
      if (e.used)
        place(e);
    }
  }

  // Removes the entry of k, shifting later entries of its probe chain back.
  template <typename Done>
  void erase(const Key& k, Done done) {
    std::size_t s = HashKey(k) & m_mask;
    while (!(m_slots[s].used && m_slots[s].key == k))
      s = (s + 1) & m_mask;
    done(m_slots[s]);
    m_slots[s].used = false;
    --m_count;
    for (std::size_t j = (s + 1) & m_mask; m_slots[j].used; j = (j + 1) & m_mask) {
      const std::size_t home = HashKey(m_slots[j].key) & m_mask;
      const bool stays = s <= j ? (s < home && home <= j) : (s < home || home <= j);
      if (!stays) {
        m_slots[s] = m_slots[j];
        m_slots[j].used = false;
        s = j;
      }
    }
  }

  std::vector<Entry> m_slots;
  std::size_t m_mask;
  std::size_t m_count = 0;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> m_pending;
};

// One attempt with one word size: both passes, the surviving alignments sorted.
class IndexedAttempt {
 public:
  IndexedAttempt(std::string_view query, std::string_view subject, std::string_view reverse,
                 const SimilarityParams& params, std::int32_t w, std::size_t recordsInMemory)
      : m_q(query),
        m_subject(subject),
        m_reverse(reverse),
        m_params(params),
        m_w(w),
        m_plus(query, subject, params),
        m_minus(query, reverse, params),
        m_sorter(recordsInMemory) {}

  void run(ChangedOnly& progress) {
    if (m_w > 0 && static_cast<std::int64_t>(m_q.size()) >= m_w) {
      const WordIndex index(m_q, m_w, SeedStarts(m_q, m_w, m_params.Dust));
      pass(index, false, progress);
      pass(index, true, progress);
    }
    m_sorter.finish();
  }

  std::int64_t size() const { return m_sorter.size(); }

  void forEach(const std::function<void(SimilarityResult&&)>& visit) const {
    std::vector<std::uint32_t> left, right;
    m_sorter.forEach([&](const Record& r) { visit(render(r, left, right)); });
  }

 private:
  void pass(const WordIndex& index, bool minus, ChangedOnly& progress) {
    const std::string_view text = minus ? m_reverse : m_subject;
    const Extender& extender = minus ? m_minus : m_plus;
    const std::int64_t length = static_cast<std::int64_t>(text.size());
    const int base = minus ? 40 : 0;
    const std::int64_t positions = length - m_w + 1;  // > 0 when the scan runs
    // The tracker keeps a reference to its sink, so the sink must outlive it.
    const ProgressSink sink =
        progress.active() ? ProgressSink([&progress](int v) { progress(v); }) : ProgressSink{};
    auto value = [base, positions](std::int64_t done) {
      return static_cast<int>(base + done * 40 / positions);
    };
    ProgressTracker tracker(sink, positions, value);
    auto atPosition = [&tracker](std::int64_t p) {
      tracker.report(p);
      return tracker.nextBoundary();
    };
    ActiveSet active;
    auto retire = [this](const ActiveSet::Entry& e) {
      m_sorter.add(Record{e.score, e.key.ss, e.order});
    };
    auto seed = [&](std::int32_t i, std::int64_t p) {
      if (++m_made > m_params.MaxAlignments)
        throw TooManyAlignments();
      active.retireBefore(p, retire);
      // The scan needs no columns: the rows are made again for the alignments that stay.
      const Extender::End l = extender.left(i, p, DropRuns{});
      const Extender::End r = extender.right(i + m_w - 1, p + m_w - 1, DropRuns{});
      const std::int32_t score =
          CheckedScore(static_cast<std::int64_t>(m_w) * m_params.RewardForMatch + l.gain + r.gain);
      const Key key{static_cast<std::int32_t>(l.q + 1), static_cast<std::int32_t>(r.q + 1),
                    static_cast<std::int32_t>(minus ? length - l.p : l.p + 1),
                    static_cast<std::int32_t>(minus ? length - r.p : r.p + 1)};
      const std::uint64_t order = SeedOrder(minus, i, p);
      if (ActiveSet::Entry* e = active.find(key)) {
        if (order < e->order) {
          e->order = order;
          e->score = score;
        }
        return;
      }
      if (minus && key.qs == key.qe && key.ss == key.se && plusTwin(key))
        return;
      active.insert(key, order, score, r.p);
    };
    index.scan(text, seed, tracker.nextBoundary(), atPosition);
    active.retireBefore(std::numeric_limits<std::int64_t>::max(), retire);
    tracker.report(positions);
  }

  // A one-column alignment of the minus pass has the same four positions as one of the plus
  // pass when the plus pass made that same column from a one-residue seed; the plus one was
  // met first and stays.
  bool plusTwin(const Key& key) const {
    if (m_w != 1)
      return false;
    const std::int64_t q = key.qs - 1;
    const std::int64_t p = key.ss - 1;
    if (m_q[static_cast<std::size_t>(q)] != m_subject[static_cast<std::size_t>(p)])
      return false;
    const Extender::End l = m_plus.left(q, p, DropRuns{});
    const Extender::End r = m_plus.right(q, p, DropRuns{});
    return l.q == q && l.p == p && r.q == q && r.p == p;
  }

  // Extends the record's seed again, this time keeping its columns, and builds the rows.
  SimilarityResult render(const Record& rec, std::vector<std::uint32_t>& left,
                          std::vector<std::uint32_t>& right) const {
    const bool minus = (rec.order & kMinusBit) != 0;
    const auto i = static_cast<std::int64_t>((rec.order >> 31) & 0xffffffffULL);
    const auto p = static_cast<std::int64_t>(rec.order & kPositionMask);
    const std::string_view text = minus ? m_reverse : m_subject;
    const Extender& extender = minus ? m_minus : m_plus;
    left.clear();
    right.clear();
    const Extender::End l = extender.left(i, p, KeepRuns{left});
    const Extender::End r = extender.right(i + m_w - 1, p + m_w - 1, KeepRuns{right});

    SimilarityResult out;
    const auto length = static_cast<std::int64_t>(text.size());
    std::size_t columns = static_cast<std::size_t>(m_w);
    for (const std::uint32_t run : left)
      columns += run >> 2;
    for (const std::uint32_t run : right)
      columns += run >> 2;
    out.QueryRow.resize(columns);
    out.SubjectRow.resize(columns);
    out.MatchRow.resize(columns);
    char* qRow = out.QueryRow.data();
    char* sRow = out.SubjectRow.data();
    char* mRow = out.MatchRow.data();
    const char* q = m_q.data() + l.q;
    const char* t = text.data() + l.p;
    auto emit = [&](std::uint32_t run) {
      const std::size_t count = run >> 2;
      switch (static_cast<Op>(run & 3u)) {
        case kAligned:
          std::memcpy(qRow, q, count);
          std::memcpy(sRow, t, count);
          for (std::size_t j = 0; j < count; ++j)
            mRow[j] = q[j] == t[j] ? kMatchMark : ' ';
          q += count;
          t += count;
          break;
        case kQueryOnly:
          std::memcpy(qRow, q, count);
          std::memset(sRow, kGapMark, count);
          std::memset(mRow, ' ', count);
          q += count;
          break;
        case kSubjectOnly:
          std::memset(qRow, kGapMark, count);
          std::memcpy(sRow, t, count);
          std::memset(mRow, ' ', count);
          t += count;
          break;
      }
      qRow += count;
      sRow += count;
      mRow += count;
    };
    for (auto it = left.rbegin(); it != left.rend(); ++it)
      emit(*it);
    emit(static_cast<std::uint32_t>(m_w) << 2 | kAligned);
    for (const std::uint32_t run : right)
      emit(run);

    out.Strand = std::string(minus ? kPlusMinus : kPlusPlus);
    out.Score = rec.score;
    out.QueryStart = static_cast<std::int32_t>(l.q + 1);
    out.QueryEnd = static_cast<std::int32_t>(r.q + 1);
    out.SubjectStart = static_cast<std::int32_t>(minus ? length - l.p : l.p + 1);
    out.SubjectEnd = static_cast<std::int32_t>(minus ? length - r.p : r.p + 1);
    return out;
  }

  std::string_view m_q;
  std::string_view m_subject;
  std::string_view m_reverse;
  const SimilarityParams& m_params;
  std::int32_t m_w;
  Extender m_plus;
  Extender m_minus;
  RecordSorter m_sorter;
  std::int64_t m_made = 0;  // alignments made by the seeds, duplicates included
};

}  // namespace

struct SimilaritySearchRun::Impl {
  SimilarityParams params;
  std::string query;
  std::string reverse;
  std::int32_t wordSize = 0;
  std::unique_ptr<IndexedAttempt> attempt;  // the last one; null when none could run
};

std::vector<bool> SeedStarts(std::string_view query, std::int32_t wordSize, bool dust) {
  const std::int64_t n = static_cast<std::int64_t>(query.size()) - wordSize + 1;
  std::vector<bool> starts(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), false);
  if (wordSize <= 0 || n <= 0)
    return starts;
  const std::vector<bool> masked = dust ? DustMask(query) : std::vector<bool>();
  // Scanning from the right: `clean` letters from here on may be part of a seed.
  std::int64_t clean = 0;
  for (std::int64_t k = static_cast<std::int64_t>(query.size()) - 1; k >= 0; --k) {
    const char c = query[static_cast<std::size_t>(k)];
    const bool base = c == 'A' || c == 'C' || c == 'G' || c == 'T' || c == 'a' || c == 'c' ||
                      c == 'g' || c == 't';
    clean = base && (masked.empty() || !masked[static_cast<std::size_t>(k)]) ? clean + 1 : 0;
    if (k < n)
      starts[static_cast<std::size_t>(k)] = clean >= wordSize;
  }
  return starts;
}

SimilaritySearchRun::SimilaritySearchRun(std::string_view query, std::string_view subject,
                                         const SimilarityParams& params,
                                         const ProgressSink& progress, const WordSizeSink& wordSize,
                                         std::size_t recordsInMemory)
    : m_impl(std::make_unique<Impl>()) {
  CheckLengths(query, subject);
  Impl& impl = *m_impl;
  impl.params = params;
  impl.query = AdjustQueryCase(query, subject);
  ChangedOnly changed(progress);
  std::int32_t w = params.WordSize;
  while (true) {
    impl.attempt.reset();
    if (!subject.empty() && w > 0 && static_cast<std::int64_t>(impl.query.size()) >= w) {
      if (impl.reverse.empty())
        impl.reverse = core::ReverseComplement(subject);
      impl.attempt = std::make_unique<IndexedAttempt>(impl.query, subject, impl.reverse,
                                                      impl.params, w, recordsInMemory);
      impl.attempt->run(changed);
    }
    if (size() > 0 || w < 2)
      break;
    --w;
    if (wordSize)
      wordSize(w);
  }
  impl.wordSize = w;
}

SimilaritySearchRun::~SimilaritySearchRun() = default;
SimilaritySearchRun::SimilaritySearchRun(SimilaritySearchRun&&) noexcept = default;
SimilaritySearchRun& SimilaritySearchRun::operator=(SimilaritySearchRun&&) noexcept = default;

std::int64_t SimilaritySearchRun::size() const {
  return m_impl->attempt ? m_impl->attempt->size() : 0;
}

std::int32_t SimilaritySearchRun::wordSize() const {
  return m_impl->wordSize;
}

const std::string& SimilaritySearchRun::query() const {
  return m_impl->query;
}

void SimilaritySearchRun::forEach(const std::function<void(SimilarityResult&&)>& visit) const {
  if (m_impl->attempt)
    m_impl->attempt->forEach(visit);
}

std::string AdjustQueryCase(std::string_view query, std::string_view subject) {
  std::string out(query);
  const char first = subject.empty() ? '\0' : subject.front();
  const bool upper =
      first != '\0' && std::string_view("ABCDGHKMNRSTVWY").find(first) != std::string_view::npos;
  if (upper) {
    core::ToUpperAscii(out);
  } else {
    core::ToLowerAscii(out);
  }
  return out;
}

SimilaritySearchOutput SimilaritySearch(std::string_view query, std::string_view subject,
                                        const SimilarityParams& params,
                                        const ProgressSink& progress,
                                        const WordSizeSink& wordSize) {
  const SimilaritySearchRun run(query, subject, params, progress, wordSize);
  SimilaritySearchOutput out;
  out.WordSize = run.wordSize();
  out.Query = run.query();
  out.Alignments.reserve(static_cast<std::size_t>(run.size()));
  run.forEach([&out](SimilarityResult&& r) { out.Alignments.push_back(std::move(r)); });
  return out;
}

SimilaritySearchOutput LiteralSimilaritySearch(std::string_view query, std::string_view subject,
                                               const SimilarityParams& params,
                                               const ProgressSink& progress,
                                               const WordSizeSink& wordSize) {
  CheckLengths(query, subject);
  ChangedOnly changed(progress);
  const std::string reverse = core::ReverseComplement(subject);
  const auto length = static_cast<std::int32_t>(subject.size());
  return RunWithFallback(
      query, subject, params, wordSize, [&](const std::string& q, std::int32_t w) {
        std::vector<SimilarityResult> recorded;
        if (subject.empty())
          return recorded;
        LiteralPass(q, subject, length, params, kPlusPlus).scan(w, 0, changed, recorded);
        LiteralPass(q, reverse, length, params, kPlusMinus).scan(w, 40, changed, recorded);
        if (recorded.empty())
          return recorded;
        std::stable_sort(recorded.begin(), recorded.end(),
                         [](const SimilarityResult& a, const SimilarityResult& b) {
                           return a.SubjectStart < b.SubjectStart;
                         });
        std::vector<SimilarityResult> kept;
        std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> seen;
        for (SimilarityResult& r : recorded) {
          if (seen.emplace(r.SubjectStart, r.SubjectEnd, r.QueryStart, r.QueryEnd).second)
            kept.push_back(std::move(r));
        }
        std::stable_sort(
            kept.begin(), kept.end(),
            [](const SimilarityResult& a, const SimilarityResult& b) { return a.Score > b.Score; });
        return kept;
      });
}

}  // namespace strandly::similarity
