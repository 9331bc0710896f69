#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/layouts.h"
#include "core/progress.h"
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
// search functions throw std::invalid_argument for settings outside these ranges.
bool SettingsInRange(const PrimerSearchSettings& settings);

// One accepted primer. Positions are 1-based in the searched text, Start <= End; an
// anti-sense primer is the reverse complement of the text from Start to End.
struct PrimerCandidate {
  std::int32_t Start = 0;
  std::int32_t End = 0;
  std::int32_t Length = 0;
  std::string Primer;  // 5' to 3', in the case of the text
  PrimerDirection Direction = PrimerDirection::Sense;
  float GcPercent = 0;  // CountGC * 100 / Length
  float Tm = 0;
  std::int32_t CompScore = 0;  // CalcCompScore of the primer with itself

  bool operator==(const PrimerCandidate&) const = default;
};

// The search refuses to start when a Tm option text is not a number (whatever the method),
// so a result is never built from half-computed temperatures.
using PrimerSearchResult = std::variant<std::vector<PrimerCandidate>, TmError>;

// The search as the window describes it: every start position, every length, each candidate
// built as a string (reverse-complemented for anti-sense) and run through the filter chain
// in order. Slow, kept as the reference for the fast search.
PrimerSearchResult FindPrimers(std::string_view text, const PrimerSearchSettings& settings,
                               const ProgressSink& progress = {});

// The same list, found without building the candidates: running counts, a run-length
// tracker for poly-X, a Tm table per (length, G/C count), the reverse complement made once,
// and the complementarity score only for candidates that passed everything else.
PrimerSearchResult FindPrimersFast(std::string_view text, const PrimerSearchSettings& settings,
                                   const ProgressSink& progress = {});

// The report of a candidate list: a header naming the method (and the option texts as
// typed), then one line per candidate; "NOT FOUND" alone when the list is empty. Uses the
// settings' length, tolerance, method and option texts.
std::string FormatPrimerReport(const std::vector<PrimerCandidate>& candidates,
                               const PrimerSearchSettings& settings);

// The report of a search over `text`, from the fast search, built in one buffer of its exact
// size (no candidate strings are made). Equal to FormatPrimerReport of FindPrimers.
std::variant<std::string, TmError> MakePrimerReport(std::string_view text,
                                                    const PrimerSearchSettings& settings,
                                                    const ProgressSink& progress = {});

// The same report handed to `out` in pieces of about 1 MB, for reports too large to hold
// (every rule at "Don't Care" on a genome lists tens of millions of lines). Holds only the
// text and 12 bytes per accepted candidate. Nothing is written when the options are refused.
// Returns the number of candidates, or the refusal. Throws Cancelled between pieces once
// `cancel` is set (writing a long list reports no progress).
std::variant<std::int64_t, TmError> WritePrimerReport(std::string_view text,
                                                      const PrimerSearchSettings& settings,
                                                      const core::TextWriter& out,
                                                      const ProgressSink& progress = {},
                                                      const CancelFlag* cancel = nullptr);

}  // namespace strandly::primer
