#include "search/matching.h"
#include "tests/support/reference_find.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// Long and periodic patterns, texts across the scans' blocks, NULs in text and pattern, and
// starts and limits outside the text: the fast searches against the literal ones.
TEST(Matching, LongPatternsAgreeWithTheLiteralScan) {
  std::mt19937 rng(2024);
  auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
  auto randomText = [&](int length, const std::string& alphabet) {
    std::string t(static_cast<std::size_t>(length), 'A');
    for (char& c : t)
      c = alphabet[rng() % alphabet.size()];
    return t;
  };
  const std::string alphabets[] = {"ACGT", "ACGTNRYacgtn", "AC", "ACGTBDHVKMSW"};
  for (int round = 0; round < 300; ++round) {
    const std::string& alphabet = alphabets[round % 4];
    std::string text;
    if (round % 3 == 0) {
      const std::string unit = randomText(pick(1, 5), alphabet);
      while (text.size() < 5000)
        text += rng() % 20 == 0 ? randomText(1, alphabet) : unit;
    } else {
      text = randomText(pick(0, 9000), alphabet);
    }
    if (round % 7 == 0 && !text.empty())
      text[rng() % text.size()] = '\0';
    std::string pattern;
    const int kind = pick(0, 3);
    if (kind == 0 || text.size() < 2) {
      pattern = randomText(pick(1, 150), alphabet);
    } else {
      // A piece of the text, so that there are matches, sometimes made ambiguous.
      const auto from = rng() % text.size();
      pattern = text.substr(from, static_cast<std::size_t>(pick(1, 200)));
      if (kind == 2) {
        for (char& c : pattern)
          c = rng() % 3 == 0 ? 'N' : c;
      }
      if (kind == 3)
        pattern += std::string(static_cast<std::size_t>(pick(0, 3)), '\0');
    }
    const auto size = static_cast<std::int32_t>(text.size());
    for (MatchMode mode : {MatchMode::Exact, MatchMode::ExactNoCase, MatchMode::Ambiguous,
                           MatchMode::AmbiguousNoCase}) {
      for (int k = 0; k < 3; ++k) {
        const std::int32_t start = pick(-2, size + 2);
        const std::int32_t limit = k == 0 ? size + 300 : pick(-2, size + 2);
        ASSERT_EQ(FindNext(mode, text, pattern, start),
                  reference::LiteralFindNext(mode, text, pattern, start))
            << "round " << round << " mode " << static_cast<int>(mode) << " start " << start;
        ASSERT_EQ(FindPrev(mode, text, pattern, limit),
                  reference::LiteralFindPrev(mode, text, pattern, limit))
            << "round " << round << " mode " << static_cast<int>(mode) << " limit " << limit;
      }
      // Every match in one pass, as FindNext stepped from match to match gives them.
      const std::int32_t start = pick(0, size);
      std::vector<std::int32_t> stepped, visited;
      for (std::int32_t at = reference::LiteralFindNext(mode, text, pattern, start);
           at >= 0 && stepped.size() < 200;
           at = reference::LiteralFindNext(mode, text, pattern, at + 1)) {
        stepped.push_back(at);
      }
      ForEachMatch(mode, text, pattern, start, [&visited](std::int32_t at) {
        visited.push_back(at);
        return visited.size() < 200;
      });
      ASSERT_EQ(visited, stepped) << "round " << round << " mode " << static_cast<int>(mode);
    }
  }
}

TEST(Matching, PatternsOfTensOfThousandsOfBases) {
  std::mt19937 rng(5);
  std::string text(200000, 'A');
  for (char& c : text)
    c = "ACGT"[rng() % 4];
  const struct {
    const char* name;
    std::size_t from, length;
    int keepEveryNth;  // the other letters become N (1: none does; 0: all do)
  } cases[] = {
      {"exact piece", 150000, 40000, 1},
      {"all N", 20000, 70000, 0},
      {"mostly N", 20000, 70000, 1000},
      {"some N", 100000, 65536, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pattern = text.substr(c.from, c.length);
    for (std::size_t k = 0; k < pattern.size(); ++k) {
      if (c.keepEveryNth == 0 || k % static_cast<std::size_t>(c.keepEveryNth) != 0)
        pattern[k] = 'N';
    }
    const auto from = static_cast<std::int32_t>(c.from);
    const auto last = static_cast<std::int32_t>(text.size() - 1);
    const bool allN = c.keepEveryNth == 0;
    if (c.keepEveryNth == 1) {
      EXPECT_EQ(FindNextExact(text, pattern, 0), from);
      EXPECT_EQ(FindPrevExactNoCase(text, pattern, last), from);
    }
    EXPECT_EQ(FindNextAmbiguous(text, pattern, 0), allN ? 0 : from);
    EXPECT_EQ(FindNextAmbiguous(text, pattern, from + 1), allN ? from + 1 : -1);
    EXPECT_EQ(FindPrevAmbiguousNoCase(text, pattern, last),
              allN ? last + 1 - static_cast<std::int32_t>(c.length) : from);
  }
}

}  // namespace
}  // namespace strandly::search
