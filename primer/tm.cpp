#include "primer/tm.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/alphabet.h"
#include "core/format.h"

namespace strandly::primer {

namespace {

bool IsGC(char c) {
  const std::uint8_t letter = core::kLetterClass[static_cast<unsigned char>(c)];
  return letter == core::kLetterG || letter == core::kLetterC;
}
bool IsAT(char c) {
  const std::uint8_t letter = core::kLetterClass[static_cast<unsigned char>(c)];
  return letter == core::kLetterA || letter == core::kLetterT;
}

// Both texts are converted before anything is computed, so a bad text never yields a
// half-computed temperature.
struct ParsedOptions {
  long double salt = 0;
  long double formamide = 0;
};

Refusal NotANumber(const char* name, const char* field, const std::string& text) {
  return Refusal{std::string(name) + " is not a number: '" + text + "'", field};
}

Result<ParsedOptions> ParseOptions(const TmOptions& options) {
  const std::optional<long double> salt = core::ParseNumber(options.saltConc);
  if (!salt) {
    return NotANumber("Salt conc.", kSaltField, options.saltConc);
  }
  const std::optional<long double> formamide = core::ParseNumber(options.formamideConc);
  if (!formamide) {
    return NotANumber("Formamide conc.", kFormamideField, options.formamideConc);
  }
  return ParsedOptions{*salt, *formamide};
}

}  // namespace

std::int32_t CountGC(std::string_view seq) {
  std::int32_t count = 0;
  for (const char c : seq) {
    if (IsGC(c)) {
      ++count;
    }
  }
  return count;
}

float CalcTmWallace(std::string_view seq) {
  // Whole degrees: an integer sum is exact, converted once.
  std::int64_t sum = 0;
  for (const char c : seq) {
    if (IsAT(c)) {
      sum += 2;
    } else if (IsGC(c)) {
      sum += 4;
    }
  }
  return static_cast<float>(sum);
}

float CalcTmGC(std::string_view seq, long double salt, long double formamide) {
  // The step order and the extended intermediates decide the last bit of the float, which
  // shows in the "%.1f" reports and in the Tm window comparison; keep them as they are.
  const long double length = static_cast<long double>(seq.size());
  const long double gc = static_cast<long double>(CountGC(seq));
  long double t = 16.6L * std::log10(salt) + 81.5L;
  t = (gc / length) * 41.0L + t;
  t = t - 500.0L / length;
  t = t - formamide * 0.62L;
  return static_cast<float>(t);
}

Result<float> CalcTm(std::string_view seq, TmMethod method, const TmOptions& options) {
  if (method == TmMethod::tmNN) {
    const auto range = CalcTmNN(seq, options.nn);
    if (const auto* refused = std::get_if<std::string>(&range)) {
      return Refusal{*refused, kNearestNeighbourField};
    }
    return static_cast<float>(std::get<NnTmRange>(range).Low);
  }
  if (method == TmMethod::tmWallace || (method == TmMethod::tmAuto && seq.size() <= 10)) {
    return CalcTmWallace(seq);
  }
  const Result<ParsedOptions> parsed = ParseOptions(options);
  if (!parsed) {
    return parsed.refusal();
  }
  const ParsedOptions& values = *parsed;
  const float t = CalcTmGC(seq, values.salt, values.formamide);
  if (method == TmMethod::tmAuto && t < 20.0f) {
    return CalcTmWallace(seq);
  }
  return t;
}

Status ValidateTmOptions(const TmOptions& options) {
  const Result<ParsedOptions> parsed = ParseOptions(options);
  if (!parsed) {
    return parsed.refusal();
  }
  return Done{};
}

bool SaltIsValid(std::string_view saltText) {
  const std::optional<long double> salt = core::ParseNumber(saltText);
  return salt && *salt > 0;
}

}  // namespace strandly::primer

namespace strandly::primer {

std::string NearestNeighbourHeader(const TmOptions& options) {
  return std::string("Tm calculation method is '") + kNearestNeighbourName + "'. " +
         DescribeNnConditions(options.nn);
}

}  // namespace strandly::primer
