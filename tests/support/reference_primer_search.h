#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "core/result.h"
#include "primer/primer_search.h"

// The primer search as the window describes it, kept beside the tests as the reference for
// the fast search (WritePrimerReport).
namespace strandly::reference {

// One accepted primer. Positions are 1-based in the searched text, Start <= End; an
// anti-sense primer is the reverse complement of the text from Start to End.
struct PrimerCandidate {
  std::int32_t Start = 0;
  std::int32_t End = 0;
  std::int32_t Length = 0;
  std::string Primer;  // 5' to 3', in the case of the text
  primer::PrimerDirection Direction = primer::PrimerDirection::Sense;
  float GcPercent = 0;  // CountGC * 100 / Length
  float Tm = 0;
  std::int32_t CompScore = 0;  // CalcCompScore of the primer with itself

  bool operator==(const PrimerCandidate&) const = default;
};

// Every start position, every length, each candidate built as a string (reverse-complemented
// for anti-sense) and run through the filter chain in order. Refused as WritePrimerReport is.
Result<std::vector<PrimerCandidate>> FindPrimers(std::string_view text,
                                                 const primer::PrimerSearchSettings& settings,
                                                 const ProgressSink& progress = {});

// The report of a candidate list, written line by line with plain string operations: the
// header, then one line per candidate; "NOT FOUND" alone when the list is empty.
std::string FormatPrimerReport(const std::vector<PrimerCandidate>& candidates,
                               const primer::PrimerSearchSettings& settings);

// WritePrimerReport's pieces joined into one text.
Result<std::string> MakePrimerReport(std::string_view text,
                                     const primer::PrimerSearchSettings& settings,
                                     const ProgressSink& progress = {});

}  // namespace strandly::reference
