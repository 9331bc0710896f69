#pragma once

#include <cstdint>
#include <string_view>

#include "core/alphabet.h"
#include "primer/primer_search.h"

// The rules of the primer filter chain, one function each, shared by the search and by the
// reference search beside the tests, so that both apply the same rule.
namespace strandly::primer {

// A, C, G, T in either case are 0..3 (so a base's complement is 3 - code); everything else,
// ambiguity letters included, is kNotPlain.
inline constexpr std::uint8_t kNotPlain = core::kNotBase;
inline std::uint8_t CodeOf(char c) {
  return core::kBaseCode[static_cast<unsigned char>(c)];
}
inline bool IsGcChar(char c) {
  const std::uint8_t code = CodeOf(c);
  return code == 1 || code == 2;
}

// Whether a first base with this code (0..3, or kNotPlain) passes the start-base rule.
bool StartCodeOk(StartBase rule, std::uint8_t code);

// GC% as the candidate carries it: the quotient in extended precision, stored as a float.
inline long double GcQuotient(std::int64_t gc, std::int64_t n) {
  return static_cast<long double>(gc) * 100.0L / static_cast<long double>(n);
}

// GcLow < GC% < GcHigh, both bounds excluded.
bool GcInRange(std::int64_t gc, std::int64_t n, const PrimerSearchSettings& s);

// The ΔG rule: neither the hairpin nor the 3'-end self-dimer below the limit.
bool StructuresPass(std::string_view candidate, const PrimerSearchSettings& s);

// Tm - TmTolerance <= tm <= Tm + TmTolerance.
inline bool TmInWindow(float tm, const PrimerSearchSettings& s) {
  return static_cast<float>(s.Tm - s.TmTolerance) <= tm &&
         tm <= static_cast<float>(s.Tm + s.TmTolerance);
}

}  // namespace strandly::primer
