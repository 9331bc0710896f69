#pragma once

#include <string>

#include "cli/commands.h"
#include "cli/io.h"

namespace CLI {
class App;
}

namespace strandly::cli {

// `translate --frame F --code N`: without either option `translate` prints the frame-1
// translation exactly as the AminoAcid page holds it.
struct TranslateFrameOptions {
  std::string frame;  // 1, 2, 3, -1, -2, -3 or all; empty: not given
  std::string code;   // NCBI genetic code id; empty: not given
  bool given() const { return !frame.empty() || !code.empty(); }
};
void AddTranslateFrameOptions(CLI::App& command, TranslateFrameOptions& options);
int RunTranslateFrames(const InputOptions& in, const TranslateFrameOptions& options, Output& out);

// `orfs`: the open reading frames of both strands.
struct OrfsCommandOptions {
  std::string minLength = "100";
  std::string code = "1";
  std::string start = "atg";
  bool circular = false;
  bool nested = false;
  bool fasta = false;
};
void AddOrfsOptions(CLI::App& command, OrfsCommandOptions& options);
int RunOrfs(const InputOptions& in, const OrfsCommandOptions& options, Output& out);

}  // namespace strandly::cli
