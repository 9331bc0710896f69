/*
 * Turns feature-location text into a Location and back, and answers questions about a parsed
 * location inside a sequence. ParseLocation strips blanks and hands the text to Parser, a
 * recursive-descent reader with one position index: parse handles complement(), join(), order()
 * and remote prefixes, while parseBase and position read the bases themselves. The first uncertain
 * position met becomes the note. format reverses parseAll's choice between complement(join()) and
 * join(complement()) through complementEach, so a location read and written back keeps its form.
 * The remaining functions check a location against a length and topology, and compute its bases,
 * span, coverage and strand.
 */
#include "records/location.h"

#include <algorithm>

#include "core/alphabet.h"

namespace strandly::records {
namespace {

// Nesting deeper than this is not a real location; the limit keeps the recursion bounded.
constexpr int kMaxDepth = 64;
// 18 digits stay below 2^63.
constexpr std::size_t kMaxDigits = 18;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Characters allowed in an accession before ':'. The '.' lets a version stay part of the name, as
// in J00194.1.
bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_' || c == '.';
}

// A position as written: a number with a fuzzy mark, or an uncertain one read to a bound.
struct Position {
  // For one-of() this is the smallest number listed, for (a.b) the smaller of the two, and for a
  // plain number the number itself.
  std::int64_t low = 0;   // the bound a start takes
  std::int64_t high = 0;  // the bound an end takes
  bool fuzzy = false;
  bool uncertain = false;  // one-of() or (a.b)
  std::string text;        // as written, for the note
};

class Parser {
 public:
  explicit Parser(std::string_view text) : m_text(text) {}

  // Fails unless the whole text is consumed, so trailing text such as the extra ')' in "1..5)"
  // rejects the location. A location with more than one part never comes out as Single.
  std::optional<Location> parseAll() {
    Location location;
    std::optional<Location::Operator> op;
    bool complementOutside = false;
    if (!parse(0, false, location.parts, op, complementOutside) || m_pos != m_text.size())
      return std::nullopt;
    location.op = op.value_or(Location::Operator::Single);
    if (location.op == Location::Operator::Single && location.parts.size() > 1)
      location.op = Location::Operator::Join;
    const bool allReverse = std::all_of(location.parts.begin(), location.parts.end(),
                                        [](const LocationPart& p) { return p.reverse; });
    // Example: join(complement(5..9),complement(1..3)) leaves complementOutside false, so
    // complementEach is true. complement(join(1..3,5..9)) sets complementOutside, so it is false.
    location.complementEach = allReverse && location.parts.size() > 1 && !complementOutside;
    return location;
  }

  const std::string& uncertainText() const { return m_uncertain; }

 private:
  bool eat(std::string_view word) {
    if (m_text.substr(m_pos).starts_with(word)) {
      m_pos += word.size();
      return true;
    }
    return false;
  }

  // Appends the parts of one location, in reading order, to `parts`. `op` takes the first
  // (outermost) operator met; `complementOutside` tells whether a complement() holds a join.
  bool parse(int depth, bool reverse, std::vector<LocationPart>& parts,
             std::optional<Location::Operator>& op, bool& complementOutside) {
    // Each nested complement, join or order adds one level. Going past kMaxDepth fails the whole
    // parse instead of recursing further.
    if (depth > kMaxDepth)
      return false;
    if (eat("complement(")) {
      std::vector<LocationPart> inner;
      // complementOutside is set only when the first operator of the location is met inside this
      // complement, that is, when the complement wraps the outermost join or order.
      const bool opBefore = op.has_value();
      if (!parse(depth + 1, !reverse, inner, op, complementOutside) || !eat(")"))
        return false;
      if (!opBefore && op.has_value())
        complementOutside = true;
      // The complementary strand is read from the other end.
      parts.insert(parts.end(), inner.rbegin(), inner.rend());
      return true;
    }
    const bool join = eat("join(");
    // Once an order() is met anywhere, it wins over join. A join met after an order leaves op as
    // Order.
    if (join || eat("order(")) {
      if (!op)
        op = join ? Location::Operator::Join : Location::Operator::Order;
      else if (!join)
        op = Location::Operator::Order;  // an order() anywhere: the parts are not one molecule
      // At least one child is read. An empty join() fails, because parseBase cannot read a
      // position at ')'.
      do {
        if (!parse(depth + 1, reverse, parts, op, complementOutside))
          return false;
      } while (eat(","));
      return eat(")");
    }
    // A part of another record: ACCESSION[.VERSION]:base.
    std::size_t name = m_pos;
    while (name < m_text.size() && isNameChar(m_text[name]))
      ++name;
    std::string remote;
    // A prefix counts as remote only when the name is non-empty, is followed by ':' and does not
    // begin with a digit, so a plain position is never taken for an accession.
    if (name < m_text.size() && m_text[name] == ':' && name > m_pos && !isDigit(m_text[m_pos])) {
      remote = std::string(m_text.substr(m_pos, name - m_pos));
      m_pos = name + 1;
    }
    auto part = parseBase();
    if (!part)
      return false;
    part->reverse = reverse;
    part->remote = std::move(remote);
    parts.push_back(std::move(*part));
    return true;
  }

  // Rejects an empty number, zero (coordinates are 1-based) and more than kMaxDigits digits, so
  // value * 10 never overflows. Leading zeros are accepted: "007" reads as 7.
  std::optional<std::int64_t> number() {
    const std::size_t from = m_pos;
    std::int64_t value = 0;
    while (m_pos < m_text.size() && isDigit(m_text[m_pos])) {
      if (m_pos - from >= kMaxDigits)
        return std::nullopt;
      value = value * 10 + (m_text[m_pos] - '0');
      ++m_pos;
    }
    if (m_pos == from || value == 0)
      return std::nullopt;
    return value;
  }

  // [<|>]n, one-of(n,m,...), (n.m)
  std::optional<Position> position() {
    const std::size_t from = m_pos;
    Position p;
    if (eat("one-of(")) {
      do {
        const auto n = number();
        if (!n)
          return std::nullopt;
        // A low of 0 means nothing has been read yet, since number never returns 0. Example:
        // one-of(1901,1888) gives low 1888 and high 1901.
        p.low = p.low == 0 ? *n : std::min(p.low, *n);
        p.high = std::max(p.high, *n);
      } while (eat(","));
      if (!eat(")"))
        return std::nullopt;
      p.uncertain = true;
    } else if (eat("(")) {
      const auto a = number();
      if (!a || !eat("."))
        return std::nullopt;
      const auto b = number();
      if (!b || !eat(")"))
        return std::nullopt;
      p.low = std::min(*a, *b);
      p.high = std::max(*a, *b);
      p.uncertain = true;
    } else {
      // At most one mark is read, and '<' and '>' set the same flag.
      p.fuzzy = eat("<") || eat(">");
      const auto n = number();
      if (!n)
        return std::nullopt;
      p.low = p.high = *n;
    }
    // The exact slice consumed, quoted as written in the note.
    p.text = std::string(m_text.substr(from, m_pos - from));
    return p;
  }

  // Only the first uncertain position of the whole location is reported. readAs is the bound it
  // was actually read as.
  void noteUncertain(const Position& p, std::int64_t readAs) {
    if (p.uncertain && m_uncertain.empty())
      m_uncertain = p.text + " read as " + std::to_string(readAs);
  }

  // start[..end], start^end, or a single base within a range (a.b, read as a..b).
  std::optional<LocationPart> parseBase() {
    LocationPart part;
    const auto start = position();
    if (!start)
      return std::nullopt;
    part.fuzzyStart = start->fuzzy;
    // A lone position takes both bounds, so a bare one-of(3,7) becomes the range 3..7.
    part.start = start->low;
    part.end = start->high;
    // '^' is accepted only after a plain number: 5^6 is a site, <5^6 is not read as one.
    if (!start->fuzzy && !start->uncertain && eat("^")) {
      const auto end = number();
      if (!end)
        return std::nullopt;
      part.between = true;
      part.end = *end;
      return part;
    }
    // A single '.' followed by a digit ("102.110") is the older form and is read as 102..110.
    // Requiring the digit keeps it apart from '..'.
    if (!start->fuzzy && !start->uncertain && m_pos + 1 < m_text.size() && m_text[m_pos] == '.' &&
        isDigit(m_text[m_pos + 1])) {
      // The older "one base somewhere in a..b".
      ++m_pos;
      const auto end = number();
      if (!end)
        return std::nullopt;
      part.end = *end;
      if (m_uncertain.empty()) {
        m_uncertain = std::to_string(part.start) + "." + std::to_string(part.end) + " read as " +
                      std::to_string(part.start) + ".." + std::to_string(part.end);
      }
      return part;
    }
    // The start keeps its low bound and the end takes its high bound, so (1.3)..(8.10) reads as
    // 1..10.
    if (eat("..")) {
      const auto end = position();
      if (!end)
        return std::nullopt;
      part.fuzzyEnd = end->fuzzy;
      part.end = end->high;
      noteUncertain(*start, part.start);
      noteUncertain(*end, part.end);
    } else if (start->uncertain) {
      noteUncertain(*start, part.start);
    }
    return part;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::string m_uncertain;
};

using NumberText = std::string (*)(std::int64_t);

std::string plainNumber(std::int64_t n) {
  return std::to_string(n);
}

// Puts a comma every three digits counted from the right. The '-' test keeps a comma from
// following a minus sign. Example: 1234 has 4 digits; at i = 1, (4 - 1) % 3 == 0, giving "1,234".
// For -123 the same test meets '-' and gives "-123".
std::string groupedNumber(std::int64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-')
      out += ',';
    out += digits[i];
  }
  return out;
}

// withStrand is false when format writes one enclosing complement() itself. A range whose end
// equals its start and is not fuzzy at the end is written as one number.
void formatPart(const LocationPart& part, bool withStrand, NumberText number, std::string& out) {
  if (withStrand && part.reverse)
    out += "complement(";
  if (part.isRemote()) {
    out += part.remote;
    out += ':';
  }
  if (part.between) {
    out += number(part.start);
    out += '^';
    out += number(part.end);
  } else {
    if (part.fuzzyStart)
      out += '<';
    out += number(part.start);
    if (part.end != part.start || part.fuzzyEnd) {
      out += "..";
      if (part.fuzzyEnd)
        out += '>';
      out += number(part.end);
    }
  }
  if (withStrand && part.reverse)
    out += ')';
}

std::string format(const Location& location, NumberText number) {
  std::string out;
  const auto& parts = location.parts;
  // One part with no operator, possibly complement(5..20).
  if (parts.size() == 1 && location.op == Location::Operator::Single) {
    formatPart(parts.front(), true, number, out);
    return out;
  }
  // Every operator other than Order is written as join().
  const char* op = location.op == Location::Operator::Order ? "order(" : "join(";
  const bool allReverse =
      !parts.empty() &&
      std::all_of(parts.begin(), parts.end(), [](const LocationPart& p) { return p.reverse; });
  // Undoes the reversal made in parse: parts [5..9 reverse, 1..3 reverse] are written as
  // "complement(join(1..3,5..9))", with no inner complement().
  if (allReverse && !location.complementEach) {
    out += "complement(";
    out += op;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      if (it != parts.rbegin())
        out += ',';
      formatPart(*it, false, number, out);
    }
    out += "))";
    return out;
  }
  out += op;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      out += ',';
    formatPart(parts[i], true, number, out);
  }
  out += ')';
  return out;
}

// Part text for messages: no strand and no grouping.
std::string partText(const LocationPart& part) {
  std::string out;
  formatPart(part, false, plainNumber, out);
  return out;
}

}  // namespace

// Blanks are removed everywhere, including inside numbers' surroundings, so "1.. 5" parses. The
// note is written only on success, and stays empty when nothing was uncertain.
std::optional<Location> ParseLocation(std::string_view text, LocationNote* note) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
      compact += c;
  }
  Parser parser(compact);
  auto location = parser.parseAll();
  if (location && note != nullptr)
    note->message = parser.uncertainText();
  return location;
}

std::string FormatLocation(const Location& location) {
  return format(location, plainNumber);
}

std::string DisplayLocation(const Location& location) {
  return format(location, groupedNumber);
}

// Both ends are compared because a part through the origin has start > end.
std::int64_t MaxPosition(const Location& location) {
  std::int64_t most = 0;
  for (const LocationPart& p : location.parts) {
    if (!p.isRemote())
      most = std::max({most, p.start, p.end});
  }
  return most;
}

// Returns the first problem, part by part in order, with the length test first. On a circular
// sequence of 100, 100^1 counts as neighbours; on a linear one it fails with " of a linear
// sequence". A part with start > end is accepted only on a circular sequence.
std::string LocationProblem(const Location& location, std::int64_t length, Topology topology) {
  const bool circular = topology == Topology::Circular;
  for (const LocationPart& p : location.parts) {
    if (p.isRemote())
      continue;
    if (std::max(p.start, p.end) > length)
      return "beyond the end of the sequence (" + std::to_string(length) + " letters)";
    if (p.between) {
      const bool neighbours = p.end == p.start + 1 || (circular && p.start == length && p.end == 1);
      if (!neighbours)
        return partText(p) + " is not a site between neighbouring bases" +
               (circular ? std::string() : std::string(" of a linear sequence"));
    } else if (p.start > p.end && !circular) {
      return partText(p) + " runs backwards on a linear sequence";
    }
  }
  return {};
}

std::string ExtractLocation(const Location& location, std::string_view sequence) {
  const auto length = static_cast<std::int64_t>(sequence.size());
  std::string out;
  // Clamping keeps any positions past either end of the sequence from reading out of range.
  auto piece = [&](std::int64_t from, std::int64_t to) {  // 1-based inclusive, clamped
    from = std::max<std::int64_t>(from, 1);
    to = std::min(to, length);
    if (from <= to)
      out.append(sequence.substr(static_cast<std::size_t>(from - 1),
                                 static_cast<std::size_t>(to - from + 1)));
  };
  for (const LocationPart& p : location.parts) {
    if (p.isRemote() || p.between)
      continue;
    const std::size_t before = out.size();
    // A part through the origin is read across it: with length 10, 8..2 gives bases 8, 9, 10, 1,
    // 2.
    if (p.start <= p.end) {
      piece(p.start, p.end);
    } else {
      piece(p.start, length);
      piece(1, p.end);
    }
    // Only this part's newly appended letters, from before onward, are reverse-complemented.
    if (p.reverse) {
      std::reverse(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
      for (std::size_t i = before; i < out.size(); ++i)
        out[i] = core::ComplementLetter(out[i]);
    }
  }
  return out;
}

std::optional<Span> SpanOf(const Location& location, std::int64_t length, Topology topology) {
  struct Interval {
    std::int64_t from, to;
  };
  std::vector<Interval> intervals;
  for (const LocationPart& p : location.parts) {
    if (p.isRemote())
      continue;
    // On a circular sequence a part through the origin is split in two. On a linear one a
    // backwards part is taken as end..start. std::max keeps the first interval non-empty when
    // start exceeds length.
    if (p.start <= p.end) {
      intervals.push_back({p.start, p.end});
    } else if (topology == Topology::Circular) {
      intervals.push_back({p.start, std::max(p.start, length)});
      intervals.push_back({1, p.end});
    } else {
      intervals.push_back({p.end, p.start});
    }
  }
  if (intervals.empty())
    return std::nullopt;
  std::sort(intervals.begin(), intervals.end(),
            [](const Interval& a, const Interval& b) { return a.from < b.from; });
  // Linear: from the lowest start, first after sorting, to the highest end of any interval.
  if (topology != Topology::Circular) {
    std::int64_t high = intervals.front().to;
    for (const Interval& i : intervals)
      high = std::max(high, i.to);
    return Span{intervals.front().from, high};
  }
  // Merge what overlaps or touches, then leave out the widest stretch that holds nothing.
  std::vector<Interval> merged;
  for (const Interval& i : intervals) {
    // Touching intervals merge too: 1..5 and 6..9 become 1..9.
    if (!merged.empty() && i.from <= merged.back().to + 1)
      merged.back().to = std::max(merged.back().to, i.to);
    else
      merged.push_back(i);
  }
  // The gap through the origin first: a feature that does not need to cross it, does not.
  const std::int64_t total = std::max(length, merged.back().to);
  // The origin gap wins ties, since only a strictly wider gap replaces it. Circular 100 with
  // 20..30 and 40..50: origin gap 50 + 19 = 69, inner gap 9, span 20..50. With 1..10 and 90..100:
  // origin gap 0, inner gap 79, span 90..10, which wraps.
  std::int64_t widest = (total - merged.back().to) + (merged.front().from - 1);
  Span span{merged.front().from, merged.back().to};
  for (std::size_t k = 1; k < merged.size(); ++k) {
    const std::int64_t gap = merged[k].from - merged[k - 1].to - 1;
    if (gap > widest) {
      widest = gap;
      span = Span{merged[k].from, merged[k - 1].to};
    }
  }
  return span;
}

bool Covers(const Location& location, std::int64_t position) {
  for (const LocationPart& p : location.parts) {
    if (p.isRemote() || p.between)
      continue;
    // A part through the origin covers every position at or after its start or at or before its
    // end.
    if (p.start <= p.end ? (position >= p.start && position <= p.end)
                         : (position >= p.start || position <= p.end))
      return true;
  }
  return false;
}

int StrandOf(const Location& location) {
  bool forward = false;
  bool reverse = false;
  // Sites between bases count toward the strand; remote parts do not.
  for (const LocationPart& p : location.parts) {
    if (p.isRemote())
      continue;
    (p.reverse ? reverse : forward) = true;
  }
  return forward == reverse ? 0 : forward ? 1 : -1;
}

}  // namespace strandly::records
