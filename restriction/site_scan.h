#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "restriction/enzyme_file.h"

namespace strandly::restriction {

// The cut positions of one entry in the text, ascending: Cut + i for every occurrence i of
// the pattern found by FindNextAmbiguousNoCase from 0, then from each occurrence + 1.
// One whole-text search per occurrence: the definition, and the reference for ScanAll.
std::vector<std::int32_t> FindSites(std::string_view text, const EnzymeEntry& entry);

// A sequence with long runs of N gives every entry a site at nearly every base of each run
// (a 70 Mb chromosome: some 2.8 billion positions). The scan stops at this many positions
// in all rather than grow until memory runs out; 50 million positions hold 200 MB and print
// as about 500 MB of report.
inline constexpr std::int64_t kDefaultMaxSites = 50'000'000;

enum class ScanStatus {
  Ok,
  TooManySites,  // more than the limit: Positions is empty
  TextTooLong,   // the text is longer than a 32-bit position can count
};

struct ScanResult {
  ScanStatus Status = ScanStatus::Ok;
  std::vector<std::vector<std::int32_t>> Positions;  // per entry, in entry order, ascending
  std::int64_t Total = 0;                            // positions in all
};

// The same positions as FindSites gives for each entry, for all entries in one pass over the
// text. Progress rises from 0 to 100 with the part of the text scanned.
// A run of N at least this long matches every site throughout: what usually makes too many.
inline constexpr std::int64_t kLongNRun = 1000;

// Why the scan found too many sites, in words: the long runs of N when the text has one,
// otherwise a highly repetitive sequence.
std::string TooManySitesMessage(std::string_view text, std::int64_t maxSites = kDefaultMaxSites);

ScanResult ScanAll(std::string_view text, std::span<const EnzymeEntry> entries,
                   const ProgressSink& progress = {}, std::int64_t maxSites = kDefaultMaxSites);

}  // namespace strandly::restriction
