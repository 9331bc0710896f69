#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "primer/nn_tm.h"

namespace strandly::primer {

// Item indexes of the method lists: "AUTO", "GC=4, AT=2", "GC%", "Nearest neighbour".
enum class TmMethod { tmAuto = 0, tmWallace = 1, tmGC = 2, tmNN = 3 };
inline constexpr const char* kNearestNeighbourName = "Nearest neighbour";

inline constexpr const char* kDefaultSaltConc = "0.05";
inline constexpr const char* kDefaultFormamideConc = "0";
inline constexpr const char* kSaltMessage = "Salt Conc. must be larger than 0 [mol/L]";

// The solution parameters as the user typed them (mol/L); converted at every calculation.
struct TmOptions {
  // Built from the two texts (brace lists of them keep working as the options grow).
  TmOptions(std::string salt = kDefaultSaltConc, std::string formamide = kDefaultFormamideConc)
      : saltConc(std::move(salt)), formamideConc(std::move(formamide)) {}

  std::string saltConc = kDefaultSaltConc;
  std::string formamideConc = kDefaultFormamideConc;
  NnConditions nn;             // the nearest-neighbour method's solution
  double structureTempC = 37;  // at which hairpin and dimer free energies are given
};

// The fields of the Tm refusals: an option text that is not a number ("Salt conc. is not a
// number: 'x'"), or the nearest-neighbour method's conditions or oligo refused (its message).
inline constexpr const char* kSaltField = "salt";
inline constexpr const char* kFormamideField = "formamide";
inline constexpr const char* kNearestNeighbourField = "nn";

std::int32_t CountGC(std::string_view seq);
float CalcTmWallace(std::string_view seq);
// Intermediate arithmetic in extended precision, rounded to float once.
float CalcTmGC(std::string_view seq, long double salt, long double formamide);
// Reads the option texts only where the method needs them. The nearest-neighbour method
// gives the lowest Tm over the expansions of ambiguity codes (CalcTmNN gives the range).
Result<float> CalcTm(std::string_view seq, TmMethod method, const TmOptions& options);

// Checks both option texts before any work: refused for the first text that is not a
// number (salt first). The salt's range is checked separately (SaltIsValid).
Status ValidateTmOptions(const TmOptions& options);
// The OK test of the option dialog: a number larger than 0.
bool SaltIsValid(std::string_view saltText);
// The header lines of the reports for the nearest-neighbour method, without line ends.
std::string NearestNeighbourHeader(const TmOptions& options);

}  // namespace strandly::primer
