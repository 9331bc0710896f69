#pragma once

// Feature locations of GenBank and EMBL feature tables: single base, a..b, <a..>b, a^b,
// complement(), join(), order(), nested, and remote references kept as their text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace strandly::records {

// A feature location in the record's own 1-based coordinates.
struct Location {
  enum class Kind {
    Range,       // a..b (a == b for a single base); partial ends are flagged
    Between,     // a^b
    Complement,  // complement(child)
    Join,        // join(children...)
    Order,       // order(children...)
    Remote       // ACCESSION.V:a..b, kept as its text
  };
  Kind kind = Kind::Range;
  std::int64_t start = 0;  // Range, Between
  std::int64_t end = 0;
  bool partialStart = false;  // <a
  bool partialEnd = false;    // >b
  std::string remote;         // Remote: the text as written
  std::vector<Location> children;

  bool operator==(const Location&) const = default;
};

// Parses a location as written (blanks, as left by joined continuation lines, are ignored).
// Empty when the text is not a location.
std::optional<Location> ParseLocation(std::string_view text);

// The location in the table's own syntax, without blanks.
std::string FormatLocation(const Location& location);

// The largest position of the location's own (not remote) parts; 0 when it has none.
std::int64_t MaxPosition(const Location& location);

}  // namespace strandly::records
