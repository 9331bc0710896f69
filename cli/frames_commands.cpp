#include "cli/frames_commands.h"

#include <CLI/CLI.hpp>

#include <cfloat>
#include <cmath>

#include "frames/genetic_code.h"
#include "frames/orf_finder.h"
#include "frames/six_frames.h"

namespace strandly::cli {
namespace {

const frames::GeneticCode& ParseCode(const std::string& text) {
  // Any number that is not the id of a code (0, 7, 2.5, 1e9) gets the list of the codes.
  const double value = ParseNumberOption("--code", text, -DBL_MAX, DBL_MAX);
  const bool whole = std::abs(value) < 1e6 && value == std::floor(value);
  const frames::GeneticCode* code =
      whole ? frames::FindGeneticCode(static_cast<int>(value)) : nullptr;
  if (code == nullptr) {
    throw CliError(kUsageError, "--code " + text + " is not a genetic code (" +
                                    std::string(frames::GeneticCodeIdList()) + ")");
  }
  return *code;
}

}  // namespace

void AddTranslateFrameOptions(CLI::App& command, TranslateFrameOptions& options) {
  command
      .add_option("--frame", options.frame,
                  "Reading frame: 1, 2, 3, -1, -2, -3 (reverse strand from its last base) "
                  "or all")
      ->check(CLI::IsMember({"1", "2", "3", "-1", "-2", "-3", "+1", "+2", "+3", "all"}));
  command.add_option("--code", options.code, "NCBI genetic code (translation table), default 1");
}

int RunTranslateFrames(const InputOptions& in, const TranslateFrameOptions& options, Output& out) {
  const frames::GeneticCode& code = ParseCode(options.code.empty() ? "1" : options.code);
  const std::string text = LoadSequence(in);
  if (options.frame == "all") {
    for (const int frame : {1, 2, 3, -1, -2, -3}) {
      out.line(">frame " + frames::FrameName(frame));
      out.line(frames::TranslateFrame(text, frame, code));
    }
    return kSuccess;
  }
  const int frame = options.frame.empty() ? 1 : std::stoi(options.frame);
  out.line(frames::TranslateFrame(text, frame, code));
  return kSuccess;
}

void AddOrfsOptions(CLI::App& command, OrfsCommandOptions& options) {
  command.add_option("--min-length", options.minLength,
                     "Shortest protein to report, in codons without the stop (default 100)");
  command.add_option("--code", options.code, "NCBI genetic code (translation table), default 1");
  command
      .add_option("--start", options.start,
                  "atg (default), any-start (every start codon of the code) or none (stop "
                  "to stop)")
      ->check(CLI::IsMember({"atg", "any-start", "none"}));
  command.add_flag("--circular", options.circular,
                   "The sequence is circular: ORFs may run through the origin");
  command.add_flag("--nested", options.nested,
                   "Also report the ORFs from later start codons in frame before the same stop");
  command.add_flag("--fasta", options.fasta, "Print the proteins as FASTA instead of the table");
}

int RunOrfs(const InputOptions& in, const OrfsCommandOptions& options, Output& out) {
  frames::OrfOptions o;
  o.minCodons = ParseIntOption("--min-length", options.minLength, 1, 1000000000);
  o.code = ParseCode(options.code).id();
  o.start = options.start == "any-start" ? frames::StartMode::AnyStart
            : options.start == "none"    ? frames::StartMode::None
                                         : frames::StartMode::Atg;
  o.circular = options.circular;
  o.nested = options.nested;
  const std::string text = LoadSequence(in);
  const std::vector<frames::Orf> orfs = frames::FindOrfs(text, o);
  const auto write = [&out](std::string_view piece) { out.write(piece); };
  if (options.fasta) {
    frames::WriteOrfProteins(text, orfs, *frames::FindGeneticCode(o.code), write);
  } else {
    frames::WriteOrfTable(text, orfs, write);
  }
  out.endReport();
  return kSuccess;
}

}  // namespace strandly::cli
