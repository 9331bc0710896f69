#include "similarity/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layouts.h"
#include "tests/support/reference_similarity.h"

namespace strandly::similarity {
namespace {

SimilarityResult Alignment(std::string queryRow, std::string matchRow, std::string subjectRow,
                           std::string_view strand, std::int32_t score, std::int32_t queryStart,
                           std::int32_t queryEnd, std::int32_t subjectStart,
                           std::int32_t subjectEnd) {
  SimilarityResult r;
  r.QueryRow = std::move(queryRow);
  r.MatchRow = std::move(matchRow);
  r.SubjectRow = std::move(subjectRow);
  r.Strand = std::string(strand);
  r.Score = score;
  r.QueryStart = queryStart;
  r.QueryEnd = queryEnd;
  r.SubjectStart = subjectStart;
  r.SubjectEnd = subjectEnd;
  return r;
}

TEST(SimilarityReport, AlignmentLines) {
  struct Case {
    const char* name;
    SimilarityResult alignment;
    std::string text;
  };
  const std::vector<Case> cases = {
      // Twelve columns, one mismatch in column 7: w = 5, rows start in column 13.
      {"worked example",
       Alignment("ACGTACGTACGT", "|||||| |||||", "ACGTACCTACGT", kPlusPlus, 19, 1, 12, 1001, 1012),
       "Score = 19, Identities = 11/12 (91%)\r\n"
       "Strand = Plus / Plus\r\n"
       "Query: 1    ACGTACGTACGT 12\r\n"
       "            |||||| |||||\r\n"
       "Sbjct: 1001 ACGTACCTACGT 1012\r\n"
       "\r\n"
       "\r\n"},
      // Hyphens of both rows count as gaps; percentages are truncated.
      {"gaps in both rows",
       Alignment("ACGT-ACGT", "||||  | |", "ACGTTAC-T", kPlusPlus, 7, 3, 10, 20, 27),
       "Score = 7, Identities = 6/9 (66%), Gaps = 2/9 (22%)\r\n"
       "Strand = Plus / Plus\r\n"
       "Query: 3  ACGT-ACGT 10\r\n"
       "          ||||  | |\r\n"
       "Sbjct: 20 ACGTTAC-T 27\r\n"
       "\r\n"
       "\r\n"},
      // The wider start decides the width (120: w = 4, rows in column 12); the ends do not.
      {"width from the query start",
       Alignment("GATTACA", "|||||||", "GATTACA", kPlusPlus, 14, 120, 126, 5, 11),
       "Score = 14, Identities = 7/7 (100%)\r\n"
       "Strand = Plus / Plus\r\n"
       "Query: 120 GATTACA 126\r\n"
       "           |||||||\r\n"
       "Sbjct: 5   GATTACA 11\r\n"
       "\r\n"
       "\r\n"},
      // On the minus strand the subject line shows the larger position first.
      {"minus strand",
       Alignment("AACCGGTTAC", "||||||||||", "AACCGGTTAC", kPlusMinus, 20, 1, 10, 100, 91),
       "Score = 20, Identities = 10/10 (100%)\r\n"
       "Strand = Plus / Minus\r\n"
       "Query: 1   AACCGGTTAC 10\r\n"
       "           ||||||||||\r\n"
       "Sbjct: 100 AACCGGTTAC 91\r\n"
       "\r\n"
       "\r\n"},
      {"negative score, all gaps but the ends",
       Alignment("A--A", "|  |", "AGGA", kPlusPlus, -4, 9, 10, 9, 12),
       "Score = -4, Identities = 2/4 (50%), Gaps = 2/4 (50%)\r\n"
       "Strand = Plus / Plus\r\n"
       "Query: 9 A--A 10\r\n"
       "         |  |\r\n"
       "Sbjct: 9 AGGA 12\r\n"
       "\r\n"
       "\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlignmentText(c.alignment), c.text) << c.name;
}

TEST(SimilarityReport, NotFoundAndFooter) {
  const std::string expected =
      "Not Found.\r\n"
      "\r\n"
      "------------------------------\r\n"
      "Query: \r\n"
      "1   ACGT         4\r\n"
      "\r\n"
      "Subject: \r\n"
      " 1   ACGTACGTAC   10\r\n"
      "11   GTTT         14\r\n"
      "\r\n"
      "\r\n";
  EXPECT_EQ(reference::SimilarityReport({}, "ACGT", "ACGTACGTACGTTT", 10), expected);
  // A search that finds nothing writes the same report.
  SimilarityParams noWords;
  noWords.WordSize = 0;
  const Result<SimilaritySearchRun> none = SearchSimilarity("ACGT", "ACGTACGTACGTTT", noWords);
  ASSERT_TRUE(none);
  std::string streamed;
  WriteSimilarityReport(*none, "ACGTACGTACGTTT", 10,
                        [&](std::string_view piece) { streamed += piece; });
  EXPECT_EQ(streamed, expected);
}

TEST(SimilarityReport, SearchReportedInOrderWithFooterPerLine) {
  // The query once on each strand (a palindrome), as a report a biologist reads: both
  // alignments, then the query and the subject in the DNA/Number layout.
  const std::string subject = "TTTTGAATTCTTTTCCCCAAAAGGGG";
  const reference::SimilaritySearchOutput found =
      reference::SimilaritySearch("gaattc", subject, {});
  ASSERT_EQ(found.Alignments.size(), 2u);
  const std::string report =
      reference::SimilarityReport(found.Alignments, found.Query, subject, 20);
  const std::string expected =
      "Score = 12, Identities = 6/6 (100%)\r\n"
      "Strand = Plus / Plus\r\n"
      "Query: 1 GAATTC 6\r\n"
      "         ||||||\r\n"
      "Sbjct: 5 GAATTC 10\r\n"
      "\r\n"
      "\r\n"
      "Score = 12, Identities = 6/6 (100%)\r\n"
      "Strand = Plus / Minus\r\n"
      "Query: 1  GAATTC 6\r\n"
      "          ||||||\r\n"
      "Sbjct: 10 GAATTC 5\r\n"
      "\r\n"
      "\r\n"
      "------------------------------\r\n"
      "Query: \r\n"
      "1   GAATTC                  6\r\n"
      "\r\n"
      "Subject: \r\n"
      " 1   TTTTGAATTC TTTTCCCCAA   20\r\n"
      "21   AAGGGG                  26\r\n"
      "\r\n"
      "\r\n";
  EXPECT_EQ(report, expected);

  // The report written straight from a search is the same text.
  const Result<SimilaritySearchRun> run = SearchSimilarity("gaattc", subject, {});
  ASSERT_TRUE(run);
  std::string streamed;
  std::vector<int> progress;
  WriteSimilarityReport(
      *run, subject, 20, [&](std::string_view piece) { streamed += piece; },
      [&](int v) { progress.push_back(v); });
  EXPECT_EQ(streamed, expected);
  EXPECT_EQ(progress, (std::vector<int>{79, 86}));  // 79 + k * 15 / 2
}

TEST(SimilarityReport, ProgressOncePerValueAndCancel) {
  // 20 A against 100 A: 99 alignments.
  const std::string subject(100, 'A');
  const Result<SimilaritySearchRun> run = SearchSimilarity(std::string(20, 'A'), subject, {});
  ASSERT_TRUE(run);
  ASSERT_EQ(run->size(), 99);
  std::vector<int> progress;
  auto ignore = [](std::string_view) {};
  WriteSimilarityReport(*run, subject, 50, ignore, [&](int v) { progress.push_back(v); });
  std::vector<int> expected;
  for (int v = 79; v <= 93; ++v)
    expected.push_back(v);
  EXPECT_EQ(progress, expected);

  // A set cancel flag stops the report before its first alignment.
  CancelFlag cancel{true};
  std::string written;
  EXPECT_THROW(
      WriteSimilarityReport(
          *run, subject, 50, [&](std::string_view piece) { written += piece; }, {}, &cancel),
      Cancelled);
  EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace strandly::similarity
