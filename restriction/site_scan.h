#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "core/result.h"
#include "restriction/enzyme_file.h"

namespace strandly::restriction {

// A sequence with long runs of N gives every entry a site at nearly every base of each run
// (a 70 Mb chromosome: some 2.8 billion positions). The scan stops at this many positions
// in all rather than grow until memory runs out; 50 million positions hold 200 MB and print
// as about 500 MB of report.
inline constexpr std::int64_t kDefaultMaxSites = 50'000'000;

// A run of N at least this long matches every site throughout: what usually makes too many.
inline constexpr std::int64_t kLongNRun = 1000;

// The fields of the scan's refusals: more sites than the limit (the message says why, as
// TooManySitesMessage), or a text longer than a 32-bit position can count.
inline constexpr const char* kTooManySitesField = "sites";
inline constexpr const char* kTextTooLongField = "sequence";
inline constexpr const char* kTextTooLongMessage = "the sequence is too long for 32-bit positions";

struct ScanResult {
  std::vector<std::vector<std::int32_t>> Positions;  // per entry, in entry order, ascending
  std::int64_t Total = 0;                            // positions in all
};

// Why the scan found too many sites, in words: the long runs of N when the text has one,
// otherwise a highly repetitive sequence.
std::string TooManySitesMessage(std::string_view text, std::int64_t maxSites = kDefaultMaxSites);

// The cut positions of every entry, in one pass over the text: Cut + i for every occurrence
// i of its pattern as search::FindNextAmbiguousNoCase finds them, stepping from 0, then
// from each occurrence + 1. Progress rises from 0 to 100 with the part of the text scanned.
// Refused when the positions would pass maxSites, or the text is too long.
Result<ScanResult> ScanAll(std::string_view text, std::span<const EnzymeEntry> entries,
                           const ProgressSink& progress = {},
                           std::int64_t maxSites = kDefaultMaxSites);

}  // namespace strandly::restriction
