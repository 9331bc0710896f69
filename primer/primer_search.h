#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/layouts.h"
#include "core/progress.h"
#include "core/result.h"
#include "primer/tm.h"

namespace strandly::primer {

// Item indexes of the direction radio group.
enum class PrimerDirection { Sense = 0, AntiSense = 1 };

// Item indexes of the "Start With" radio group.
enum class StartBase { A = 0, G, T, C, NotA, NotG, NotT, NotC, DontCare };

struct IntRange {
  int Min;
  int Max;
};

// The ranges of the search window's spin edits. The end count is also bounded by the length.
inline constexpr IntRange kLengthRange{0, 999};
inline constexpr IntRange kLengthToleranceRange{0, 10};
inline constexpr IntRange kEndCountRange{0, 20};
inline constexpr IntRange kTmRange{0, 100};
inline constexpr IntRange kTmToleranceRange{0, 100};
inline constexpr IntRange kGcBoundRange{0, 100};
inline constexpr IntRange kLastFiveLimitRange{0, 5};
inline constexpr IntRange kPolyXLimitRange{1, 999};
inline constexpr IntRange kCompLimitRange{0, 999};
inline constexpr IntRange kDgLimitRange{-50, 0};  // kcal/mol

// Every control of the search window, with the values the window starts with. A rule flag
// true means its first item ("on"); false means "Don't Care".
struct PrimerSearchSettings {
  int Length = 20;          // centre of the length range, in bases
  int LengthTolerance = 2;  // lengths Length - tolerance .. Length + tolerance
  PrimerDirection Direction = PrimerDirection::Sense;
  StartBase Start = StartBase::DontCare;
  bool EndRule = true;  // the last EndCount bases are G or C (0: the last base is A or T)
  int EndCount = 2;
  int Tm = 65;  // Tm window: Tm - TmTolerance <= Tm <= Tm + TmTolerance, deg. C
  int TmTolerance = 2;
  TmMethod Method = TmMethod::tmAuto;
  TmOptions Options;    // the shared Tm option texts, printed as typed in the header
  bool GcRule = false;  // GcLow < GC% < GcHigh, both bounds excluded
  int GcLow = 40;
  int GcHigh = 60;
  bool LastFiveRule = false;  // at most LastFiveLimit G/C among the last five bases
  int LastFiveLimit = 2;
  bool PolyXRule = true;  // no run of one base longer than PolyXLimit
  int PolyXLimit = 2;
  bool CompRule = true;  // self-complementarity score at most CompLimit
  int CompLimit = 3;
  // Neither the hairpin nor the 3'-end self-dimer is more stable than DgLimit kcal/mol (free
  // energy at Options.structureTempC in the nearest-neighbour solution of Options).
  bool DgRule = false;
  int DgLimit = -6;
};

// True when every number lies in its spin edit's range (the end count only in 0..20). The
// callers keep the settings in these ranges: the search throws std::invalid_argument, a
// programming error, for settings outside them.
bool SettingsInRange(const PrimerSearchSettings& settings);

// The report when no primer is accepted.
inline constexpr const char* kPrimerNotFound = "NOT FOUND";

// The field of the refusal of a text too long for 32-bit positions (option texts are refused
// with tm.h's fields).
inline constexpr const char* kSequenceField = "sequence";

// The search, its report handed to `out` in pieces of about 1 MB (every rule at "Don't Care"
// on a genome lists tens of millions of lines): a header naming the method (and the option
// texts as typed), then one line per accepted candidate, or "NOT FOUND" alone. Holds only
// the text and 12 bytes per accepted candidate. Refused, before anything is written, when an
// option text is not a number (whatever the method) or the text is too long. Returns the
// number of candidates. Throws Cancelled between pieces once `cancel` is set (writing a long
// list reports no progress).
Result<std::int64_t> WritePrimerReport(std::string_view text, const PrimerSearchSettings& settings,
                                       const core::TextWriter& out,
                                       const ProgressSink& progress = {},
                                       const CancelFlag* cancel = nullptr);

// The report's header for `count` candidates, line ends included.
std::string PrimerReportHeader(const PrimerSearchSettings& settings, std::int64_t count);

}  // namespace strandly::primer
