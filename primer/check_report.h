#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "primer/tm.h"

namespace strandly::primer {

// Why a check was refused before any work: Primer 1 is empty (its GC%, Tm and absorbance
// would divide by zero), or a Tm option text is not a number.
struct CheckError {
  enum class Kind { EmptyPrimer1, TmOption, Primer1TooLong, Primer2TooLong };
  Kind Reason = Kind::EmptyPrimer1;
  TmError Tm{TmError::Field::SaltConc, {}};  // the refused option text, for Kind::TmOption
  std::string message() const;
};

inline constexpr const char* kEmptyPrimer1Message = "Primer 1 is empty.";

// The complementarity checks are quadratic in the primer length: longer "primers" are refused.
inline constexpr std::size_t kMaxPrimerLength = 10000;

// The check window's result text for Primer 1 and, when `primer2` is not empty, Primer 2
// and the pair. The primers are used exactly as given (the window passes the box texts after
// base extraction). A µg per OD260 that cannot be computed (a one-base primer) reads "n/a".
std::variant<std::string, CheckError> MakeCheckReport(std::string_view primer1,
                                                      std::string_view primer2, TmMethod method,
                                                      const TmOptions& options);

}  // namespace strandly::primer
