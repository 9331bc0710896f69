#include "similarity/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layouts.h"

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
  EXPECT_EQ(SimilarityReport({}, "ACGT", "ACGTACGTACGTTT", 10), expected);
  // A caller holding the DNA/Number page gets it copied as it stands.
  EXPECT_EQ(SimilarityReportWithPage({}, "ACGT", 10, core::NumberedLayout("ACGTACGTACGTTT", 10)),
            expected);
  EXPECT_EQ(SimilarityReportWithPage({}, "ACGT", 10, "PAGE\r\n"),
            "Not Found.\r\n\r\n------------------------------\r\nQuery: \r\n"
            "1   ACGT         4\r\n\r\nSubject: \r\nPAGE\r\n\r\n\r\n");
}

TEST(SimilarityReport, SearchReportedInOrderWithFooterPerLine) {
  // The query once on each strand (a palindrome), as a report a biologist reads: both
  // alignments, then the query and the subject in the DNA/Number layout.
  const std::string subject = "TTTTGAATTCTTTTCCCCAAAAGGGG";
  const SimilaritySearchOutput found = SimilaritySearch("gaattc", subject, {});
  ASSERT_EQ(found.Alignments.size(), 2u);
  std::vector<int> progress;
  const std::string report = SimilarityReport(found.Alignments, found.Query, subject, 20,
                                              [&](int v) { progress.push_back(v); });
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
  EXPECT_EQ(progress, (std::vector<int>{79, 86}));  // 79 + k * 15 / 2

  // The report written straight from a search is the same text.
  const SimilaritySearchRun run("gaattc", subject, {});
  std::string streamed;
  WriteSimilarityReport(run, subject, 20, [&](std::string_view piece) { streamed += piece; });
  EXPECT_EQ(streamed, expected);
}

TEST(SimilarityReport, ProgressOncePerValue) {
  std::vector<SimilarityResult> many(40, Alignment("A", "|", "A", kPlusPlus, 2, 1, 1, 1, 1));
  std::vector<int> progress;
  SimilarityReport(many, "A", "A", 50, [&](int v) { progress.push_back(v); });
  std::vector<int> expected;
  for (int v = 79; v <= 93; ++v)
    expected.push_back(v);
  EXPECT_EQ(progress, expected);
}

}  // namespace
}  // namespace strandly::similarity
