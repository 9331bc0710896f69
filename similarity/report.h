#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/layouts.h"
#include "core/progress.h"
#include "similarity/engine.h"

namespace strandly::similarity {

inline constexpr std::string_view kNotFound = "Not Found.\r\n";
inline constexpr std::string_view kFooterRule = "------------------------------";

// One alignment as the report shows it, each line ended by CR LF:
//   Score = 19, Identities = 11/12 (91%)[, Gaps = G/N (g%)]
//   Strand = Plus / Plus
//   Query: 1    <query row> 12
//               <match row>
//   Sbjct: 1001 <subject row> 1012
// and two empty lines. The rows start in the column after "Query: " and the wider of the
// two start positions plus one blank.
std::string AlignmentText(const SimilarityResult& alignment);

// The whole report: each alignment (or "Not Found." and an empty line), then a rule of 30
// hyphens, "Query: " with the searched query laid out as the DNA/Number page lays out its
// text (`dnaPerLine` per line, groups of 10), and "Subject: " with the subject laid out the
// same way. The progress sink gets 79 + k * 15 / count before alignment k.
void WriteSimilarityReport(std::span<const SimilarityResult> alignments,
                           std::string_view searchedQuery, std::string_view subject, int dnaPerLine,
                           const core::TextWriter& out, const ProgressSink& progress = {});
std::string SimilarityReport(std::span<const SimilarityResult> alignments,
                             std::string_view searchedQuery, std::string_view subject,
                             int dnaPerLine, const ProgressSink& progress = {});

// The same report straight from a search, each alignment built as it is written: the way to
// report a search with millions of alignments. `subject` is the one searched.
void WriteSimilarityReport(const SimilaritySearchRun& run, std::string_view subject, int dnaPerLine,
                           const core::TextWriter& out, const ProgressSink& progress = {});

// The same report for a caller that already holds the DNA/Number page's text: it is
// copied into the footer as it stands.
std::string SimilarityReportWithPage(std::span<const SimilarityResult> alignments,
                                     std::string_view searchedQuery, int dnaPerLine,
                                     std::string_view subjectPage,
                                     const ProgressSink& progress = {});

}  // namespace strandly::similarity
