#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "primer/nn_tm.h"

namespace strandly::primer {

// Which structures a thermodynamic alignment may find.
//  Any:     any antiparallel duplex of the two strands;
//  End1:    duplexes whose last pair holds the 3' base of the first strand (they extend);
//  Hairpin: the first strand folded on itself into stem-loops (one, or more side by side).
enum class ThalMode { Any, End1, Hairpin };

struct ThalConditions {
  NnConditions Solution;
  double TemperatureC = 37.0;  // at which the free energy is given
  int MaxLoop = 30;            // the longest internal loop or bulge, in unpaired bases
};

// The most stable structure under the nearest-neighbour model: stacks, internal mismatches,
// terminal mismatches and dangling ends, bulges, internal and hairpin loops (SantaLucia and
// Hicks 2004), salt-corrected entropy. Energies in kcal/mol, entropy in cal/(K mol).
struct ThalResult {
  bool Found = false;
  double DeltaG = 0;  // at ThalConditions::TemperatureC
  double DeltaH = 0;
  double DeltaS = 0;
  double TmC = 0;  // hairpins: DeltaH / DeltaS; duplexes: at the oligo conc. (CT/4)
  // Paired positions: (first strand 0-based, second strand 0-based, 5' to 3').
  std::vector<std::pair<int, int>> Pairs;
  bool ThreePrimeEnd = false;  // a 3'-terminal base of either strand is paired
  std::string Drawing;         // three CR LF lines, empty when nothing was found
};

// Strands are A, C, G, T in either case; anything else never pairs.
ThalResult ThalDimer(std::string_view first, std::string_view second, ThalMode mode,
                     const ThalConditions& conditions);
ThalResult ThalHairpin(std::string_view strand, const ThalConditions& conditions);

// The most stable dimer with a 3'-terminal base of either strand paired.
ThalResult ThalThreePrimeDimer(std::string_view first, std::string_view second,
                               const ThalConditions& conditions);

}  // namespace strandly::primer
