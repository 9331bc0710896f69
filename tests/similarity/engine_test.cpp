#include "similarity/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/alphabet.h"
#include "similarity/dust.h"
#include "tests/support/reference_similarity.h"

namespace strandly::similarity {
namespace {

using Results = std::vector<SimilarityResult>;

SimilarityParams Params(int reward, int mismatch, int word, int dropOff, int gap) {
  SimilarityParams p;
  p.RewardForMatch = reward;
  p.PenaltyForMismatch = mismatch;
  p.WordSize = word;
  p.DropOffForExtension = dropOff;
  p.PenaltyToExtendGap = gap;
  return p;
}

std::string Describe(const SimilarityResult& r) {
  std::ostringstream s;
  s << r.Strand << " score " << r.Score << " q " << r.QueryStart << ".." << r.QueryEnd << " s "
    << r.SubjectStart << ".." << r.SubjectEnd << "\n  " << r.QueryRow << "\n  " << r.MatchRow
    << "\n  " << r.SubjectRow;
  return s.str();
}

std::string Describe(const Results& results) {
  std::string text;
  for (const SimilarityResult& r : results)
    text += Describe(r) + "\n";
  return text;
}

// Runs both engines and insists that they agree in everything they report.
reference::SimilaritySearchOutput SearchBoth(const std::string& query, const std::string& subject,
                                             const SimilarityParams& params) {
  std::vector<std::int32_t> fastSizes, literalSizes;
  const reference::SimilaritySearchOutput fast = reference::SimilaritySearch(
      query, subject, params, {}, [&](std::int32_t w) { fastSizes.push_back(w); });
  const reference::SimilaritySearchOutput literal = reference::LiteralSimilaritySearch(
      query, subject, params, {}, [&](std::int32_t w) { literalSizes.push_back(w); });
  EXPECT_EQ(fast.WordSize, literal.WordSize);
  EXPECT_EQ(fast.Query, literal.Query);
  EXPECT_EQ(fastSizes, literalSizes);
  EXPECT_TRUE(fast.Alignments == literal.Alignments) << "fast:\n"
                                                     << Describe(fast.Alignments) << "literal:\n"
                                                     << Describe(literal.Alignments);
  return fast;
}

// --- Worked examples --------------------------------------------------------------------

// Eleven bases that occur nowhere else in the examples, on either strand.
constexpr const char* kSeed = "GATTCCAGTAC";

struct Example {
  const char* name;
  std::string query;
  std::string subject;
  SimilarityParams params;
  // The best alignment.
  std::string queryRow, matchRow, subjectRow;
  std::int32_t score, queryStart, queryEnd, subjectStart, subjectEnd;
  std::size_t count;  // number of alignments reported
};

std::vector<Example> Examples() {
  const std::string seed = kSeed;
  const SimilarityParams defaults;
  std::vector<Example> e;
  // The whole query occurs once: every seed gives the same alignment and one copy stays.
  e.push_back({"exact", "ATTGCAGGCTTACCGATGTCAAGT", "CCCCATTGCAGGCTTACCGATGTCAAGTCCCC", defaults,
               "ATTGCAGGCTTACCGATGTCAAGT", std::string(24, '|'), "ATTGCAGGCTTACCGATGTCAAGT", 48, 1,
               24, 5, 28, 1});
  // Leftward: the gap in the subject fails at the first difference (no G in the query), so
  // at the second difference, where it would score best, it is not taken.
  e.push_back({"left marks persist", "TCATTCA" + seed, "GGTTCTTCG" + seed,
               Params(2, -3, 11, 20, -4), "TCATTCA" + seed, "|  ||| " + std::string(11, '|'),
               "TTCTTCG" + seed, 21, 1, 18, 3, 20, 1});
  // The mirror image on the right: marks are cleared at every difference, so the gap wins.
  e.push_back({"right marks cleared", seed + "ACTTACT", seed + "GCTTCTTGG",
               Params(2, -3, 11, 20, -4), seed + "ACTTACT", std::string(11, '|') + " ||| ||",
               seed + "GCTT-CT", 25, 1, 18, 1, 17, 1});
  // One mismatch followed by an identical pair: 22 - 3 + 2 = 21 > 17, the extension goes on.
  e.push_back({"mismatch bridged", seed + "ACGT", seed + "TCGT", defaults, seed + "ACGT",
               std::string(11, '|') + " |||", seed + "TCGT", 25, 1, 15, 1, 15, 1});
  // Three mismatches before the next identical pair: the run stops when the score has
  // fallen to 16 <= 17, so that direction ends and the mismatches are not added.
  e.push_back({"mismatch not bridged", seed + "AAAGTC", seed + "CCCGTC", defaults, seed,
               std::string(11, '|'), seed, 22, 1, 11, 1, 11, 1});
  // An extra G in the query: the mismatch run reaches an identical pair at once (-1 against
  // -2 for the gap), and the gap is taken only at the next difference.
  e.push_back({"extra residue as mismatch", seed + "AGGTCA", seed + "GGTCA", defaults,
               seed + "AGGTCA", std::string(11, '|') + " | |||", seed + "GG-TCA", 23, 1, 17, 1, 16,
               1});
  // Equal scores: the gap in the subject before the gap in the query ...
  e.push_back({"tie of the two gaps", seed + "ACTTT", seed + "CATTT", Params(2, -20, 11, 5, -4),
               seed + "AC-TTT", std::string(11, '|') + " | |||", seed + "-CATTT", 22, 1, 16, 1, 16,
               1});
  // ... and either gap before the mismatch run.
  e.push_back({"ties of a gap and the mismatch run", seed + "AGGTT", seed + "GGGTT",
               Params(2, -4, 11, 5, -4), seed + "AGG-TT", std::string(11, '|') + " || ||",
               seed + "-GGGTT", 22, 1, 16, 1, 16, 1});
  // A large drop-off lets a gap skip many residues to reach the next identical pair, here
  // ten C that the query lacks (neither the other gap nor a mismatch run ever meets an
  // identical pair).
  e.push_back({"long gap", seed + "AGTAGTAGT", seed + "CCCCCCCCCCAGTAGTAGT",
               Params(2, -3, 11, 100, -4), seed + "----------AGTAGTAGT",
               std::string(11, '|') + std::string(10, ' ') + std::string(9, '|'),
               seed + "CCCCCCCCCCAGTAGTAGT", 0, 1, 20, 1, 30, 1});
  return e;
}

TEST(SimilaritySearch, WorkedExamples) {
  for (const Example& ex : Examples()) {
    SCOPED_TRACE(ex.name);
    const reference::SimilaritySearchOutput out = SearchBoth(ex.query, ex.subject, ex.params);
    ASSERT_FALSE(out.Alignments.empty());
    const SimilarityResult& best = out.Alignments.front();
    EXPECT_EQ(best.QueryRow, ex.queryRow);
    EXPECT_EQ(best.MatchRow, ex.matchRow);
    EXPECT_EQ(best.SubjectRow, ex.subjectRow);
    EXPECT_EQ(best.Strand, kPlusPlus);
    EXPECT_EQ(best.Score, ex.score);
    EXPECT_EQ(best.QueryStart, ex.queryStart);
    EXPECT_EQ(best.QueryEnd, ex.queryEnd);
    EXPECT_EQ(best.SubjectStart, ex.subjectStart);
    EXPECT_EQ(best.SubjectEnd, ex.subjectEnd);
    EXPECT_EQ(out.Alignments.size(), ex.count) << Describe(out.Alignments);
    EXPECT_EQ(out.WordSize, ex.params.WordSize);
  }
}

TEST(SimilaritySearch, PalindromeIsFoundOnBothStrands) {
  std::vector<std::int32_t> sizes;
  const reference::SimilaritySearchOutput out = reference::SimilaritySearch(
      "GAATTC", "TTTTGAATTCTTTT", {}, {}, [&](std::int32_t w) { sizes.push_back(w); });
  // The default word of 11 does not fit a 6-base query; the fallback lowers it to 6.
  EXPECT_EQ(out.WordSize, 6);
  EXPECT_EQ(sizes, (std::vector<std::int32_t>{10, 9, 8, 7, 6}));
  ASSERT_EQ(out.Alignments.size(), 2u) << Describe(out.Alignments);
  // Equal scores: the lower SubjectStart first.
  const SimilarityResult& plus = out.Alignments[0];
  const SimilarityResult& minus = out.Alignments[1];
  EXPECT_EQ(plus.Strand, kPlusPlus);
  EXPECT_EQ(std::tie(plus.Score, plus.SubjectStart, plus.SubjectEnd), std::make_tuple(12, 5, 10));
  EXPECT_EQ(minus.Strand, kPlusMinus);
  EXPECT_EQ(std::tie(minus.Score, minus.SubjectStart, minus.SubjectEnd),
            std::make_tuple(12, 10, 5));
  EXPECT_EQ(minus.SubjectRow, "GAATTC");
  SearchBoth("GAATTC", "TTTTGAATTCTTTT", {});
}

TEST(SimilaritySearch, MinusStrandPositionsCountOnTheSubjectAsWritten) {
  // Ninety bases that hold no ten-base word of the query on either strand, then ten whose
  // reverse complement is the query: positions 1..10 of the reverse complement.
  std::string subject;
  for (int k = 0; k < 30; ++k)
    subject += "CAT";
  const std::string query = "AACCGGTTAC";
  subject += core::ReverseComplement(query);
  ASSERT_EQ(subject.size(), 100u);
  const reference::SimilaritySearchOutput out =
      SearchBoth(query, subject, Params(2, -3, 10, 5, -4));
  ASSERT_EQ(out.Alignments.size(), 1u) << Describe(out.Alignments);
  const SimilarityResult& r = out.Alignments[0];
  EXPECT_EQ(r.Strand, kPlusMinus);
  EXPECT_EQ(r.SubjectStart, 100);
  EXPECT_EQ(r.SubjectEnd, 91);
  EXPECT_EQ(r.SubjectRow, query);
}

TEST(SimilaritySearch, SeedsAtTheEndsAreNotExtendedPastThem) {
  const std::string seed = kSeed;
  // The seed starts the subject and ends the query: nothing to the left in the subject,
  // nothing to the right in the query, although both continue with identical letters.
  const reference::SimilaritySearchOutput out =
      SearchBoth("TTTT" + seed, seed + "TTTT", Params(2, -3, 11, 5, -4));
  ASSERT_EQ(out.Alignments.size(), 1u);
  EXPECT_EQ(out.Alignments[0].QueryRow, seed);
  EXPECT_EQ(std::tie(out.Alignments[0].QueryStart, out.Alignments[0].SubjectStart),
            std::make_tuple(5, 1));
}

TEST(SimilaritySearch, EndsOfTheFallback) {
  struct Case {
    const char* name;
    std::string query, subject;
    int word;
    std::int32_t lastWord;
    std::vector<std::int32_t> lowered;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"word 0 finds nothing at once", "ACGT", "ACGTACGT", 0, 0, {}, 0},
      {"word 1 without a hit ends", "A", "CCCC", 1, 1, {}, 0},
      {"lowered to 1, still nothing", "AA", "CCCC", 3, 1, {2, 1}, 0},
      {"word longer than the query",
       "ACGTTGCA",
       "GGACGTTGCAGG",
       100,
       8,
       {99, 98, 97, 96, 95, 94, 93, 92, 91, 90, 89, 88, 87, 86, 85, 84, 83, 82, 81, 80, 79, 78, 77,
        76, 75, 74, 73, 72, 71, 70, 69, 68, 67, 66, 65, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54,
        53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31,
        30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> lowered;
    const reference::SimilaritySearchOutput out =
        reference::SimilaritySearch(c.query, c.subject, Params(2, -3, c.word, 5, -4), {},
                                    [&](std::int32_t w) { lowered.push_back(w); });
    EXPECT_EQ(out.WordSize, c.lastWord);
    EXPECT_EQ(lowered, c.lowered);
    EXPECT_EQ(out.Alignments.size(), c.count) << Describe(out.Alignments);
    SearchBoth(c.query, c.subject, Params(2, -3, c.word, 5, -4));
  }
}

TEST(SimilaritySearch, DuplicatesAcrossStrandsKeepTheFirstMet) {
  // Only a self-complementary letter (S, W, N) could pair with itself on both strands at the
  // same four positions, and such a letter starts no alignment.
  const reference::SimilaritySearchOutput out = SearchBoth("S", "S", Params(2, -3, 1, 5, -4));
  EXPECT_TRUE(out.Alignments.empty());
}

TEST(SimilaritySearch, QueryTakesTheCaseOfTheSubject) {
  struct Case {
    std::string subject;
    std::string searched;
  };
  // Only an upper-case IUPAC letter first makes the query upper case.
  const std::vector<Case> cases = {
      {"ACGTacgt", "ACGTN"}, {"acgtACGT", "acgtn"}, {"Nacgt", "ACGTN"}, {"Xacgt", "acgtn"},
      {"1ACGT", "acgtn"},    {"EACGT", "acgtn"},    {"YACGT", "ACGTN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdjustQueryCase("AcGtN", c.subject), c.searched) << c.subject;
    EXPECT_EQ(reference::SimilaritySearch("AcGtN", c.subject, {}).Query, c.searched) << c.subject;
  }
  // Bytes are compared as they are: a lower-case subject with an upper-case start mismatches.
  const reference::SimilaritySearchOutput mixed = SearchBoth("acgtacgtacgt", "Aacgtacgtacgt", {});
  EXPECT_EQ(mixed.Query, "ACGTACGTACGT");
}

TEST(SimilaritySearch, ProgressRunsThroughBothStrandsOfEachAttempt) {
  const std::string seed = kSeed;
  for (const bool literal : {false, true}) {
    SCOPED_TRACE(literal ? "literal" : "indexed");
    std::vector<int> values;
    const ProgressSink sink = [&](int v) { values.push_back(v); };
    // The first attempt (the whole query as one word) finds nothing, the second finds the
    // query less its last base.
    const std::string found = "TTGCA" + seed + "TTGCATTGCAGG";
    const std::string query = found + "A";
    const std::string subject = "CCCC" + found + "CCCC";
    const auto out =
        literal ? reference::LiteralSimilaritySearch(query, subject, Params(2, -3, 29, 5, -4), sink)
                : reference::SimilaritySearch(query, subject, Params(2, -3, 29, 5, -4), sink);
    ASSERT_EQ(out.WordSize, 28);
    ASSERT_FALSE(values.empty());
    int attempts = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
      EXPECT_GE(values[k], 0);
      EXPECT_LE(values[k], 80);
      if (k > 0) {
        EXPECT_NE(values[k], values[k - 1]);
        if (values[k] < values[k - 1]) {
          ++attempts;
          EXPECT_EQ(values[k - 1], 80);
        }
      }
    }
    EXPECT_EQ(attempts, 1);  // progress starts again once, for the second attempt
    EXPECT_EQ(values.back(), 80);
    EXPECT_NE(std::find(values.begin(), values.end(), 40), values.end());
  }
}

// --- Differential test: the indexed engine against the literal one ---------------------

std::string ReadLambda() {
  std::ifstream in(STRANDLY_LAMBDA, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  text.erase(0, text.find('\n'));  // the header line's letters are no bases
  std::string bases = core::ExtractBases(text);
  core::ToUpperAscii(bases);
  return bases;
}

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : m_rng(seed) {}

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

  std::string randomText(int length, std::string_view alphabet) {
    std::string s(static_cast<std::size_t>(length), 'A');
    for (char& c : s)
      c = alphabet[static_cast<std::size_t>(uniform(0, static_cast<int>(alphabet.size()) - 1))];
    return s;
  }

  // A subject of one of several kinds: plain random bases, bases with ambiguity letters,
  // low-complexity repeats, lower case, or a stretch of lambda.
  std::string subject(const std::string& lambda, int maxLength) {
    const int length = uniform(1, maxLength);
    switch (uniform(0, 5)) {
      case 0:
        return randomText(length, "ACGT");
      case 1:
        return randomText(length, "ACGTACGTACGTNRYSWKMBDHV");
      case 2: {
        const std::string unit = randomText(uniform(1, 4), "ACGT");
        std::string s;
        while (static_cast<int>(s.size()) < length)
          s += chance(0.1) ? randomText(1, "ACGT") : unit;
        return s.substr(0, static_cast<std::size_t>(length));
      }
      case 3: {
        std::string s = randomText(length, "ACGT");
        if (chance(0.5))
          core::ToLowerAscii(s);
        return s;
      }
      default: {
        const int start = uniform(0, static_cast<int>(lambda.size()) - length);
        return lambda.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
      }
    }
  }

  // A query cut from either strand of the subject and changed by substitutions, insertions
  // and deletions, or a random text.
  std::string query(const std::string& subject, int maxLength) {
    if (chance(0.1) || subject.empty())
      return randomText(uniform(1, maxLength), "ACGT");
    const int length = std::min(uniform(1, maxLength), static_cast<int>(subject.size()));
    const int start = uniform(0, static_cast<int>(subject.size()) - length);
    std::string q =
        subject.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    if (chance(0.4))
      q = core::ReverseComplement(q);
    const double rate = chance(0.3) ? 0.0 : chance(0.5) ? 0.02 : 0.1;
    std::string out;
    for (const char c : q) {
      if (chance(rate)) {
        switch (uniform(0, 2)) {
          case 0:
            out += randomText(1, "ACGT");  // substitution (sometimes by the same letter)
            break;
          case 1:
            out += c;
            out += randomText(uniform(1, 3), "ACGT");  // insertion
            break;
          default:
            break;  // deletion
        }
      } else {
        out += c;
      }
    }
    if (out.empty())
      out = q.substr(0, 1);
    return out;
  }

  // Parameters across their whole ranges, zero and positive penalties included, with the
  // word size mostly where seeds occur and sometimes above the query length.
  SimilarityParams params(int queryLength) {
    SimilarityParams p;
    p.RewardForMatch = chance(0.6) ? uniform(0, 5) : uniform(0, 100);
    p.PenaltyForMismatch = chance(0.6) ? uniform(-6, 1) : uniform(-20, 100);
    p.PenaltyToExtendGap = chance(0.6) ? uniform(-6, 1) : uniform(-20, 100);
    p.DropOffForExtension = chance(0.6) ? uniform(0, 12) : uniform(0, 100);
    const int roll = uniform(0, 9);
    p.WordSize = roll == 0   ? uniform(0, 100)
                 : roll == 1 ? queryLength + uniform(1, 3)
                 : roll <= 3 ? uniform(1, 4)
                             : uniform(5, 14);
    p.Dust = chance(0.2);
    return p;
  }

 private:
  std::mt19937 m_rng;
};

TEST(SimilaritySearch, SeedsOfOtherLettersAndTheAlignmentLimit) {
  const std::string polyA(3000, 'A');
  const struct {
    const char* name;
    std::string query, subject;
    std::int64_t limit;
    bool tooMany;
    std::size_t alignments;
  } cases[] = {
      // N stands for any base: a run of N against a run of N tells nothing.
      {"N against N", std::string(50, 'N'), std::string(5000, 'N'), 100, false, 0},
      {"n against n", std::string(50, 'n'), std::string(5000, 'n'), 100, false, 0},
      {"R against R", std::string(50, 'R'), std::string(500, 'R'), 100, false, 0},
      // The word size falls to 5: the A words seed, and extension runs through the N.
      {"N inside", "AAAAANAAAAA", "CCAAAAANAAAAACC", 100, false, 3},
      {"poly-A under the limit", std::string(20, 'A'), std::string(100, 'A'), 1000, false, 99},
      {"poly-A over the limit", std::string(50, 'A'), polyA, 1000, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimilarityParams params;
    params.MaxAlignments = c.limit;
    if (c.tooMany) {
      const Result<SimilaritySearchRun> run = SearchSimilarity(c.query, c.subject, params);
      ASSERT_FALSE(run);
      EXPECT_EQ(run.refusal().message,
                "too many alignments: the query or the sequence is highly repetitive");
      continue;
    }
    const reference::SimilaritySearchOutput out = SearchBoth(c.query, c.subject, params);
    EXPECT_EQ(out.Alignments.size(), c.alignments);
  }
}

TEST(SimilaritySearch, DustMasksLowComplexityQueryRegions) {
  const std::string random = "GATCCTAGTACGGATTCAGCATGCTTACGAGTCAATCGGTAC";
  const struct {
    std::string sequence;
    std::size_t maskedFrom, maskedTo;  // the masked bases [from, to); from == to: none
  } cases[] = {
      {random, 0, 0},
      {std::string(100, 'A'), 0, 100},
      {std::string(100, 'a'), 0, 100},
      {random + std::string(60, 'T') + random, random.size(), random.size() + 60},
      {std::string(100, 'N'), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    const std::vector<bool> mask = DustMask(c.sequence);
    ASSERT_EQ(mask.size(), c.sequence.size());
    for (std::size_t k = 0; k < mask.size(); ++k) {
      // The region is masked; intervals that hold most of it reach a little past its edges.
      if (c.maskedFrom == c.maskedTo || k + 20 < c.maskedFrom || k >= c.maskedTo + 20) {
        EXPECT_FALSE(mask[k]) << k;
      } else if (k >= c.maskedFrom && k < c.maskedTo) {
        EXPECT_TRUE(mask[k]) << k;
      }
    }
  }
  // With the filter a poly-A query finds nothing in poly-A; without it, every diagonal.
  SimilarityParams params;
  params.Dust = true;
  EXPECT_TRUE(SearchBoth(std::string(60, 'A'), std::string(200, 'A'), params).Alignments.empty());
  const std::vector<bool> starts = SeedStarts(random + std::string(60, 'A') + random, 11, true);
  EXPECT_TRUE(starts[0]);
  EXPECT_FALSE(starts[random.size() + 10]);
  EXPECT_TRUE(SeedStarts(random + std::string(60, 'A') + random, 11, false)[random.size() + 10]);
}

// The masked intervals of 8 kb of E. coli with planted (CA)500, (CAT)300 and shorter repeats,
// as the common DUST masking program writes them with its defaults (window 64, level 20).
TEST(SimilaritySearch, DustMasksWhatTheCommonMaskingProgramMasks) {
  std::ifstream fasta(STRANDLY_SIMILARITY_DATA "/dust_fixture.fasta");
  std::ifstream intervals(STRANDLY_SIMILARITY_DATA "/dust_fixture.intervals");
  ASSERT_TRUE(fasta && intervals);
  std::string sequence, line, expected;
  while (std::getline(fasta, line)) {
    if (!line.empty() && line[0] != '>')
      sequence += line;
  }
  while (std::getline(intervals, line)) {
    if (!line.empty() && line[0] != '>')
      expected += line + "\n";
  }
  const std::vector<bool> mask = DustMask(sequence);
  std::string masked;
  for (std::size_t k = 0; k < mask.size(); ++k) {
    if (mask[k] && (k == 0 || !mask[k - 1])) {
      std::size_t end = k;
      while (end + 1 < mask.size() && mask[end + 1])
        ++end;
      masked += std::to_string(k) + " - " + std::to_string(end) + "\n";
    }
  }
  EXPECT_EQ(masked, expected);
}

TEST(SimilaritySearch, IndexedEngineAgreesWithLiteralOne) {
  const std::string lambda = ReadLambda();
  ASSERT_EQ(lambda.size(), 48502u);
  Generator gen(20240611);
  int withAlignments = 0;
  int lowered = 0;
  constexpr int kCases = 3000;
  for (int n = 0; n < kCases; ++n) {
    // Short words seed almost everywhere, so they get shorter texts to keep the literal
    // engine quick.
    std::string subject = gen.subject(lambda, gen.chance(0.5) ? 120 : 600);
    std::string query = gen.query(subject, gen.chance(0.8) ? 40 : 150);
    SimilarityParams params = gen.params(static_cast<int>(query.size()));
    if (params.WordSize <= 4 && subject.size() > 200)
      subject.resize(200);
    SCOPED_TRACE("case " + std::to_string(n) + ": query " + query + " subject " + subject +
                 " params " + std::to_string(params.RewardForMatch) + " " +
                 std::to_string(params.PenaltyForMismatch) + " " + std::to_string(params.WordSize) +
                 " " + std::to_string(params.DropOffForExtension) + " " +
                 std::to_string(params.PenaltyToExtendGap));
    const reference::SimilaritySearchOutput out = SearchBoth(query, subject, params);
    withAlignments += !out.Alignments.empty();
    lowered += out.WordSize != params.WordSize;
    if (HasFailure())
      return;
  }
  // The cases must exercise both outcomes and the fallback, or they prove little.
  EXPECT_GT(withAlignments, kCases / 2);
  EXPECT_GT(lowered, kCases / 20);
}

TEST(SimilaritySearch, IndexedEngineAgreesOnLambdaGenes) {
  // Longer queries against the whole genome, as the program is used: a stretch of lambda,
  // lightly changed, on either strand.
  const std::string lambda = ReadLambda();
  Generator gen(7);
  for (int n = 0; n < 12; ++n) {
    const int length = gen.uniform(200, 1500);
    const int start = gen.uniform(0, static_cast<int>(lambda.size()) - length);
    std::string query = gen.query(
        lambda.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)), length);
    SimilarityParams params;
    params.WordSize = gen.uniform(8, 14);
    if (n % 3 == 1)
      params.DropOffForExtension = gen.uniform(10, 40);
    SCOPED_TRACE("lambda case " + std::to_string(n));
    const reference::SimilaritySearchOutput out = SearchBoth(query, lambda, params);
    EXPECT_FALSE(out.Alignments.empty());
  }
}

TEST(SimilaritySearch, RunHandsOverTheSameAlignmentsFromSortedRunsOnDisk) {
  // Short words on lambda give thousands of alignments; a tiny memory budget sends them to
  // the temporary file in many sorted runs, which must merge back into the same order.
  const std::string lambda = ReadLambda();
  const std::string query = lambda.substr(20000, 300) + "ACGT" + lambda.substr(30500, 200);
  SimilarityParams params;
  params.WordSize = 7;
  const reference::SimilaritySearchOutput whole =
      reference::SimilaritySearch(query, lambda, params);
  ASSERT_GT(whole.Alignments.size(), 1000u);
  for (const std::size_t inMemory : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
    params.RecordsInMemory = inMemory;
    const Result<SimilaritySearchRun> found = SearchSimilarity(query, lambda, params);
    ASSERT_TRUE(found);
    const SimilaritySearchRun& run = *found;
    ASSERT_EQ(run.size(), static_cast<std::int64_t>(whole.Alignments.size()));
    for (int round = 0; round < 2; ++round) {  // it can be read more than once
      std::size_t k = 0;
      bool same = true;
      run.forEach([&](SimilarityResult&& r) {
        same = same && k < whole.Alignments.size() && r == whole.Alignments[k];
        ++k;
      });
      EXPECT_TRUE(same) << inMemory;
      EXPECT_EQ(k, whole.Alignments.size());
    }
  }
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name))
      m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(SimilaritySearch, ARunThatCannotGoToDiskRefusesTheSearch) {
  // The sorted runs go to the temporary folder; when it cannot take them the search is
  // refused with the reason, never carried on in memory.
  const std::string lambda = ReadLambda();
  const std::string query = lambda.substr(20000, 300);
  SimilarityParams params;
  params.WordSize = 7;
  params.RecordsInMemory = 10;
  {
    ScopedEnv tmp("TMPDIR", "/nonexistent-strandly-folder");
    const Result<SimilaritySearchRun> run = SearchSimilarity(query, lambda, params);
    ASSERT_FALSE(run);
    EXPECT_NE(run.refusal().message.find("cannot write a temporary file"), std::string::npos)
        << run.refusal().message;
  }
  // The same search with a usable folder goes through.
  const Result<SimilaritySearchRun> run = SearchSimilarity(query, lambda, params);
  ASSERT_TRUE(run);
  EXPECT_GT(run->size(), 10);
}

TEST(SimilaritySearch, CancelStopsTheSearchInsideOnePosition) {
  // Every query position seeds at every subject position: millions of seeds come before the
  // scan reaches its next reporting point, so only a look at the flag among the seeds stops
  // it before the alignment limit is reached.
  const std::string polyA(5000, 'A');
  CancelFlag cancel{true};
  EXPECT_THROW(SearchSimilarity(polyA, polyA, {}, {{}, {}, &cancel}), Cancelled);
  // Set while it runs: from the first progress report on.
  CancelFlag later{false};
  const ProgressSink sink = [&later](int) { later = true; };
  EXPECT_THROW(
      SearchSimilarity(polyA.substr(0, 100), std::string(200000, 'A'), {}, {sink, {}, &later}),
      Cancelled);
}

}  // namespace
}  // namespace strandly::similarity
