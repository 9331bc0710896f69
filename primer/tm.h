#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace strandly::primer {

// Item indexes of the method lists: "AUTO", "GC=4, AT=2", "GC%".
enum class TmMethod { tmAuto = 0, tmWallace = 1, tmGC = 2 };

inline constexpr const char* kDefaultSaltConc = "0.05";
inline constexpr const char* kDefaultFormamideConc = "0";
inline constexpr const char* kSaltMessage = "Salt Conc. must be larger than 0 [mol/L]";

// The solution parameters as the user typed them (mol/L); converted at every calculation.
struct TmOptions {
  std::string saltConc = kDefaultSaltConc;
  std::string formamideConc = kDefaultFormamideConc;
};

// Why a Tm could not be computed: the named option text is not a number.
struct TmError {
  enum class Field { SaltConc, FormamideConc } field;
  std::string text;
  std::string message() const;
};

using TmResult = std::variant<float, TmError>;

std::int32_t CountGC(std::string_view seq);
float CalcTmWallace(std::string_view seq);
// Intermediate arithmetic in extended precision, rounded to float once.
float CalcTmGC(std::string_view seq, long double salt, long double formamide);
// Reads the option texts only where the method needs them.
TmResult CalcTm(std::string_view seq, TmMethod method, const TmOptions& options);

// Checks both option texts before any work: the error for the first text that is not a
// number (salt first), if any. The salt's range is checked separately (SaltIsValid).
std::variant<std::monostate, TmError> ValidateTmOptions(const TmOptions& options);
// The OK test of the option dialog: a number larger than 0.
bool SaltIsValid(std::string_view saltText);

}  // namespace strandly::primer
