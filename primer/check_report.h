#pragma once

#include <string>
#include <string_view>

#include "core/progress.h"
#include "core/result.h"
#include "primer/tm.h"

namespace strandly::primer {

// The check is refused before any work when Primer 1 is empty (its GC%, Tm and absorbance
// would divide by zero), a primer is too long, or a Tm option is refused (tm.h's fields).
inline constexpr const char* kEmptyPrimer1Message = "Primer 1 is empty.";
inline constexpr const char* kPrimer1Field = "primer1";
inline constexpr const char* kPrimer2Field = "primer2";

// The complementarity checks are quadratic in the primer length: longer "primers" are refused.
inline constexpr std::size_t kMaxPrimerLength = 10000;
// Hairpins and dimers by thermodynamic alignment (nearest neighbour) for oligos up to this
// length; the report says so for longer ones. The Tm is computed for every length.
inline constexpr std::size_t kMaxStructureLength = 60;

// The check window's result text for Primer 1 and, when `primer2` is not empty, Primer 2
// and the pair. The primers are used exactly as given (the window passes the box texts after
// base extraction). A µg per OD260 that cannot be computed (a one-base primer) reads "n/a".
// `progress` moves by stages; with `cancel`, the check throws Cancelled once it is set.
Result<std::string> MakeCheckReport(std::string_view primer1, std::string_view primer2,
                                    TmMethod method, const TmOptions& options,
                                    const ProgressSink& progress = {},
                                    const CancelFlag* cancel = nullptr);

}  // namespace strandly::primer
