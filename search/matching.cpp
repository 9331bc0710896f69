#include "search/matching.h"

#include <array>
#include <cstring>

namespace strandly::search {
namespace {

// accepts[p][t]: pattern byte p accepts text byte t at one position.
using AcceptTable = std::array<std::array<bool, 256>, 256>;

struct Tables {
  AcceptTable exact{}, exactNoCase{}, ambiguous{}, ambiguousNoCase{};

  static char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

  Tables() {
    for (int p = 0; p < 256; ++p) {
      for (int t = 0; t < 256; ++t) {
        exact[p][t] = p == t;
        exactNoCase[p][t] = lower(p) == lower(t);
      }
    }
    // Pattern letter and the text letters it accepts (text N always, as an unknown base).
    const struct {
      char pattern;
      const char* accepted;
    } rows[] = {
        {'A', "AN"},   {'C', "CN"},   {'G', "GN"},   {'T', "TN"},  {'B', "CGTN"},
        {'D', "AGTN"}, {'H', "ACTN"}, {'K', "GTN"},  {'M', "ACN"}, {'N', "ABCDGHKMNRSTVWY"},
        {'R', "AGN"},  {'S', "CGN"},  {'V', "ACGN"}, {'W', "ATN"}, {'Y', "CTN"},
    };
    for (const auto& row : rows) {
      const auto up = static_cast<unsigned char>(row.pattern);
      const auto low = static_cast<unsigned char>(row.pattern + 32);
      for (const char* a = row.accepted; *a != '\0'; ++a) {
        const auto tu = static_cast<unsigned char>(*a);
        const auto tl = static_cast<unsigned char>(*a + 32);
        ambiguous[up][tu] = true;
        ambiguous[low][tl] = true;
        ambiguousNoCase[up][tu] = ambiguousNoCase[up][tl] = true;
        ambiguousNoCase[low][tu] = ambiguousNoCase[low][tl] = true;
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

bool matchAt(const AcceptTable& acc, std::string_view text, std::string_view pattern,
             std::size_t i) {
  if (i + pattern.size() <= text.size()) {
    return matchWith(acc, text.data() + i, pattern.data(), pattern.size());
  }
  for (std::size_t j = 0; j < pattern.size(); ++j) {
    if (!acc[static_cast<unsigned char>(pattern[j])][at(text, i + j)])
      return false;
  }
  return true;
}

std::int32_t findNext(const AcceptTable& acc, std::string_view text, std::string_view pattern,
                      std::int32_t start) {
  if (start < 0)
    start = 0;
  // Past the end nothing matches, not even an empty pattern: callers that step on from a
  // match always come to an end.
  if (static_cast<std::size_t>(start) > text.size())
    return -1;
  auto i = static_cast<std::size_t>(start);
  // The first position is always tried, even at the end of the text.
  if (matchAt(acc, text, pattern, i))
    return static_cast<std::int32_t>(i);
  if (pattern.empty())
    return static_cast<std::int32_t>(i);
  const auto& first = acc[static_cast<unsigned char>(pattern[0])];
  // Advancing stops at the first NUL, the end of the text as the scan knows it.
  for (++i; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0)
      return -1;
    if (first[c] && matchAt(acc, text, pattern, i))
      return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t findPrev(const AcceptTable& acc, std::string_view text, std::string_view pattern,
                      std::int32_t limit) {
  std::int32_t last = -1;
  const std::int64_t l = static_cast<std::int64_t>(pattern.size());
  for (std::size_t i = 0; static_cast<std::int64_t>(i) + l <= static_cast<std::int64_t>(limit) + 1;
       ++i) {
    if (at(text, i) == 0)
      break;
    if (matchAt(acc, text, pattern, i))
      last = static_cast<std::int32_t>(i);
  }
  return last;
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
  return findNext(tableFor(mode), text, pattern, start);
}
std::int32_t FindPrev(MatchMode mode, std::string_view text, std::string_view pattern,
                      std::int32_t limit) {
  return findPrev(tableFor(mode), text, pattern, limit);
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
