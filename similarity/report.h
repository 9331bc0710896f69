#pragma once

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

// What ends every report: a rule of 30 hyphens, "Query: " with the searched query laid out
// as the DNA/Number page lays out its text (`dnaPerLine` per line, groups of 10), and
// "Subject: " with the subject laid out the same way.
void WriteSimilarityFooter(std::string_view searchedQuery, std::string_view subject, int dnaPerLine,
                           const core::TextWriter& out);

// The whole report of a search, each alignment built as it is written (a search may have
// millions of them): each alignment (or "Not Found." and an empty line), then the footer.
// `subject` is the one searched. The progress sink gets 79 + k * 15 / count before
// alignment k, each value once; the cancel flag stops the report with strandly::Cancelled.
void WriteSimilarityReport(const SimilaritySearchRun& run, std::string_view subject, int dnaPerLine,
                           const core::TextWriter& out, const ProgressSink& progress = {},
                           const CancelFlag* cancel = nullptr);

}  // namespace strandly::similarity
