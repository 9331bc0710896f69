#pragma once

// Reference versions of the similarity search for the tests and the benchmark: the literal
// engine, and the indexed one collected into a list.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "similarity/engine.h"

namespace strandly::reference {

struct SimilaritySearchOutput {
  // In the order SimilaritySearchRun::forEach hands them over.
  std::vector<similarity::SimilarityResult> Alignments;
  // The word size of the last attempt (lower than asked for when the fallback lowered it).
  std::int32_t WordSize = 0;
  // The query as it was searched: brought to the letter case of the subject.
  std::string Query;
};

// SearchSimilarity with its alignments collected; a refusal is thrown as a
// std::runtime_error carrying its message.
SimilaritySearchOutput SimilaritySearch(std::string_view query, std::string_view subject,
                                        const similarity::SimilarityParams& params,
                                        const ProgressSink& progress = {},
                                        const similarity::WordSizeSink& wordSize = {});

// The same search done the plain way: every query word looked for in the whole subject by a
// forward text search, every seed extended column by column with its rows built as it goes.
// Slow; the reference that the tests and the benchmark hold the indexed search to. It has
// no alignment limit; refusals as for SimilaritySearch.
SimilaritySearchOutput LiteralSimilaritySearch(std::string_view query, std::string_view subject,
                                               const similarity::SimilarityParams& params,
                                               const ProgressSink& progress = {},
                                               const similarity::WordSizeSink& wordSize = {});

// The report of a list of alignments, as WriteSimilarityReport writes that of a search.
std::string SimilarityReport(std::span<const similarity::SimilarityResult> alignments,
                             std::string_view searchedQuery, std::string_view subject,
                             int dnaPerLine);

}  // namespace strandly::reference
