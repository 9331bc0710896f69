/*
 * Checks that feature locations follow edits of their sequence. A table of hand-worked rules runs
 * each location through ParseLocation, ChangeLocation and FormatLocation on a 100-base sequence.
 * After that, a randomized check applies the same random change twice: to the plain bases through
 * Apply, and to the features through ApplyChange. Each surviving feature must stay valid, and it
 * must read the same bases whenever Untouched says the change missed it. Every third round, undo
 * must restore the features exactly and redo must reproduce them; the plasmid file and generated
 * records both feed this check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/alphabet.h"
#include "records/feature_edit.h"
#include "records/record.h"

namespace strandly::records {
namespace {

using Change = SequenceChange;

// --- The rules, one row each ----------------------------------------------------------------

struct EditCase {
  // Label shown in the trace together with the starting location when a row fails.
  const char* rule;
  // Circular rows let locations wrap, as in 95..5 or join(90..100,1..10); the origin rows need it.
  Topology topology;
  // Location text for ParseLocation; every row must parse, or the whole test stops at that row.
  const char* before;
  Change change;
  // Compared with FormatLocation output, so it must be in that form: "95..5" after an upstream
  // insertion comes back as "join(100..105,1..5)", not as a wrapped range.
  const char* after;  // nullptr: the feature is removed
};

// On a sequence of 100 bases. Changes are 0-based: replace(at, removed, inserted) replaces
// bases at+1..at+removed; an insertion lies between bases at and at+1.
const EditCase kEditCases[] = {
    // Insertions.
    {"before it: nothing moves", Topology::Linear, "10..20", Change::replace(30, 0, 5), "10..20"},
    {"upstream: it shifts", Topology::Linear, "10..20", Change::replace(5, 0, 5), "15..25"},
    {"strictly inside: it grows", Topology::Linear, "10..20", Change::replace(15, 0, 5), "10..25"},
    {"at its first base: it shifts", Topology::Linear, "10..20", Change::replace(9, 0, 5),
     "15..25"},
    {"after its last base: it stays", Topology::Linear, "10..20", Change::replace(20, 0, 5),
     "10..20"},
    {"fuzzy ends shift with it", Topology::Linear, "<10..>20", Change::replace(5, 0, 5),
     "<15..>25"},
    {"into an intron", Topology::Linear, "join(10..20,30..40)", Change::replace(25, 0, 2),
     "join(10..20,32..42)"},
    {"a site before the change stays", Topology::Linear, "10^11", Change::replace(10, 0, 3),
     "10^11"},
    // Deletions.
    {"deleted after it", Topology::Linear, "10..20", Change::replace(29, 11, 0), "10..20"},
    {"deleted before it", Topology::Linear, "50..60", Change::replace(29, 11, 0), "39..49"},
    {"wholly inside the deletion", Topology::Linear, "12..18", Change::replace(9, 11, 0), nullptr},
    {"spans the deletion", Topology::Linear, "10..20", Change::replace(13, 3, 0), "10..17"},
    {"reaches in from the left", Topology::Linear, "10..20", Change::replace(14, 11, 0), "10..>14"},
    {"reaches in from the right", Topology::Linear, "10..20", Change::replace(4, 8, 0), "<5..12"},
    {"reverse strand, cut back", Topology::Linear, "complement(10..20)", Change::replace(14, 11, 0),
     "complement(10..>14)"},
    {"deleted in the intron", Topology::Linear, "join(10..20,30..40)", Change::replace(24, 3, 0),
     "join(10..20,27..37)"},
    {"an exon deleted whole", Topology::Linear, "join(10..20,30..40,50..60)",
     Change::replace(27, 16, 0), "join(10..20,34..44)"},
    {"the last exon left", Topology::Linear, "join(10..20,30..40)", Change::replace(27, 16, 0),
     "10..20"},
    {"a site moves with the bases", Topology::Linear, "10^11", Change::replace(4, 3, 0), "7^8"},
    {"a site inside the deletion goes", Topology::Linear, "10^11", Change::replace(8, 4, 0),
     nullptr},
    // Replacements.
    {"longer, inside", Topology::Linear, "10..20", Change::replace(13, 3, 6), "10..23"},
    {"shorter, reaching in", Topology::Linear, "10..20", Change::replace(14, 11, 2), "10..>14"},
    {"reaching in from the left", Topology::Linear, "10..20", Change::replace(4, 8, 2), "<7..14"},
    {"a substitution moves nothing", Topology::Linear, "10..20", Change::replace(9, 11, 11),
     "10..20"},
    {"one base fixed", Topology::Linear, "10..20", Change::replace(9, 1, 1), "10..20"},
    // Circular sequences and the origin.
    {"through the origin, upstream", Topology::Circular, "join(90..100,1..10)",
     Change::replace(50, 0, 5), "join(95..105,1..10)"},
    {"appended at the origin", Topology::Circular, "join(90..100,1..10)",
     Change::replace(100, 0, 5), "join(90..105,1..10)"},
    {"prepended at the origin", Topology::Circular, "join(90..100,1..10)", Change::replace(0, 0, 5),
     "join(95..105,1..15)"},
    {"reverse strand, at the origin", Topology::Circular, "complement(join(90..100,1..10))",
     Change::replace(0, 0, 5), "complement(join(95..105,1..15))"},
    {"written start > end", Topology::Circular, "95..5", Change::replace(50, 0, 5),
     "join(100..105,1..5)"},
    {"its end at the origin deleted", Topology::Circular, "join(90..100,1..10)",
     Change::replace(97, 3, 0), "join(90..97,1..10)"},
    {"its start at the origin deleted", Topology::Circular, "join(90..100,1..10)",
     Change::replace(0, 3, 0), "join(87..97,1..7)"},
    {"the site at the origin", Topology::Circular, "100^1", Change::replace(50, 0, 5), "105^1"},
    // Reverse-complement in place.
    {"wholly inside turns around", Topology::Linear, "10..20", Change::reverseComplement(4, 26),
     "complement(15..25)"},
    {"its fuzzy end turns too", Topology::Linear, "complement(<10..20)",
     Change::reverseComplement(4, 26), "15..>25"},
    {"a join turns around", Topology::Linear, "join(10..12,15..20)",
     Change::reverseComplement(4, 26), "complement(join(15..20,23..25))"},
    {"partly inside: cut back", Topology::Linear, "10..20", Change::reverseComplement(14, 16),
     "10..>14"},
    {"partly inside from the left", Topology::Linear, "10..20", Change::reverseComplement(0, 12),
     "<13..20"},
    {"spanning it: kept", Topology::Linear, "10..40", Change::reverseComplement(14, 6), "10..40"},
    {"outside: kept", Topology::Linear, "50..60", Change::reverseComplement(4, 26), "50..60"},
    // A new origin.
    {"moves", Topology::Circular, "10..20", Change::setOrigin(50), "60..70"},
    {"through the new origin: a join", Topology::Circular, "40..60", Change::setOrigin(50),
     "join(90..100,1..10)"},
    {"through the old origin: one range", Topology::Circular, "join(90..100,1..10)",
     Change::setOrigin(89), "1..21"},
    {"reverse, through the old origin", Topology::Circular, "complement(join(90..100,1..10))",
     Change::setOrigin(89), "complement(1..21)"},
    {"written start > end", Topology::Circular, "95..5", Change::setOrigin(94), "1..11"},
    {"through both origins", Topology::Circular, "join(90..100,1..10)", Change::setOrigin(95),
     "join(95..100,1..15)"},
    {"a site at the new origin", Topology::Circular, "50^51", Change::setOrigin(50), "100^1"},
};

TEST(FeatureEdit, EachRule) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(std::string(c.rule) + ": " + c.before);
    auto location = ParseLocation(c.before);
    ASSERT_TRUE(location);
    // ChangeLocation edits the parsed location in place; its returned effect only says whether the
    // feature survives.
    const LocationEffect effect = ChangeLocation(*location, c.change, 100, c.topology);
    if (c.after == nullptr) {
      EXPECT_EQ(effect, LocationEffect::Removed);
    } else {
      EXPECT_NE(effect, LocationEffect::Removed);
      EXPECT_EQ(FormatLocation(*location), c.after);
    }
  }
}

// --- The invariant over random edits ---------------------------------------------------------

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the file's bytes as they are, line endings included.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Performs on a plain string what the change describes; at is 0-based. For a replacement, the
// caller passes inserted text whose length equals the change's inserted count.
std::string Apply(const std::string& seq, const Change& c, const std::string& inserted) {
  std::string out = seq;
  const auto at = static_cast<std::size_t>(c.at);
  switch (c.kind) {
    case Change::Kind::Replace:
      out.replace(at, static_cast<std::size_t>(c.removed), inserted);
      break;
    case Change::Kind::ReverseComplement:
      // For a reverse-complement, removed holds the span length, and that slice is replaced by its
      // reverse complement.
      out.replace(at, static_cast<std::size_t>(c.removed),
                  core::ReverseComplement(seq.substr(at, static_cast<std::size_t>(c.removed))));
      break;
    case Change::Kind::SetOrigin:
      // Rotates so the base at index at comes first: "ACGT" with at 1 becomes "CGTA", and on 100
      // bases setOrigin(50) takes 10..20 to 60..70.
      out = seq.substr(at) + seq.substr(0, at);
      break;
  }
  return out;
}

// Whether a change leaves a feature alone, decided from the change and the parts only: no
// base of it is removed or turned, and nothing is inserted strictly inside it.
bool Untouched(const Location& location, const Change& c, std::int64_t length, Topology topology) {
  if (c.kind == Change::Kind::SetOrigin)
    return true;  // every feature reads the same bases after a new origin
  // Bases removed or turned, 1-based: replace(13,3,0) covers 14..16, and a pure insertion gives
  // first > last, so the loop below finds none.
  const std::int64_t first = c.at + 1;
  const std::int64_t last = c.at + c.removed;
  for (const LocationPart& p : location.parts) {
    // Remote parts name bases of another sequence, which this change cannot reach.
    if (p.isRemote())
      continue;
    const bool wraps = p.start > p.end;
    // A site lies between start and start+1, so a change at any of start-1..start+1 may count as
    // touching it.
    if (p.between) {
      if (c.at >= p.start - 1 && c.at <= p.start + 1)
        return false;
      continue;
    }
    // A wrapped part holds the bases from start to the end of the sequence and from 1 to end.
    auto holds = [&](std::int64_t b) {
      return wraps ? (b >= p.start || b <= p.end) : (b >= p.start && b <= p.end);
    };
    for (std::int64_t b = first; b <= last; ++b) {
      if (holds(b))
        return false;
    }
    // A substitution of equal length is already caught by the base loop, or is a no-op when both
    // counts are zero.
    if (c.kind == Change::Kind::Replace && c.inserted != c.removed) {
      // An insertion between bases at and at+1, with both inside the part, lands strictly inside
      // it.
      if (holds(c.at) && holds(c.at + 1))
        return false;
      // Through the origin, the ends of the sequence meet inside the feature.
      if (topology == Topology::Circular && (c.at == 0 || c.at == length) &&
          (holds(1) || holds(length)))
        return false;
    }
  }
  return true;
}

// Random edits of every kind on a record's features: every feature a change does not touch
// reads the same bases after it; undo gives back the very features; redo the same result.
void CheckRandomEdits(std::string seq, std::vector<PlacedFeature> features, Topology topology,
                      unsigned seed, int rounds, std::int64_t maxRemoved) {
  // Each call gets its own seeded generator, so a failing round can be replayed from the seed and
  // round in the trace.
  std::mt19937 rng(seed);
  const auto pick = [&rng](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
  };
  for (int round = 0; round < rounds; ++round) {
    const auto length = static_cast<std::int64_t>(seq.size());
    Change c;
    std::string inserted;
    // Of the ten values, 0–6 give a replacement (0 one of equal length), 7–8 a reverse-complement,
    // and 9 a new origin on circular sequences only.
    const int kind = static_cast<int>(pick(0, 9));
    if (kind < 7 || length < 3) {
      const std::int64_t at = pick(0, length);
      // At most length-at-1 bases are removed, so at least one base always remains and the later
      // pick ranges stay non-empty.
      const std::int64_t removed =
          length == at ? 0 : pick(0, std::min(maxRemoved, length - at - 1));
      const std::int64_t count = kind == 0 ? removed : pick(0, maxRemoved + 4);
      for (std::int64_t k = 0; k < count; ++k)
        inserted += "acgt"[pick(0, 3)];
      c = Change::replace(at, removed, static_cast<std::int64_t>(inserted.size()));
    } else if (kind < 9 || topology != Topology::Circular) {
      const std::int64_t at = pick(0, length - 1);
      c = Change::reverseComplement(at, pick(1, std::min<std::int64_t>(60, length - at)));
    } else {
      // The new origin is never 0, so the rotation really moves the bases.
      c = Change::setOrigin(pick(1, length - 1));
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", change " + std::to_string(int(c.kind)) +
                 " at " + std::to_string(c.at) + " -" + std::to_string(c.removed) + " +" +
                 std::to_string(c.inserted) + " of " + std::to_string(length));
    const std::string after = Apply(seq, c, inserted);
    const std::vector<PlacedFeature> before = features;
    // The features are edited in place and carry over to the next round, so errors in shifted
    // positions compound.
    const FeatureUndo undo = ApplyChange(features, c, length, topology);
    // Match the features after the change to those before it (removed ones are gone).
    std::size_t removed = 0;
    for (std::size_t k = 0; k < before.size(); ++k) {
      // undo.removed lists the indices of dropped features in before, in ascending order;
      // survivors then sit at k minus the number dropped so far.
      if (removed < undo.removed.size() && undo.removed[removed].first == k) {
        ++removed;
        continue;
      }
      const PlacedFeature& was = before[k];
      const PlacedFeature& now = features[k - removed];
      // Feature numbers must keep their order: ApplyChange may drop entries but not reorder them.
      ASSERT_EQ(was.feature, now.feature);
      // Every surviving location must be valid against the new sequence length.
      EXPECT_TRUE(
          LocationProblem(now.location, static_cast<std::int64_t>(after.size()), topology).empty())
          << FormatLocation(was.location) << " -> " << FormatLocation(now.location);
      if (Untouched(was.location, c, length, topology)) {
        ASSERT_EQ(ExtractLocation(was.location, seq), ExtractLocation(now.location, after))
            << FormatLocation(was.location) << " -> " << FormatLocation(now.location);
      }
    }
    if (round % 3 == 0) {
      // Undo works on a copy, so the edited features stay in place for the next round.
      std::vector<PlacedFeature> undone = features;
      UndoChange(undone, undo);
      ASSERT_EQ(undone, before);
      // Redo is the same change with the old length, applied again to the restored features.
      ApplyChange(undone, c, length, topology);
      ASSERT_EQ(undone, features);
    }
    // The edited sequence becomes the base for the next round.
    seq = after;
  }
}

TEST(FeatureEdit, RandomEditsOfTheSamplePlasmid) {
  // The file must hold a single circular record with more than ten features for the run to be
  // meaningful.
  const ReadResult read = ReadRecords(ReadFile(STRANDLY_PPCP1));
  ASSERT_EQ(read.records.size(), 1u);
  const Record& record = read.records[0];
  ASSERT_EQ(record.topology, Topology::Circular);
  ASSERT_GT(record.features.size(), 10u);
  // Seed 1, 3000 rounds, at most 12 bases removed per change.
  CheckRandomEdits(core::ExtractBases(record.sequence), PlaceFeatures(read.records),
                   Topology::Circular, 1, 3000, 12);
}

TEST(FeatureEdit, RandomEditsOfRandomRecords) {
  // Seed 7 fixes every generated record, so failures repeat run after run.
  std::mt19937 rng(7);
  const auto pick = [&rng](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
  };
  for (int record = 0; record < 40; ++record) {
    // Odd records are circular and even ones linear.
    const Topology topology = record % 2 ? Topology::Circular : Topology::Linear;
    const std::int64_t length = pick(20, 400);
    std::string seq;
    for (std::int64_t k = 0; k < length; ++k)
      seq += "ACGT"[pick(0, 3)];
    std::vector<PlacedFeature> features;
    for (std::size_t f = 0; f < 25; ++f) {
      PlacedFeature p;
      // The feature number is the index, which CheckRandomEdits uses to match features after a
      // change.
      p.feature = f;
      const int parts = static_cast<int>(pick(1, 3));
      p.location.op = parts > 1
                          ? (pick(0, 3) ? Location::Operator::Join : Location::Operator::Order)
                          : Location::Operator::Single;
      const bool reverse = pick(0, 1);
      for (int k = 0; k < parts; ++k) {
        LocationPart part;
        // One part in six takes the opposite strand, so mixed-strand locations occur.
        part.reverse = pick(0, 5) ? reverse : !reverse;
        part.start = pick(1, length);
        // One end in five is drawn at random and may fall below start; that is kept as a wrapped
        // part on circular records and swapped on linear ones.
        part.end = pick(0, 4) ? std::min(length, part.start + pick(0, 60)) : pick(1, length);
        if (part.start > part.end && topology == Topology::Linear)
          std::swap(part.start, part.end);
        part.fuzzyStart = pick(0, 6) == 0;
        part.fuzzyEnd = pick(0, 6) == 0;
        // About one part in eleven becomes a site start^start+1, with start below length so the
        // site stays inside the sequence.
        if (pick(0, 10) == 0 && part.start < length) {
          part = LocationPart{};
          part.between = true;
          part.start = pick(1, length - 1);
          part.end = part.start + 1;
        }
        p.location.parts.push_back(part);
      }
      // Generated locations must already be valid, so any later problem comes from the edits.
      ASSERT_EQ(LocationProblem(p.location, length, topology), "");
      features.push_back(std::move(p));
    }
    // The record's index is its seed; 150 rounds each, with at most 6 bases removed per change.
    CheckRandomEdits(seq, features, topology, static_cast<unsigned>(record), 150, 6);
  }
}

}  // namespace
}  // namespace strandly::records
