// Feature positions in the extracted sequence of a whole file.

#include <algorithm>

#include "core/alphabet.h"
#include "records/record.h"

namespace strandly::records {
namespace {

// Maps a record's 1-based positions to positions among its extracted letters. Counts are
// sampled every kStep letters, so a record whose letters all survive extraction (the usual
// case) costs one pass and no table.
class LetterMap {
 public:
  explicit LetterMap(const std::string& sequence) : m_sequence(sequence) {
    std::int64_t kept = 0;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      if (i % kStep == 0)
        m_samples.push_back(kept);
      kept += core::IsSequenceLetter(static_cast<unsigned char>(sequence[i]));
    }
    m_kept = kept;
    m_identity = kept == static_cast<std::int64_t>(sequence.size());
    if (m_identity)
      m_samples.clear();
  }

  std::int64_t kept() const { return m_kept; }

  // Kept letters among positions 1..p.
  std::int64_t keptThrough(std::int64_t p) const {
    if (m_identity || p <= 0)
      return std::clamp<std::int64_t>(p, 0, m_kept);
    const auto end = std::min<std::size_t>(static_cast<std::size_t>(p), m_sequence.size());
    const std::size_t sample = (end - 1) / kStep;
    std::int64_t count = m_samples[sample];
    for (std::size_t i = sample * kStep; i < end; ++i)
      count += core::IsSequenceLetter(static_cast<unsigned char>(m_sequence[i]));
    return count;
  }

 private:
  static constexpr std::size_t kStep = 256;
  const std::string& m_sequence;
  std::vector<std::int64_t> m_samples;
  std::int64_t m_kept = 0;
  bool m_identity = true;
};

void place(Location& location, const LetterMap& map, std::int64_t offset) {
  for (LocationPart& p : location.parts) {
    if (p.isRemote())
      continue;
    if (p.between) {
      p.start = offset + map.keptThrough(p.start);
      p.end = offset + map.keptThrough(p.end - 1) + 1;
      continue;
    }
    // A start on a dropped letter moves to the next kept one; an end to the previous one.
    // A range that keeps no letter keeps one position, so the feature is still shown.
    const std::int64_t start =
        std::min(map.keptThrough(p.start - 1) + 1, std::max<std::int64_t>(map.kept(), 1));
    std::int64_t end = map.keptThrough(p.end);
    if (p.start <= p.end)
      end = std::max(end, start);
    p.start = offset + start;
    p.end = offset + end;
  }
}

}  // namespace

std::int64_t ExtractedLength(const Record& record) {
  std::int64_t kept = 0;
  for (char c : record.sequence)
    kept += core::IsSequenceLetter(static_cast<unsigned char>(c));
  return kept;
}

std::vector<PlacedFeature> PlaceFeatures(const std::vector<Record>& records) {
  std::vector<PlacedFeature> placed;
  std::int64_t offset = 0;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const LetterMap map(records[r].sequence);
    for (std::size_t f = 0; f < records[r].features.size(); ++f) {
      PlacedFeature p;
      p.record = r;
      p.feature = f;
      p.location = records[r].features[f].location;
      place(p.location, map, offset);
      placed.push_back(std::move(p));
    }
    offset += map.kept();
  }
  return placed;
}

}  // namespace strandly::records
