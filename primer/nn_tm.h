#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace strandly::primer {

// Item indexes of the salt correction list of the Tm option dialog.
enum class SaltCorrection { SantaLucia1998 = 0, Owczarzy2004 = 1, Owczarzy2008 = 2 };

// The solution of the nearest-neighbour method. Mg2+ and dNTPs enter the first two
// corrections as a monovalent equivalent (von Ahsen et al. 2001); the third uses free Mg2+.
struct NnConditions {
  double MonovalentMm = 50;  // Na+ + K+, mM
  double MagnesiumMm = 1.5;  // mM
  double DntpMm = 0.8;       // all four dNTPs together, mM
  double OligoNm = 250;      // each strand, nM
  SaltCorrection Salt = SaltCorrection::SantaLucia1998;

  bool operator==(const NnConditions&) const = default;
};

inline constexpr double kGasConstant = 1.987;  // cal / (K mol)
inline constexpr double kKelvin = 273.15;
// Expansions of an oligo with ambiguity codes beyond this are refused.
inline constexpr long kMaxExpansions = 4096;

// Why a nearest-neighbour Tm is refused.
std::optional<std::string> ValidateNnConditions(const NnConditions& c);
// Na+ + 120 x sqrt(Mg2+ - dNTP) in mM (the square root term only while Mg2+ exceeds dNTPs).
double MonovalentEquivalentMm(const NnConditions& c);
// "Na+= 50 [mM]. Mg2+= 1.5 [mM]. dNTPs= 0.8 [mM]. Oligo= 250 [nM]. Salt correction: ..."
std::string DescribeNnConditions(const NnConditions& c);
const char* SaltCorrectionName(SaltCorrection s);

// Enthalpy (kcal/mol) and entropy (cal/(K mol), 1 M Na+) of the perfect duplex of an oligo
// with its complement: SantaLucia (1998) unified stacks, initiation with terminal A.T terms,
// the symmetry term for self-complementary oligos. Empty unless A, C, G, T (either case).
struct NnSums {
  double DeltaH = 0;
  double DeltaS = 0;
  bool SelfComplementary = false;
};
std::optional<NnSums> NnDuplexSums(std::string_view seq);

// Tm in deg. C of an oligo of plain bases (at least two).
double NnTmPlain(std::string_view seq, const NnConditions& c);

// Applies the chosen salt correction to 1 M sums: Tm in deg. C. `gcFraction` and `length`
// feed the Owczarzy formulas; `selfComplementary` chooses CT or CT/4.
double NnTmFromSums(double deltaH, double deltaS, int length, double gcFraction,
                    bool selfComplementary, const NnConditions& c);
// The SantaLucia entropy correction per nearest-neighbour step at the equivalent salt.
double SaltEntropyPerStep(const NnConditions& c);

// The Tm of any oligo: plain bases give one value (Low == High); ambiguity codes give the
// lowest and highest Tm over every expansion. Refused: fewer than two bases, a letter that
// is not a base or an ambiguity code, more than kMaxExpansions expansions, bad conditions.
struct NnTmRange {
  double Low = 0;
  double High = 0;
};
std::variant<NnTmRange, std::string> CalcTmNN(std::string_view seq, const NnConditions& c);
// "%.1f", or "LOW-HIGH" when the two differ in print.
std::string FormatTmRange(const NnTmRange& range);

}  // namespace strandly::primer
