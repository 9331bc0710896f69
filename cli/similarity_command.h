#pragma once

#include <string>

#include "cli/commands.h"
#include "cli/io.h"

namespace CLI {
class App;
}

namespace strandly::cli {

// The `similarity` options as typed, with the window's defaults.
struct SimilarityCommandOptions {
  std::string query;  // as typed, or @PATH
  std::string reward = "2";
  std::string mismatch = "-3";
  std::string word = "11";
  std::string dropoff = "5";
  std::string gap = "-4";
  std::string perLine = "50";
  bool dust = false;  // mask the query's low-complexity regions
};

// Adds QUERY and the scoring options; the caller adds FILE after them.
void AddSimilarityOptions(CLI::App& command, SimilarityCommandOptions& options);

// The similarity search report of the query against the input. When the fallback lowered
// the word size, "word size: W" goes to standard error.
int RunSimilarity(const InputOptions& in, const SimilarityCommandOptions& options, Output& out);

}  // namespace strandly::cli
