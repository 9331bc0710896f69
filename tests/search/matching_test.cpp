#include "search/matching.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace strandly::search {
namespace {

using Finder = std::int32_t (*)(std::string_view, std::string_view, std::int32_t);

const Finder kNext[] = {FindNextExact, FindNextExactNoCase, FindNextAmbiguous,
                        FindNextAmbiguousNoCase};
const Finder kPrev[] = {FindPrevExact, FindPrevExactNoCase, FindPrevAmbiguous,
                        FindPrevAmbiguousNoCase};

TEST(FindNext, WorkedExamples) {
  for (Finder f : kNext) {
    EXPECT_EQ(f("GAATTCGAATTC", "GAATTC", 0), 0);
    EXPECT_EQ(f("GAATTCGAATTC", "GAATTC", 1), 6);
    EXPECT_EQ(f("GAATTCGAATTC", "GAATTC", 7), -1);
    EXPECT_EQ(f("AAAA", "AA", 0), 0);
    EXPECT_EQ(f("AAAA", "AA", 1), 1);
    EXPECT_EQ(f("AAAA", "AA", 2), 2);
    EXPECT_EQ(f("AAAA", "AA", 3), -1);  // would need the padding
    EXPECT_EQ(f("AAAA", "AA", 4), -1);
    EXPECT_EQ(f("ACG", "ACGT", 0), -1);
    EXPECT_EQ(f("", "A", 0), -1);
  }
}

TEST(FindPrev, WorkedExamples) {
  for (Finder f : kPrev) {
    EXPECT_EQ(f("GAGA", "GA", 3), 2);
    EXPECT_EQ(f("GAGA", "GA", 2), 0);
    EXPECT_EQ(f("GAGA", "GA", 0), -1);
    EXPECT_EQ(f("ACG", "ACGT", 2), -1);
  }
}

TEST(Matching, AmbiguityAndCase) {
  struct Case {
    const char *text, *pattern;
    bool exact, exactNoCase, ambiguous, ambiguousNoCase;
  } cases[] = {
      {"a", "R", false, false, false, true},
      {"G", "R", false, false, true, true},
      {"n", "R", false, false, false, true},
      {"C", "R", false, false, false, false},
      {"N", "A", false, false, true, true},
      {"R", "A", false, false, false, false},
      {"U", "U", true, true, false, false},
      {"a", "a", true, true, true, true},
      {"n", "a", false, false, true, true},
      {"A", "a", false, true, false, true},
      {"N", "a", false, false, false, true},
      {"a", "A", false, true, false, true},
      {"R", "N", false, false, true, true},
      {"r", "N", false, false, false, true},
      {"y", "n", false, false, true, true},
      {"U", "N", false, false, false, false},
      {"GAATTC", "gaattc", false, true, false, true},
      {"GNATTC", "GAATTC", false, false, true, true},
      {"GAATTC", "GRWTYC", false, false, true, true},
  };
  for (const Case& c : cases) {
    const std::size_t n = std::string_view(c.pattern).size();
    EXPECT_EQ(MatchExact(c.text, c.pattern, n), c.exact) << c.text << " " << c.pattern;
    EXPECT_EQ(MatchExactNoCase(c.text, c.pattern, n), c.exactNoCase) << c.text << " " << c.pattern;
    EXPECT_EQ(MatchAmbiguous(c.text, c.pattern, n), c.ambiguous) << c.text << " " << c.pattern;
    EXPECT_EQ(MatchAmbiguousNoCase(c.text, c.pattern, n), c.ambiguousNoCase)
        << c.text << " " << c.pattern;
  }
}

TEST(Matching, EmptyPatternTerminates) {
  // Zero characters always compare equal: forward gives the start, backward the last
  // position considered.
  for (Finder f : kNext) {
    EXPECT_EQ(f("ACGT", "", 0), 0);
    EXPECT_EQ(f("ACGT", "", 4), 4);
    EXPECT_EQ(f("ACGT", "", 5), -1);  // stepping on from the end stops
  }
  for (Finder f : kPrev) {
    EXPECT_EQ(f("ACGT", "", 1), 2);
    EXPECT_EQ(f("ACGT", "", 3), 3);
    EXPECT_EQ(f("", "", 0), -1);
  }
}

TEST(Matching, NulEndsTheForwardScan) {
  const std::string text("AC\0GT", 5);
  EXPECT_EQ(FindNextExact(text, "GT", 0), -1);
  EXPECT_EQ(FindNextExact(text, "GT", 2), 3);  // the start is tried, then the scan advances
  EXPECT_EQ(FindPrevExact(text, "GT", 4), -1);
}

TEST(Matching, EveryByteValueInTextAndPattern) {
  std::string all;
  for (int c = 0; c < 256; ++c)
    all.push_back(static_cast<char>(c));
  std::string text = all.substr(1) + all.substr(1);  // no NUL: it would end the scan
  for (int c = 0; c < 256; ++c) {
    const std::string pattern(1, static_cast<char>(c));
    for (std::int32_t start : {0, 100, static_cast<std::int32_t>(text.size())}) {
      for (Finder f : kNext) {
        const std::int32_t r = f(text, pattern, start);
        EXPECT_TRUE(r == -1 || (r >= start && r <= static_cast<std::int32_t>(text.size())));
      }
      for (Finder f : kPrev) {
        const std::int32_t r = f(text, pattern, start == 0 ? 0 : start - 1);
        EXPECT_GE(r, -1);
        EXPECT_LT(r, static_cast<std::int32_t>(text.size()));
      }
    }
    EXPECT_EQ(FindNextExact(text, pattern, 0), c == 0 ? -1 : c - 1);
  }
  EXPECT_EQ(FindNextExact(all, all, 0), 0);
  EXPECT_EQ(FindNextAmbiguousNoCase(all, "ACGT", 0), -1);
}

// The scans straight from their description: a copy padded with NULs, compared in place.
bool literalMatch(const std::string& copy, std::size_t i, const std::string& pattern,
                  MatchMode mode) {
  const char* t = copy.data() + i;
  switch (mode) {
    case MatchMode::Exact:
      return MatchExact(t, pattern.data(), pattern.size());
    case MatchMode::ExactNoCase:
      return MatchExactNoCase(t, pattern.data(), pattern.size());
    case MatchMode::Ambiguous:
      return MatchAmbiguous(t, pattern.data(), pattern.size());
    case MatchMode::AmbiguousNoCase:
      break;
  }
  return MatchAmbiguousNoCase(t, pattern.data(), pattern.size());
}

std::int32_t literalNext(const std::string& text, const std::string& pattern, std::int32_t start,
                         MatchMode mode) {
  const std::string copy = text + std::string(pattern.size() + 1, '\0');
  std::size_t i = static_cast<std::size_t>(start);
  do {
    if (literalMatch(copy, i, pattern, mode))
      return static_cast<std::int32_t>(i);
    ++i;
  } while (copy[i] != '\0');
  return -1;
}

std::int32_t literalPrev(const std::string& text, const std::string& pattern, std::int32_t limit,
                         MatchMode mode) {
  const std::string copy = text + std::string(pattern.size() + 1, '\0');
  std::int32_t last = -1;
  for (std::int32_t i = 0;
       i + static_cast<std::int32_t>(pattern.size()) <= limit + 1 && copy[i] != '\0'; ++i) {
    if (literalMatch(copy, static_cast<std::size_t>(i), pattern, mode))
      last = i;
  }
  return last;
}

TEST(Matching, RandomTextsAgreeWithTheLiteralScan) {
  std::mt19937 rng(11);
  const std::string alphabet = "ACGTNRYacgtnry";
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 40, 'A');
    for (char& c : text)
      c = alphabet[rng() % alphabet.size()];
    std::string pattern(1 + rng() % 4, 'A');
    for (char& c : pattern)
      c = alphabet[rng() % alphabet.size()];
    const auto start = static_cast<std::int32_t>(rng() % (text.size() + 1));
    for (MatchMode mode : {MatchMode::Exact, MatchMode::ExactNoCase, MatchMode::Ambiguous,
                           MatchMode::AmbiguousNoCase}) {
      ASSERT_EQ(FindNext(mode, text, pattern, start), literalNext(text, pattern, start, mode))
          << text << " / " << pattern << " from " << start;
      if (!text.empty()) {
        const std::int32_t limit =
            start == static_cast<std::int32_t>(text.size()) ? start - 1 : start;
        ASSERT_EQ(FindPrev(mode, text, pattern, limit), literalPrev(text, pattern, limit, mode))
            << text << " / " << pattern << " limit " << limit;
      }
    }
  }
}

}  // namespace
}  // namespace strandly::search
