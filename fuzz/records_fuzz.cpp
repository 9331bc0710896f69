// libFuzzer target: any bytes through the record reader, the sequence-line rule and the
// GenBank writer, checking that they agree with each other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/alphabet.h"
#include "records/feature_edit.h"
#include "records/record.h"

namespace rec = strandly::records;

namespace {

// Names the failed condition before stopping, so a crash file explains itself.
#define check(condition)                                      \
  do {                                                        \
    if (!(condition)) {                                       \
      std::fprintf(stderr, "records_fuzz: %s\n", #condition); \
      std::abort();                                           \
    }                                                         \
  } while (false)

bool sameFeatures(const rec::Record& a, const rec::Record& b) {
  if (a.sequence != b.sequence || a.features.size() != b.features.size())
    return false;
  for (std::size_t f = 0; f < a.features.size(); ++f) {
    const rec::Feature& x = a.features[f];
    const rec::Feature& y = b.features[f];
    if (x.key != y.key || !(x.location == y.location) || x.qualifiers.size() != y.qualifiers.size())
      return false;
    for (std::size_t q = 0; q < x.qualifiers.size(); ++q) {
      const rec::Qualifier& p = x.qualifiers[q];
      const rec::Qualifier& r = y.qualifiers[q];
      if (p.key != r.key || p.value != r.value || p.quoted != r.quoted || p.hasValue != r.hasValue)
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const rec::ReadResult read = rec::ReadRecords(text);
  check(read.format == rec::DetectFormat(text));

  // The sequence-line rule, copied and in place, counts the reader's records and gives the
  // letters of the reader's sequences.
  std::size_t count = 0;
  const std::string lines = rec::SequenceLines(text, &count);
  std::string inPlace(text);
  check(rec::KeepSequenceLines(inPlace) == count);
  check(inPlace == lines);
  if (read.format == rec::RecordFormat::PlainText) {
    check(count == 0 && read.records.empty() && lines == text);
    return 0;
  }
  check(count == read.records.size());
  std::string joined;
  for (const rec::Record& r : read.records) {
    joined += r.sequence;
    for (const rec::Feature& f : r.features)
      check(rec::MaxPosition(f.location) <= static_cast<std::int64_t>(r.sequence.size()));
  }
  check(strandly::core::ExtractBases(lines) == strandly::core::ExtractBases(joined));
  // Each record's features follow a change made from the input's own bytes: every one left
  // can stand in the changed sequence, and undo gives back the very features.
  for (const rec::Record& r : read.records) {
    const auto length = static_cast<std::int64_t>(strandly::core::ExtractBases(r.sequence).size());
    if (length < 2)
      continue;
    const std::vector<rec::Record> one{r};
    std::vector<rec::PlacedFeature> placed = rec::PlaceFeatures(one);
    const std::vector<rec::PlacedFeature> before = placed;
    const std::uint64_t seed = std::hash<std::string_view>()(text);
    const auto at = static_cast<std::int64_t>(seed % static_cast<std::uint64_t>(length));
    const auto count = static_cast<std::int64_t>((seed >> 20) % 17);
    rec::SequenceChange change;
    switch ((seed >> 40) % 3) {
      case 0:
        change = rec::SequenceChange::replace(at, std::min(count, length - at),
                                              static_cast<std::int64_t>((seed >> 50) % 9));
        break;
      case 1:
        change = rec::SequenceChange::reverseComplement(
            at, std::max<std::int64_t>(1, std::min(count, length - at)));
        break;
      default:
        change = rec::SequenceChange::setOrigin(std::max<std::int64_t>(at, 1));
    }
    const rec::FeatureUndo undo = rec::ApplyChange(placed, change, length, r.topology);
    for (const rec::PlacedFeature& p : placed) {
      check(rec::LocationProblem(p.location, change.lengthAfter(length), r.topology).empty() ||
            !rec::LocationProblem(before[p.feature].location, length, r.topology).empty());
    }
    rec::UndoChange(placed, undo);
    check(placed == before);
  }

  // Written as GenBank and read again, each record keeps its letters, features and qualifiers
  // (a record without letters but with a declared length counts as shortened: no features).
  for (const rec::Record& r : read.records) {
    const rec::ReadResult again = rec::ReadRecords(rec::WriteGenBank(r, r.sequence));
    check(again.records.size() == 1);
    if (r.sequence.empty() && r.declaredLength > 0) {
      check(again.records[0].sequence.empty() && again.records[0].features.empty());
    } else {
      check(sameFeatures(r, again.records[0]));
    }
  }
  return 0;
}
