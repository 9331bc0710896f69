#pragma once

#include <string>
#include <vector>

#include "cli/io.h"
#include "records/record.h"

namespace strandly::cli {

// How the input reaches a command.
struct InputOptions {
  std::string file;     // "" or "-" for standard input
  bool raw = false;     // hand the bytes to the command unchanged
  bool lower = false;   // extract in lower case instead of upper case
  bool asText = false;  // extract the whole input, even when it is a record file
};

// Reads the input and, unless raw, applies the main window's base extraction: to the
// sequence lines of its records when it is a record file (unless asText), else to all of it.
std::string LoadSequence(const InputOptions& in);

// Keeps only the sequence lines of a record file, unless raw or asText; returns the number
// of records (0 for plain text, which is left as it is). The record reader's warnings about a
// GenBank or EMBL file (`source`: its path, "" or "-" for standard input) go to standard
// error first, unless the caller has read the records and printed them (`warned`).
std::size_t ApplyRecordRule(const InputOptions& in, std::string& text, const std::string& source,
                            bool warned = false);

// The record reader's warnings, one line each: "strandly-cli: warning: FILE line N: ...".
void PrintRecordWarnings(const std::string& source,
                         const std::vector<records::RecordWarning>& warnings);

// A sequence argument ("@PATH" read from a file, which may be a record file) before extraction.
std::string ReadSequenceArgument(const InputOptions& in, const std::string& argument);
// A negative formamide concentration is refused like a salt concentration of 0.
inline constexpr const char* kFormamideMessage = "--formamide must be 0 or more [mol/L]";

// The one number parser of the options (the program's number rule: blanks around, sign,
// decimals, exponent). CliError 3 when the text is not a number (nan and infinities are
// not), 2 when it lies outside [lo, hi].
double ParseNumberOption(const std::string& name, const std::string& text, double lo, double hi);
// An integer option by the same rule; CliError 3 when the number is not whole, 2 when it lies
// outside [lo, hi] or is not a multiple of `step` counted from lo.
int ParseIntOption(const std::string& name, const std::string& text, int lo, int hi, int step = 1);
// The Tm options' salt and formamide texts, checked before any work whatever the method.
// The salt's upper bound is the nearest-neighbour dialog's 10,000 mM of monovalent ions.
inline constexpr double kMaxSaltMolar = 10;
void CheckSaltAndFormamide(const std::string& salt, const std::string& formamide);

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
