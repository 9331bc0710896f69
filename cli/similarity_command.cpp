#include "cli/similarity_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "core/alphabet.h"
#include "similarity/engine.h"
#include "similarity/report.h"

namespace strandly::cli {
namespace {

namespace sim = similarity;

std::int32_t ParseParam(const std::string& name, const std::string& text,
                        const sim::ParamRange& range) {
  return ParseIntOption(name, text, range.Min, range.Max);
}

}  // namespace

void AddSimilarityOptions(CLI::App& command, SimilarityCommandOptions& options) {
  command.add_option("QUERY", options.query, "The query sequence (@PATH reads it from a file)")
      ->required();
  command.add_option("--reward", options.reward, "Reward for match, 0..100 (default 2)");
  command.add_option("--mismatch", options.mismatch, "Penalty for mismatch, -20..100 (default -3)");
  command.add_option("--word", options.word, "Word size, 0..100 (default 11)");
  command.add_option("--dropoff", options.dropoff, "Drop-off for extensions, 0..100 (default 5)");
  command.add_option("--gap", options.gap, "Penalty to extend a gap, -20..100 (default -4)");
  command.add_option("--per-line", options.perLine,
                     "Bases per line of the footer's layouts, 10..200 in steps of 10 "
                     "(default 50)");
  command.add_flag("--dust", options.dust,
                   "Low-complexity regions of the query (DUST) start no alignment");
}

int RunSimilarity(const InputOptions& in, const SimilarityCommandOptions& options, Output& out) {
  sim::SimilarityParams params;
  params.RewardForMatch = ParseParam("--reward", options.reward, sim::kRewardForMatchRange);
  params.PenaltyForMismatch =
      ParseParam("--mismatch", options.mismatch, sim::kPenaltyForMismatchRange);
  params.WordSize = ParseParam("--word", options.word, sim::kWordSizeRange);
  params.DropOffForExtension =
      ParseParam("--dropoff", options.dropoff, sim::kDropOffForExtensionRange);
  params.PenaltyToExtendGap = ParseParam("--gap", options.gap, sim::kPenaltyToExtendGapRange);
  const int perLine = ParseIntOption("--per-line", options.perLine, 10, 200, 10);
  params.Dust = options.dust;

  std::string query = ReadSequenceArgument(in, options.query);
  if (!in.raw)
    core::ExtractInPlace(query, in.lower ? core::LetterCase::Lower : core::LetterCase::Upper);
  if (query.empty())
    throw CliError(kInputError, "the query is empty");
  const std::string subject = LoadSequence(in);
  if (subject.empty())
    throw CliError(kInputError, "the sequence is empty");

  // The alignments are built one at a time as the report is written: a query with repeats
  // against a genome can have millions of them.
  const Result<sim::SimilaritySearchRun> run = sim::SearchSimilarity(query, subject, params);
  if (!run)
    throw CliError(kInputError, run.refusal().message);
  if (run->wordSize() != params.WordSize)
    std::fprintf(stderr, "word size: %d\n", static_cast<int>(run->wordSize()));
  sim::WriteSimilarityReport(*run, subject, perLine,
                             [&out](std::string_view piece) { out.write(piece); });
  out.endReport();
  return kSuccess;
}

}  // namespace strandly::cli
