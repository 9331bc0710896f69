#pragma once

#include <string>
#include <vector>

#include "cli/io.h"

namespace strandly::cli {

// How the input reaches a command.
struct InputOptions {
  std::string file;    // "" or "-" for standard input
  bool raw = false;    // hand the bytes to the command unchanged
  bool lower = false;  // extract in lower case instead of upper case
  bool asText = false;  // extract the whole input, even when it is a record file
};

// Reads the input and, unless raw, applies the main window's base extraction: to the
// sequence lines of its records when it is a record file (unless asText), else to all of it.
std::string LoadSequence(const InputOptions& in);

// Keeps only the sequence lines of a record file, unless raw or asText; returns the number
// of records (0 for plain text, which is left as it is).
std::size_t ApplyRecordRule(const InputOptions& in, std::string& text);

// A sequence argument ("@PATH" read from a file, which may be a record file) before extraction.
std::string ReadSequenceArgument(const InputOptions& in, const std::string& argument);

// Parses an integer option; CliError 3 when the text is not a whole number, 2 when it lies
// outside [lo, hi] or is not a multiple of `step` counted from lo.
int ParseIntOption(const std::string& name, const std::string& text, int lo, int hi, int step = 1);

int RunExtract(const InputOptions& in, Output& out);
int RunComposition(const InputOptions& in, Output& out);
int RunRevcomp(const InputOptions& in, Output& out);
int RunReverse(const InputOptions& in, Output& out);
int RunTranslate(const InputOptions& in, Output& out);
int RunNumber(const InputOptions& in, const std::string& perLine, bool aminoAcids, Output& out);
int RunCodons(const InputOptions& in, const std::string& perLine, Output& out);

struct FindOptions {
  std::string pattern;
  bool ambiguous = false;
  bool caseSensitive = false;
  std::string before;  // empty: every match
};
int RunFind(const InputOptions& in, const FindOptions& options, Output& out);

struct TmCommandOptions {
  std::vector<std::string> oligos;
  std::string method = "auto";
  std::string salt = "0.05";
  std::string formamide = "0";
};
int RunTm(const TmCommandOptions& options, Output& out);

}  // namespace strandly::cli
