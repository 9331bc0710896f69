#pragma once

// Features that follow every change of their sequence. The rules, for a change that removes
// bases, inserts bases or both (positions 1-based):
//   - features after the change move by its length difference;
//   - a feature (or a part of a joined one) wholly inside a removed stretch is removed;
//   - a feature that spans a removed stretch keeps both sides and stays one feature;
//   - a feature that reaches into a removed stretch is cut back to what is left, and that
//     end becomes fuzzy ('<' or '>');
//   - bases inserted strictly inside a feature extend it; inserted before its first or after
//     its last base they do not (on a circular sequence, bases inserted at the origin lie
//     inside a feature that runs through it);
//   - a substitution (as many bases in as out) moves nothing;
//   - reverse-complementing a stretch in place turns the features wholly inside it around
//     (strand and positions); one partly inside keeps its parts outside the stretch, cut back
//     with fuzzy ends;
//   - a new origin on a circular sequence moves every feature; one through the new origin
//     becomes a join through it, and a join through the old origin becomes one range again.
// Every feature the change does not touch reads the same bases before and after it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/topology.h"
#include "records/location.h"
#include "records/record.h"

namespace strandly::records {

// A change of a sequence, in 0-based offsets.
struct SequenceChange {
  enum class Kind {
    Replace,            // `removed` bases from `at` replaced by `inserted` new ones
    ReverseComplement,  // the `removed` bases from `at` reverse-complemented in place
    SetOrigin           // the base at offset `at` becomes the first
  };
  Kind kind = Kind::Replace;
  std::int64_t at = 0;
  std::int64_t removed = 0;
  std::int64_t inserted = 0;  // Replace only

  static SequenceChange replace(std::int64_t at, std::int64_t removed, std::int64_t inserted) {
    return {Kind::Replace, at, removed, inserted};
  }
  static SequenceChange reverseComplement(std::int64_t at, std::int64_t count) {
    return {Kind::ReverseComplement, at, count, count};
  }
  static SequenceChange setOrigin(std::int64_t at) { return {Kind::SetOrigin, at, 0, 0}; }
  // The sequence's length after the change.
  std::int64_t lengthAfter(std::int64_t lengthBefore) const {
    return lengthBefore - removed + inserted;
  }
  bool operator==(const SequenceChange&) const = default;
};

// What a change did to one location.
enum class LocationEffect {
  Unchanged,
  Moved,    // every position after the change moved by its length difference, nothing else
  Changed,  // anything more: cut back, extended, split, merged, turned around
  Removed   // nothing of it is left
};

// Applies the rules above to one location in a sequence of `length` bases (before the change).
LocationEffect ChangeLocation(Location& location, const SequenceChange& change, std::int64_t length,
                              Topology topology);

// What undoes a change of a list of features, holding only what it changed.
struct FeatureUndo {
  SequenceChange change;
  std::int64_t lengthBefore = 0;
  // The features the change altered beyond a move, with their index before it.
  std::vector<std::pair<std::size_t, PlacedFeature>> changed;
  // The features it removed, with their index before it, in ascending order.
  std::vector<std::pair<std::size_t, PlacedFeature>> removed;
};

// Applies a change to every feature; what undoes it is returned.
FeatureUndo ApplyChange(std::vector<PlacedFeature>& features, const SequenceChange& change,
                        std::int64_t lengthBefore, Topology topology);

// Returns the features to what they were before ApplyChange gave `undo`.
void UndoChange(std::vector<PlacedFeature>& features, const FeatureUndo& undo);

// The features of a text that base extraction is about to reduce to its sequence letters:
// positions follow the letters kept, as when a file's features are first placed.
void FollowExtraction(std::vector<PlacedFeature>& features, std::string_view text);

// Record `record`'s features as they are placed now (in the extracted sequence of that one
// record), ready to be written: keys and qualifiers as read, the location as placed, and the
// location's text as read while it still says the same.
std::vector<Feature> FeaturesToWrite(const std::vector<Record>& records,
                                     const std::vector<PlacedFeature>& placed,
                                     std::size_t record = 0);

}  // namespace strandly::records
