#include "tests/support/reference_find.h"

#include <array>
#include <cstddef>

namespace strandly::reference {
namespace {

// accept[p][t]: pattern letter p accepts text letter t. Built once per mode from the
// product's one-letter comparison, so that only the scan around it is literal here.
using AcceptTable = std::array<std::array<bool, 256>, 256>;

AcceptTable MakeTable(bool (*match)(const char*, const char*, std::size_t)) {
  AcceptTable table{};
  for (int p = 0; p < 256; ++p) {
    for (int t = 0; t < 256; ++t) {
      const char pc = static_cast<char>(p);
      const char tc = static_cast<char>(t);
      table[static_cast<std::size_t>(p)][static_cast<std::size_t>(t)] = match(&tc, &pc, 1);
    }
  }
  return table;
}

const AcceptTable& TableFor(search::MatchMode mode) {
  static const AcceptTable exact = MakeTable(search::MatchExact);
  static const AcceptTable exactNoCase = MakeTable(search::MatchExactNoCase);
  static const AcceptTable ambiguous = MakeTable(search::MatchAmbiguous);
  static const AcceptTable ambiguousNoCase = MakeTable(search::MatchAmbiguousNoCase);
  switch (mode) {
    case search::MatchMode::Exact:
      return exact;
    case search::MatchMode::ExactNoCase:
      return exactNoCase;
    case search::MatchMode::Ambiguous:
      return ambiguous;
    case search::MatchMode::AmbiguousNoCase:
      break;
  }
  return ambiguousNoCase;
}

// The text as the scan sees it: followed by as many NUL characters as the pattern is long.
unsigned char At(std::string_view text, std::size_t k) {
  return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
}

bool MatchAt(const AcceptTable& accept, std::string_view text, std::string_view pattern,
             std::size_t i) {
  for (std::size_t j = 0; j < pattern.size(); ++j) {
    if (!accept[static_cast<unsigned char>(pattern[j])][At(text, i + j)])
      return false;
  }
  return true;
}

}  // namespace

std::int32_t LiteralFindNext(search::MatchMode mode, std::string_view text,
                             std::string_view pattern, std::int32_t start) {
  const AcceptTable& accept = TableFor(mode);
  if (start < 0)
    start = 0;
  // Past the end nothing matches, not even an empty pattern: callers that step on from a
  // match always come to an end.
  if (static_cast<std::size_t>(start) > text.size())
    return -1;
  auto i = static_cast<std::size_t>(start);
  // The first position is always tried, even at the end of the text.
  if (MatchAt(accept, text, pattern, i))
    return static_cast<std::int32_t>(i);
  if (pattern.empty())
    return static_cast<std::int32_t>(i);
  const auto& first = accept[static_cast<unsigned char>(pattern[0])];
  // Advancing stops at the first NUL, the end of the text as the scan knows it.
  for (++i; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0)
      return -1;
    if (first[c] && MatchAt(accept, text, pattern, i))
      return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t LiteralFindPrev(search::MatchMode mode, std::string_view text,
                             std::string_view pattern, std::int32_t limit) {
  const AcceptTable& accept = TableFor(mode);
  std::int32_t last = -1;
  const auto length = static_cast<std::int64_t>(pattern.size());
  for (std::size_t i = 0; static_cast<std::int64_t>(i) + length <= std::int64_t{limit} + 1; ++i) {
    if (At(text, i) == 0)
      break;
    if (MatchAt(accept, text, pattern, i))
      last = static_cast<std::int32_t>(i);
  }
  return last;
}

}  // namespace strandly::reference
