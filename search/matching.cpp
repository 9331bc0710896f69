#include "search/matching.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "core/alphabet.h"

namespace strandly::search {
namespace {

// accepts[p][t]: pattern byte p accepts text byte t at one position.
using AcceptTable = std::array<std::array<bool, 256>, 256>;

struct Tables {
  AcceptTable exact{}, exactNoCase{}, ambiguous{}, ambiguousNoCase{};

  // A pattern letter accepts a text base it stands for, and text N always (an unknown base);
  // a pattern N accepts every letter.
  static bool accepts(std::size_t p, std::size_t t) {
    const unsigned ps = core::kBaseSet[p], ts = core::kBaseSet[t];
    if (ps == 0 || ts == 0)
      return false;
    return ps == 15 || ts == 15 || (std::has_single_bit(ts) && (ps & ts) != 0);
  }

  Tables() {
    for (std::size_t p = 0; p < 256; ++p) {
      for (std::size_t t = 0; t < 256; ++t) {
        exact[p][t] = p == t;
        exactNoCase[p][t] = core::kLower[p] == core::kLower[t];
        const bool sameCase =
            (core::kLower[p] == static_cast<char>(p)) == (core::kLower[t] == static_cast<char>(t));
        ambiguousNoCase[p][t] = accepts(p, t);
        ambiguous[p][t] = sameCase && ambiguousNoCase[p][t];
      }
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

const AcceptTable& tableFor(MatchMode mode) {
  const Tables& t = tables();
  switch (mode) {
    case MatchMode::Exact:
      return t.exact;
    case MatchMode::ExactNoCase:
      return t.exactNoCase;
    case MatchMode::Ambiguous:
      return t.ambiguous;
    case MatchMode::AmbiguousNoCase:
      break;
  }
  return t.ambiguousNoCase;
}

bool matchWith(const AcceptTable& acc, const char* text, const char* pattern, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) {
    if (!acc[static_cast<unsigned char>(pattern[j])][static_cast<unsigned char>(text[j])]) {
      return false;
    }
  }
  return true;
}

// The text as the scan sees it: followed by as many NUL characters as the pattern is long.
inline unsigned char at(std::string_view text, std::size_t k) {
  return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
}

// ---------------------------------------------------------------------------------------
// The fast scans. Both find what comparing every start in full would find, in time linear
// in the text (exact modes) or close to it (ambiguous modes), whatever the pattern.

inline unsigned char foldCase(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// Exact and case-folded comparison are equivalences, so the Knuth-Morris-Pratt automaton
// applies: each text character is looked at a bounded number of times on average.
class Kmp {
 public:
  Kmp(std::string_view pattern, bool noCase, bool reversed) : m_noCase(noCase) {
    const std::size_t m = pattern.size();
    m_p.resize(m);
    for (std::size_t k = 0; k < m; ++k) {
      const auto c = static_cast<unsigned char>(pattern[reversed ? m - 1 - k : k]);
      m_p[k] = noCase ? foldCase(c) : c;
    }
    m_fail.assign(m, 0);
    std::size_t q = 0;
    for (std::size_t k = 1; k < m; ++k) {
      while (q > 0 && m_p[k] != m_p[q])
        q = m_fail[q - 1];
      if (m_p[k] == m_p[q])
        ++q;
      m_fail[k] = q;
    }
  }

  // Steps the automaton over one text character; true when the whole pattern is matched.
  bool step(unsigned char c) {
    if (m_noCase)
      c = foldCase(c);
    if (m_q == m_p.size())
      m_q = m_fail[m_q - 1];
    while (m_q > 0 && m_p[m_q] != c)
      m_q = m_fail[m_q - 1];
    if (m_p[m_q] == c)
      ++m_q;
    return m_q == m_p.size();
  }
  bool idle() const { return m_q == 0; }
  unsigned char first() const { return m_p[0]; }

 private:
  std::vector<unsigned char> m_p;
  std::vector<std::size_t> m_fail;
  std::size_t m_q = 0;
  bool m_noCase;
};

// The first start in [from, to) whose window of the NUL-padded text matches.
std::int64_t exactFirst(std::string_view text, std::string_view pattern, bool noCase,
                        std::int64_t from, std::int64_t to) {
  Kmp kmp(pattern, noCase, false);
  const auto m = static_cast<std::int64_t>(pattern.size());
  const auto size = static_cast<std::int64_t>(text.size());
  const std::int64_t last = to - 1 + m - 1;  // the last character a window may end on
  for (std::int64_t k = from; k <= last; ++k) {
    if (!noCase && kmp.idle() && k < size) {
      // Nothing matched yet: jump to the next place the pattern's first character occurs.
      const std::int64_t span = std::min(size, last + 1) - k;
      const void* hit = std::memchr(text.data() + k, kmp.first(), static_cast<std::size_t>(span));
      if (hit == nullptr) {
        k += span - 1;
        continue;
      }
      k = static_cast<const char*>(hit) - text.data();
    }
    if (kmp.step(at(text, static_cast<std::size_t>(k))))
      return k - m + 1;
  }
  return -1;
}

// Every start in [from, to) whose window matches, ascending, until `visit` returns false;
// the last start visited, or -1.
template <typename Visit>
std::int64_t exactForEach(std::string_view text, std::string_view pattern, bool noCase,
                          std::int64_t from, std::int64_t to, Visit visit) {
  Kmp kmp(pattern, noCase, false);
  const auto m = static_cast<std::int64_t>(pattern.size());
  std::int64_t lastFound = -1;
  for (std::int64_t k = from; k <= to - 1 + m - 1; ++k) {
    if (kmp.step(at(text, static_cast<std::size_t>(k)))) {
      lastFound = k - m + 1;
      if (!visit(lastFound))
        break;
    }
  }
  return lastFound;
}

// The last start in [0, to) whose window matches: the reversed pattern run from the right.
std::int64_t exactLast(std::string_view text, std::string_view pattern, bool noCase,
                       std::int64_t to) {
  Kmp kmp(pattern, noCase, true);
  const auto m = static_cast<std::int64_t>(pattern.size());
  for (std::int64_t k = to - 1 + m - 1; k >= 0; --k) {
    if (kmp.step(at(text, static_cast<std::size_t>(k))))
      return k;
  }
  return -1;
}

// Ambiguous patterns: bit-parallel over text positions. For a block of candidate starts,
// one bitmap per distinct pattern letter marks the text positions that letter accepts;
// the candidates are the AND of those bitmaps, each shifted by the letter's place in the
// pattern. The most selective letters go first and the work stops once no candidate is
// left, so a pattern costs about its few first letters per block, and letters that accept
// every character of the block (N on plain DNA) cost nothing.
class AmbiguousScan {
 public:
  AmbiguousScan(const AcceptTable& acc, std::string_view pattern)
      : m_acc(acc), m_m(pattern.size()) {
    std::array<int, 256> slot;
    slot.fill(-1);
    for (std::size_t j = 0; j < pattern.size(); ++j) {
      const auto p = static_cast<unsigned char>(pattern[j]);
      if (slot[p] < 0) {
        slot[p] = static_cast<int>(m_letters.size());
        m_letters.push_back(Letter{p, {}, {}, 0});
      }
      m_letters[static_cast<std::size_t>(slot[p])].places.push_back(j);
    }
    m_block = std::max<std::size_t>(kMinBlock, std::bit_ceil(m_m));
  }

  // The first (or, with `last`, the last) start in [lo, hi) whose window matches; every
  // window must lie inside the text.
  std::int64_t find(std::string_view text, std::int64_t lo, std::int64_t hi, bool last) {
    const auto block = static_cast<std::int64_t>(m_block);
    if (!last) {
      for (std::int64_t b = lo; b < hi; b += block) {
        if (scanBlock(text, b, std::min(hi, b + block)))
          return b + static_cast<std::int64_t>(m_lo * 64 + std::countr_zero(m_candidates[m_lo]));
      }
    } else {
      for (std::int64_t e = hi; e > lo; e -= block) {
        const std::int64_t b = std::max(lo, e - block);
        if (scanBlock(text, b, e)) {
          const std::uint64_t word = m_candidates[m_hi - 1];
          return b + static_cast<std::int64_t>((m_hi - 1) * 64 + 63 - std::countl_zero(word));
        }
      }
    }
    return -1;
  }

  // Every matching start in [lo, hi), ascending, until `visit` returns false; the last
  // start visited, or -1.
  template <typename Visit>
  std::int64_t forEach(std::string_view text, std::int64_t lo, std::int64_t hi, Visit visit) {
    const auto block = static_cast<std::int64_t>(m_block);
    std::int64_t lastFound = -1;
    for (std::int64_t b = lo; b < hi; b += block) {
      if (!scanBlock(text, b, std::min(hi, b + block)))
        continue;
      for (std::size_t w = m_lo; w < m_hi; ++w) {
        for (std::uint64_t word = m_candidates[w]; word != 0; word &= word - 1) {
          lastFound = b + static_cast<std::int64_t>(w * 64 + std::countr_zero(word));
          if (!visit(lastFound))
            return lastFound;
        }
      }
    }
    return lastFound;
  }

 private:
  static constexpr std::size_t kMinBlock = 4096;

  struct Letter {
    unsigned char byte;
    std::vector<std::size_t> places;
    std::vector<std::uint64_t> accepted;  // bit k: text[b + k] accepted
    std::size_t count;                    // accepted positions in the block
  };

  // Leaves the block's matching starts in m_candidates, words [m_lo, m_hi); false when
  // there are none.
  bool scanBlock(std::string_view text, std::int64_t b, std::int64_t e) {
    const auto n = static_cast<std::size_t>(e - b);
    const std::size_t span = n + m_m - 1;  // text characters the windows cover
    const std::size_t words = n / 64 + m_m / 64 + 3;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data()) + b;
    std::vector<Letter*> order;
    for (Letter& letter : m_letters) {
      const auto& row = m_acc[letter.byte];
      letter.accepted.assign(words, 0);
      letter.count = 0;
      for (std::size_t k = 0; k < span; k += 64) {
        const std::size_t end = std::min(span, k + 64);
        std::uint64_t word = 0;
        for (std::size_t i = k; i < end; ++i)
          word |= static_cast<std::uint64_t>(row[t[i]]) << (i - k);
        letter.accepted[k / 64] = word;
        letter.count += static_cast<std::size_t>(std::popcount(word));
      }
      if (letter.count != span)
        order.push_back(&letter);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Letter* x, const Letter* y) { return x->count < y->count; });

    const std::size_t live = (n + 63) / 64;
    m_candidates.assign(live, ~std::uint64_t{0});
    if (n % 64 != 0)
      m_candidates[live - 1] = (std::uint64_t{1} << (n % 64)) - 1;
    std::size_t wlo = 0, whi = live;
    for (const Letter* letter : order) {
      for (const std::size_t j : letter->places) {
        const std::uint64_t* a = letter->accepted.data() + j / 64;
        const unsigned shift = j % 64;
        if (shift == 0) {
          for (std::size_t w = wlo; w < whi; ++w)
            m_candidates[w] &= a[w];
        } else {
          for (std::size_t w = wlo; w < whi; ++w)
            m_candidates[w] &= (a[w] >> shift) | (a[w + 1] << (64 - shift));
        }
        while (wlo < whi && m_candidates[wlo] == 0)
          ++wlo;
        while (whi > wlo && m_candidates[whi - 1] == 0)
          --whi;
        if (wlo == whi)
          return false;
      }
    }
    m_lo = wlo;
    m_hi = whi;
    return true;
  }

  const AcceptTable& m_acc;
  std::size_t m_m;
  std::size_t m_block;
  std::vector<Letter> m_letters;
  std::vector<std::uint64_t> m_candidates;
  std::size_t m_lo = 0, m_hi = 0;
};

bool isExact(MatchMode mode) {
  return mode == MatchMode::Exact || mode == MatchMode::ExactNoCase;
}

// The end of the forward candidates from `start` (start <= text size): the start itself is
// always tried, then every position up to the first NUL after it.
std::int64_t candidatesEnd(std::string_view text, std::int64_t start) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (start >= size)
    return start + 1;
  const void* nul =
      std::memchr(text.data() + start + 1, 0, static_cast<std::size_t>(size - start - 1));
  return nul != nullptr ? static_cast<const char*>(nul) - text.data() : size;
}

std::int32_t fastNext(MatchMode mode, std::string_view text, std::string_view pattern,
                      std::int32_t start) {
  if (start < 0)
    start = 0;
  const auto size = static_cast<std::int64_t>(text.size());
  if (start > size)
    return -1;
  if (pattern.empty())
    return start;
  const std::int64_t end = candidatesEnd(text, start);
  std::int64_t found = -1;
  if (isExact(mode)) {
    found = exactFirst(text, pattern, mode == MatchMode::ExactNoCase, start, end);
  } else {
    // No ambiguous letter accepts the NUL padding: a match lies inside the text.
    const std::int64_t hi = std::min(end, size - static_cast<std::int64_t>(pattern.size()) + 1);
    if (hi > start)
      found = AmbiguousScan(tableFor(mode), pattern).find(text, start, hi, false);
  }
  return static_cast<std::int32_t>(found);
}

std::int32_t fastPrev(MatchMode mode, std::string_view text, std::string_view pattern,
                      std::int32_t limit) {
  const auto m = static_cast<std::int64_t>(pattern.size());
  const auto size = static_cast<std::int64_t>(text.size());
  // The candidates: starts whose window ends at `limit` or before, up to the first NUL.
  std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(limit) + 2 - m, size);
  if (end <= 0)
    return -1;
  if (const void* nul = std::memchr(text.data(), 0, static_cast<std::size_t>(end)))
    end = static_cast<const char*>(nul) - text.data();
  if (end <= 0)
    return -1;
  if (m == 0)
    return static_cast<std::int32_t>(end - 1);
  std::int64_t found = -1;
  if (isExact(mode)) {
    found = exactLast(text, pattern, mode == MatchMode::ExactNoCase, end);
  } else {
    const std::int64_t hi = std::min(end, size - m + 1);
    if (hi > 0)
      found = AmbiguousScan(tableFor(mode), pattern).find(text, 0, hi, true);
  }
  return static_cast<std::int32_t>(found);
}

}  // namespace

bool MatchExact(const char* text, const char* pattern, std::size_t count) {
  return std::memcmp(text, pattern, count) == 0;
}
bool MatchExactNoCase(const char* text, const char* pattern, std::size_t count) {
  return matchWith(tables().exactNoCase, text, pattern, count);
}
bool MatchAmbiguous(const char* text, const char* pattern, std::size_t count) {
  return matchWith(tables().ambiguous, text, pattern, count);
}
bool MatchAmbiguousNoCase(const char* text, const char* pattern, std::size_t count) {
  return matchWith(tables().ambiguousNoCase, text, pattern, count);
}

MatchMode ModeFor(bool ambiguous, bool caseSensitive) {
  if (ambiguous)
    return caseSensitive ? MatchMode::Ambiguous : MatchMode::AmbiguousNoCase;
  return caseSensitive ? MatchMode::Exact : MatchMode::ExactNoCase;
}

std::int32_t FindNext(MatchMode mode, std::string_view text, std::string_view pattern,
                      std::int32_t start) {
  return fastNext(mode, text, pattern, start);
}
std::int32_t FindPrev(MatchMode mode, std::string_view text, std::string_view pattern,
                      std::int32_t limit) {
  return fastPrev(mode, text, pattern, limit);
}

void ForEachMatch(MatchMode mode, std::string_view text, std::string_view pattern,
                  std::int32_t start, const std::function<bool(std::int32_t)>& visit) {
  if (start < 0)
    start = 0;
  const auto size = static_cast<std::int64_t>(text.size());
  auto emit = [&visit](std::int64_t at) { return visit(static_cast<std::int32_t>(at)); };
  if (pattern.empty()) {
    for (std::int64_t s = start; s <= size; ++s) {
      if (!emit(s))
        return;
    }
    return;
  }
  // One pass over each run of candidates. Stepping on from a match at the last candidate
  // tries the NUL that ended the run too, and the run after it, as FindNext does.
  std::int64_t s = start;
  bool stopped = false;
  auto keepGoing = [&](std::int64_t at) { return !(stopped = !emit(at)); };
  while (s <= size) {
    const std::int64_t end = candidatesEnd(text, s);
    std::int64_t lastFound = -1;
    if (isExact(mode)) {
      lastFound = exactForEach(text, pattern, mode == MatchMode::ExactNoCase, s, end, keepGoing);
    } else {
      const std::int64_t hi = std::min(end, size - static_cast<std::int64_t>(pattern.size()) + 1);
      if (hi > s)
        lastFound = AmbiguousScan(tableFor(mode), pattern).forEach(text, s, hi, keepGoing);
    }
    if (stopped || lastFound < 0 || lastFound + 1 != end)
      return;
    s = end;
  }
}

#define STRANDLY_SEARCH_PAIR(Suffix, Mode)                                       \
  std::int32_t FindNext##Suffix(std::string_view text, std::string_view pattern, \
                                std::int32_t start) {                            \
    return FindNext(MatchMode::Mode, text, pattern, start);                      \
  }                                                                              \
  std::int32_t FindPrev##Suffix(std::string_view text, std::string_view pattern, \
                                std::int32_t limit) {                            \
    return FindPrev(MatchMode::Mode, text, pattern, limit);                      \
  }
STRANDLY_SEARCH_PAIR(Exact, Exact)
STRANDLY_SEARCH_PAIR(ExactNoCase, ExactNoCase)
STRANDLY_SEARCH_PAIR(Ambiguous, Ambiguous)
STRANDLY_SEARCH_PAIR(AmbiguousNoCase, AmbiguousNoCase)
#undef STRANDLY_SEARCH_PAIR

}  // namespace strandly::search
