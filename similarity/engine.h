#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress.h"
#include "core/result.h"

namespace strandly::similarity {

// One scoring parameter with the range and default of its spin edit.
struct ParamRange {
  std::int32_t Min;
  std::int32_t Max;
  std::int32_t Default;
};

inline constexpr ParamRange kRewardForMatchRange{0, 100, 2};
inline constexpr ParamRange kPenaltyForMismatchRange{-20, 100, -3};
inline constexpr ParamRange kWordSizeRange{0, 100, 11};
inline constexpr ParamRange kDropOffForExtensionRange{0, 100, 5};
inline constexpr ParamRange kPenaltyToExtendGapRange{-20, 100, -4};

// A search that makes more alignments than this (before duplicates are removed) is refused
// with this message: a repetitive query against a repetitive sequence has billions of them.
inline constexpr std::int64_t kMaxAlignments = 10'000'000;
inline constexpr const char* kTooManyAlignmentsMessage =
    "too many alignments: the query or the sequence is highly repetitive";

// Penalties are added to the score, so they are normally negative; a positive one raises it.
// Gaps cost the same for every column (no opening cost).
struct SimilarityParams {
  std::int32_t RewardForMatch = kRewardForMatchRange.Default;
  std::int32_t PenaltyForMismatch = kPenaltyForMismatchRange.Default;
  std::int32_t WordSize = kWordSizeRange.Default;
  std::int32_t DropOffForExtension = kDropOffForExtensionRange.Default;
  std::int32_t PenaltyToExtendGap = kPenaltyToExtendGapRange.Default;
  // Query words in low-complexity regions (DustMask) start no alignment.
  bool Dust = false;
  std::int64_t MaxAlignments = kMaxAlignments;
  // Alignments ordered in memory before a sorted run of them goes to a temporary file.
  std::size_t RecordsInMemory = std::size_t{1} << 20;
};

// Where a query word may start an alignment: one flag per query position, true when the
// word of `wordSize` letters there holds only A, C, G, T (either case; an N matches an N
// but says nothing) and, with `dust`, no base of a low-complexity region.
std::vector<bool> SeedStarts(std::string_view query, std::int32_t wordSize, bool dust);

inline constexpr std::string_view kPlusPlus = "Plus / Plus";
inline constexpr std::string_view kPlusMinus = "Plus / Minus";
inline constexpr char kMatchMark = '|';
inline constexpr char kGapMark = '-';

// One local alignment. The rows have one character per column; the first and the last
// column are identical pairs. Positions are 1-based and inclusive, in the numbering of the
// subject as written: on "Plus / Minus" SubjectStart >= SubjectEnd.
struct SimilarityResult {
  std::string QueryRow;    // query residues, '-' where the query has a gap
  std::string SubjectRow;  // subject (or reverse-complement) residues, '-' for gaps
  std::string MatchRow;    // '|' where the two residues are identical, else a blank
  std::string Strand;      // kPlusPlus or kPlusMinus
  std::int32_t Score = 0;
  std::int32_t SubjectStart = 0;
  std::int32_t SubjectEnd = 0;
  std::int32_t QueryStart = 0;
  std::int32_t QueryEnd = 0;

  friend bool operator==(const SimilarityResult&, const SimilarityResult&) = default;
};

// Told each word size the fallback lowers to, before the attempt with it runs.
using WordSizeSink = std::function<void(std::int32_t)>;

// The word-size fallback: `attempt(w)` from `first` down while it finds nothing (returns
// false) and w >= 2, telling `wordSize` each lowered size first. Returns the last size tried.
std::int32_t LowerWordSizeUntilFound(std::int32_t first, const WordSizeSink& wordSize,
                                     const std::function<bool(std::int32_t)>& attempt);

// The query in the case the search uses: upper case when the subject starts with an
// upper-case IUPAC letter, otherwise lower case (ASCII letters only).
std::string AdjustQueryCase(std::string_view query, std::string_view subject);

// What a caller watches a search with. The progress sink receives 0..40 for the plus strand
// and 40..80 for the minus strand of each attempt, each value once; the cancel flag, checked
// every few thousand steps of the scan, stops the search with strandly::Cancelled.
struct SearchObservers {
  ProgressSink progress;
  WordSizeSink wordSize;
  const CancelFlag* cancel = nullptr;
};

// A finished seed-and-extend search of a query against both strands of a subject. It keeps
// only what orders the alignments (16 bytes each; past SimilarityParams::RecordsInMemory
// they go in sorted runs to a temporary file) and builds each alignment's rows when it is
// handed over, so that a search with millions of alignments is reported in bounded memory.
// The subject it was made from must outlive it.
class SimilaritySearchRun {
 public:
  ~SimilaritySearchRun();
  SimilaritySearchRun(SimilaritySearchRun&&) noexcept;
  SimilaritySearchRun& operator=(SimilaritySearchRun&&) noexcept;

  std::int64_t size() const;         // number of alignments
  std::int32_t wordSize() const;     // of the last attempt (lower when the fallback lowered it)
  const std::string& query() const;  // as searched: in the letter case of the subject
  // Hands the alignments over highest score first. Among equal scores: lower SubjectStart
  // first, then the order in which the seeds were met (plus strand before minus strand, then
  // query position, then subject position). Of alignments with the same four positions the
  // first met is kept.
  void forEach(const std::function<void(SimilarityResult&&)>& visit) const;

 private:
  struct Impl;
  explicit SimilaritySearchRun(std::unique_ptr<Impl> impl);
  friend Result<SimilaritySearchRun> SearchSimilarity(std::string_view, std::string_view,
                                                      const SimilarityParams&,
                                                      const SearchObservers&);
  std::unique_ptr<Impl> m_impl;
};

// The search. Refused (with the reason as the message) when the subject is too long for
// 32-bit positions, a score leaves 32 bits, the search makes more than
// SimilarityParams::MaxAlignments alignments, or a sorted run cannot be written to the
// temporary folder. An empty subject gives no alignments. Throws strandly::Cancelled when
// the cancel flag is set.
Result<SimilaritySearchRun> SearchSimilarity(std::string_view query, std::string_view subject,
                                             const SimilarityParams& params,
                                             const SearchObservers& observers = {});

}  // namespace strandly::similarity
