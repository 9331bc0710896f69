#pragma once

// Feature locations of GenBank and EMBL feature tables as an ordered list of parts: single
// bases, ranges with fuzzy ends, sites between two bases, parts on either strand, joined or
// ordered, parts through the origin of a circular sequence, and parts of other records
// (ACCESSION.V:a..b), which are kept but never placed in this one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/topology.h"

namespace strandly::records {

// One part of a location, in the record's own 1-based coordinates.
struct LocationPart {
  // The lower and the higher end as written (complement(5..20): 5 and 20). On a circular
  // sequence a part may run through the origin, written start > end ("3922..2": 3922 to the
  // last base, then 1 to 2).
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool reverse = false;     // on the complementary strand
  bool fuzzyStart = false;  // '<' before the lower end: the feature goes on beyond it
  bool fuzzyEnd = false;    // '>' before the higher end
  bool between = false;     // start^end: the site between two bases, no base of its own
  // A part of another record: the accession ("J00194.1") it is written with; its positions
  // are that record's and mean nothing here.
  std::string remote;

  bool isRemote() const { return !remote.empty(); }
  bool wrapsOrigin() const { return !between && start > end; }
  bool operator==(const LocationPart&) const = default;
};

struct Location {
  enum class Operator {
    Single,  // one part (maybe complement())
    Join,    // join(): the parts make one molecule, in the order written
    Order    // order(): the parts belong together, nothing is said of their order
  };
  Operator op = Operator::Single;
  // In the order in which the feature is read (5' to 3'): for complement(join(a,b)) the
  // parts are complement(b), then complement(a). A trans-spliced join keeps its written order.
  std::vector<LocationPart> parts;
  // How a join of parts all on the complementary strand was written: join(complement(b),
  // complement(a)) rather than complement(join(a,b)). Writing keeps the form it was read in.
  bool complementEach = false;

  bool operator==(const Location&) const = default;
};

// What the reader noticed about a location it could read: an uncertain position
// ("one-of(1888,1901)", "(102.110)") was read as its outer bound.
struct LocationNote {
  std::string message;
};

// Parses a location as written (blanks, as left by joined continuation lines, are ignored).
// Empty when the text is not a location. An uncertain position (one-of(), a.b) is read as its
// outer bound, and `note` (when given) says so.
std::optional<Location> ParseLocation(std::string_view text, LocationNote* note = nullptr);

// The location in the table's own syntax, without blanks.
std::string FormatLocation(const Location& location);

// The location for people: positions with thousands separators ("5,933^5,934",
// "<111..1,234", "complement(join(9,791..13,653,1..955))", "order(1..5,10..20)").
std::string DisplayLocation(const Location& location);

// The largest position of the location's own (not remote) parts; 0 when it has none.
std::int64_t MaxPosition(const Location& location);

// Why a location cannot stand in a sequence of `length` bases with `topology`: a part past
// the end, a range written backwards on a linear sequence, a site between two bases that are
// not neighbours. Empty when it can.
std::string LocationProblem(const Location& location, std::int64_t length, Topology topology);

// The feature's bases, read 5' to 3': its parts in order, those on the complementary strand
// reverse-complemented, parts through the origin read across it. Sites between bases and
// parts of other records add nothing. `sequence` is the whole sequence the location is in.
std::string ExtractLocation(const Location& location, std::string_view sequence);

// The stretch of the sequence a location occupies, 1-based inclusive: on a circular sequence
// the shortest arc that holds every part (start > end when it runs through the origin), on a
// linear one its lowest to its highest position. Empty for a location of remote parts only.
struct Span {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool wrapsOrigin() const { return start > end; }
  bool operator==(const Span&) const = default;
};
std::optional<Span> SpanOf(const Location& location, std::int64_t length, Topology topology);

// Whether one of the location's own parts holds base `position` (1-based).
bool Covers(const Location& location, std::int64_t position);

// The strand as a map draws it: 1 when every own part is on the forward strand, -1 on the
// reverse, 0 when mixed or none.
int StrandOf(const Location& location);

}  // namespace strandly::records
