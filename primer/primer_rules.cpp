#include "primer/primer_rules.h"

#include "primer/thal.h"

namespace strandly::primer {

bool StartCodeOk(StartBase rule, std::uint8_t code) {
  // Base codes of the items "A", "G", "T", "C" (and their "Not" forms).
  static constexpr std::uint8_t kItemCodes[4] = {0, 2, 3, 1};
  const int item = static_cast<int>(rule);
  if (rule == StartBase::DontCare) {
    return true;
  }
  if (code >= kNotPlain) {
    return false;
  }
  if (item < 4) {
    return code == kItemCodes[item];
  }
  return code != kItemCodes[item - 4];
}

bool GcInRange(std::int64_t gc, std::int64_t n, const PrimerSearchSettings& s) {
  const long double percent = GcQuotient(gc, n);
  return static_cast<long double>(s.GcLow) < percent &&
         percent < static_cast<long double>(s.GcHigh);
}

bool StructuresPass(std::string_view candidate, const PrimerSearchSettings& s) {
  ThalConditions c;
  c.Solution = s.Options.nn;
  c.TemperatureC = s.Options.structureTempC;
  const double limit = s.DgLimit;
  const ThalResult hairpin = ThalHairpin(candidate, c);
  if (hairpin.Found && hairpin.DeltaG < limit) {
    return false;
  }
  const ThalResult dimer = ThalDimer(candidate, candidate, ThalMode::End1, c);
  return !(dimer.Found && dimer.DeltaG < limit);
}

}  // namespace strandly::primer
