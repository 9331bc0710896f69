#include "cli/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/alphabet.h"
#include "core/format.h"
#include "core/layouts.h"
#include "core/translation.h"
#include "primer/tm.h"
#include "records/record.h"
#include "search/matching.h"

namespace strandly::cli {

namespace {

// More than this many warnings about one file only bury the output.
constexpr std::size_t kMaxRecordWarnings = 20;

}  // namespace

void PrintRecordWarnings(const std::string& source,
                         const std::vector<records::RecordWarning>& warnings) {
  const std::string name = source.empty() || source == "-" ? "standard input" : source;
  const std::size_t shown = std::min(warnings.size(), kMaxRecordWarnings);
  for (std::size_t k = 0; k < shown; ++k)
    PrintWarning(name + " line " + std::to_string(warnings[k].line) + ": " + warnings[k].message);
  if (warnings.size() > shown)
    PrintWarning(name + ": " + std::to_string(warnings.size() - shown) + " more warnings");
}

std::size_t ApplyRecordRule(const InputOptions& in, std::string& text, const std::string& source,
                            bool warned) {
  if (in.raw || in.asText)
    return 0;
  if (!warned) {
    // GenBank and EMBL files say what they hold (length, features, the closing '//'), so a
    // file cut short or damaged shows; a FASTA file has nothing to check against.
    const records::RecordFormat format = records::DetectFormat(text);
    if (format == records::RecordFormat::GenBank || format == records::RecordFormat::Embl)
      PrintRecordWarnings(source, records::ReadRecords(text).warnings);
  }
  return records::KeepSequenceLines(text);
}

std::string ReadSequenceArgument(const InputOptions& in, const std::string& argument) {
  std::string text = ReadArgument(argument);
  if (argument.size() >= 2 && argument[0] == '@')
    ApplyRecordRule(in, text, argument.substr(1));
  return text;
}

std::string LoadSequence(const InputOptions& in) {
  std::string text = ReadInput(in.file);
  ApplyRecordRule(in, text, in.file);
  if (!in.raw) {
    core::ExtractInPlace(text, in.lower ? core::LetterCase::Lower : core::LetterCase::Upper);
  }
  return text;
}

namespace {

std::string shortNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return buffer;
}

long double parseNumberText(const std::string& name, const std::string& text) {
  const auto value = core::ParseNumber(text);
  if (!value)
    throw CliError(kInputError, name + ": '" + text + "' is not a number");
  return *value;
}

}  // namespace

double ParseNumberOption(const std::string& name, const std::string& text, double lo, double hi) {
  const long double value = parseNumberText(name, text);
  if (!(value >= lo && value <= hi)) {
    throw CliError(kUsageError, name + " " + text + " is out of range (" + shortNumber(lo) + ".." +
                                    shortNumber(hi) + ")");
  }
  return static_cast<double>(value);
}

int ParseIntOption(const std::string& name, const std::string& text, int lo, int hi, int step) {
  const long double value = parseNumberText(name, text);
  if (value != std::floor(value))
    throw CliError(kInputError, name + ": '" + text + "' is not a whole number");
  if (value < lo || value > hi || (static_cast<long long>(value) - lo) % step != 0) {
    std::string range = std::to_string(lo) + ".." + std::to_string(hi);
    if (step != 1)
      range += " in steps of " + std::to_string(step);
    throw CliError(kUsageError, name + " " + text + " is out of range (" + range + ")");
  }
  return static_cast<int>(value);
}

void CheckSaltAndFormamide(const std::string& salt, const std::string& formamide) {
  const long double saltValue = parseNumberText("--salt", salt);
  if (!(saltValue > 0))
    throw CliError(kUsageError, primer::kSaltMessage);
  if (saltValue > kMaxSaltMolar) {
    throw CliError(kUsageError, "--salt " + salt + " is out of range (at most " +
                                    shortNumber(kMaxSaltMolar) + " [mol/L])");
  }
  const long double formamideValue = parseNumberText("--formamide", formamide);
  if (formamideValue < 0)
    throw CliError(kUsageError, kFormamideMessage);
}

int RunExtract(const InputOptions& in, Output& out) {
  std::string text = ReadInput(in.file);
  ApplyRecordRule(in, text, in.file);
  // --raw here means the bare extraction, in the case of the input.
  const core::LetterCase letterCase = in.raw     ? core::LetterCase::Keep
                                      : in.lower ? core::LetterCase::Lower
                                                 : core::LetterCase::Upper;
  core::ExtractInPlace(text, letterCase);
  out.line(text);
  return kSuccess;
}

int RunComposition(const InputOptions& in, Output& out) {
  std::string text = ReadInput(in.file);
  const std::size_t records = ApplyRecordRule(in, text, in.file);
  core::BaseCounts counts;
  core::ExtractInPlace(text, core::LetterCase::Keep, &counts);
  std::string summary = core::CompositionSummary(counts);
  if (records > 1)
    summary += ", " + std::to_string(records) + " records";
  out.line(summary);
  return kSuccess;
}

int RunRevcomp(const InputOptions& in, Output& out) {
  std::string text = LoadSequence(in);
  core::ReverseComplementInPlace(text);
  out.line(text);
  return kSuccess;
}

int RunReverse(const InputOptions& in, Output& out) {
  std::string text = LoadSequence(in);
  core::ReverseInPlace(text);
  out.line(text);
  return kSuccess;
}

int RunTranslate(const InputOptions& in, Output& out) {
  const std::string text = LoadSequence(in);
  out.line(core::Translate(text));
  return kSuccess;
}

int RunNumber(const InputOptions& in, const std::string& perLine, bool aminoAcids, Output& out) {
  const int p = ParseIntOption("--per-line", perLine, 10, 200, 10);
  std::string text = LoadSequence(in);
  if (aminoAcids) {
    std::string protein = core::Translate(text);
    text = std::string();
    text.swap(protein);
  }
  core::WriteNumberedLayout(text, p, core::kNumberGroup,
                            [&out](std::string_view piece) { out.write(piece); });
  out.endReport();
  return kSuccess;
}

int RunCodons(const InputOptions& in, const std::string& perLine, Output& out) {
  const int c = ParseIntOption("--per-line", perLine, 1, 100);
  const std::string text = LoadSequence(in);
  const std::string protein = core::Translate(text);
  core::WriteCodonLayout(text, protein, c, [&out](std::string_view piece) { out.write(piece); });
  out.endReport();
  return kSuccess;
}

int RunFind(const InputOptions& in, const FindOptions& options, Output& out) {
  const std::string pattern = ReadArgument(options.pattern);
  if (pattern.empty())
    throw CliError(kInputError, "the pattern is empty");
  const std::string text = LoadSequence(in);
  const auto mode = search::ModeFor(options.ambiguous, options.caseSensitive);
  const auto length = static_cast<std::int32_t>(text.size());
  if (!options.before.empty()) {
    const int pos =
        ParseIntOption("--before", options.before, 1, std::max<std::int32_t>(length, 1));
    if (length == 0)
      return kNothingFound;
    const std::int32_t found = search::FindPrev(mode, text, pattern, pos - 1);
    if (found < 0)
      return kNothingFound;
    out.line(std::to_string(found + 1));
    return kSuccess;
  }
  int status = kNothingFound;
  search::ForEachMatch(mode, text, pattern, 0, [&](std::int32_t found) {
    out.line(std::to_string(found + 1));
    status = kSuccess;
    return found < length;
  });
  return status;
}

int RunTm(const TmCommandOptions& options, Output& out) {
  primer::TmOptions tmOptions;
  tmOptions.saltConc = options.salt;
  tmOptions.formamideConc = options.formamide;
  CheckSaltAndFormamide(options.salt, options.formamide);
  const primer::TmMethod method = options.method == "wallace" ? primer::TmMethod::tmWallace
                                  : options.method == "gc"    ? primer::TmMethod::tmGC
                                                              : primer::TmMethod::tmAuto;
  std::vector<std::string> oligos;
  oligos.reserve(options.oligos.size());
  for (const std::string& argument : options.oligos) {
    oligos.push_back(ReadArgument(argument));
    if (oligos.back().empty())
      throw CliError(kInputError, "an oligo is empty");
  }
  // Every value is computed before the first is printed: an error leaves no partial output.
  std::vector<std::string> lines;
  lines.reserve(oligos.size());
  for (const std::string& oligo : oligos) {
    const float tm = ValueOrExit(primer::CalcTm(oligo, method, tmOptions));
    lines.push_back(core::FormatFloat(tm, 1));
  }
  for (const std::string& text : lines)
    out.line(text);
  return kSuccess;
}

}  // namespace strandly::cli
