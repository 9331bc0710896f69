#include "records/location.h"

#include <algorithm>

namespace strandly::records {
namespace {

// Nesting deeper than this is not a real location; the limit keeps the recursion bounded.
constexpr int kMaxDepth = 64;
// 18 digits stay below 2^63.
constexpr std::size_t kMaxDigits = 18;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_' ||
         c == '.';
}

class Parser {
 public:
  explicit Parser(std::string_view text) : m_text(text) {}

  std::optional<Location> parseAll() {
    auto location = parse(0);
    if (!location || m_pos != m_text.size())
      return std::nullopt;
    return location;
  }

 private:
  bool eat(std::string_view word) {
    if (m_text.substr(m_pos).starts_with(word)) {
      m_pos += word.size();
      return true;
    }
    return false;
  }

  std::optional<Location> parse(int depth) {
    if (depth > kMaxDepth)
      return std::nullopt;
    if (eat("complement(")) {
      auto child = parse(depth + 1);
      if (!child || !eat(")"))
        return std::nullopt;
      Location location;
      location.kind = Location::Kind::Complement;
      location.children.push_back(std::move(*child));
      return location;
    }
    const bool join = eat("join(");
    if (join || eat("order(")) {
      Location location;
      location.kind = join ? Location::Kind::Join : Location::Kind::Order;
      do {
        auto child = parse(depth + 1);
        if (!child)
          return std::nullopt;
        location.children.push_back(std::move(*child));
      } while (eat(","));
      if (!eat(")"))
        return std::nullopt;
      return location;
    }
    // A remote reference: ACCESSION[.VERSION]:base.
    std::size_t name = m_pos;
    while (name < m_text.size() && isNameChar(m_text[name]))
      ++name;
    if (name < m_text.size() && m_text[name] == ':' && name > m_pos && !isDigit(m_text[m_pos])) {
      const std::size_t from = m_pos;
      m_pos = name + 1;
      if (!parseBase())
        return std::nullopt;
      Location location;
      location.kind = Location::Kind::Remote;
      location.remote = std::string(m_text.substr(from, m_pos - from));
      return location;
    }
    return parseBase();
  }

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

  bool partialMark() { return eat("<") || eat(">"); }

  // [<]a[..[>]b] or a^b
  std::optional<Location> parseBase() {
    Location location;
    location.partialStart = partialMark();
    const auto start = number();
    if (!start)
      return std::nullopt;
    location.start = location.end = *start;
    if (!location.partialStart && eat("^")) {
      const auto end = number();
      if (!end)
        return std::nullopt;
      location.kind = Location::Kind::Between;
      location.end = *end;
      return location;
    }
    if (eat("..")) {
      location.partialEnd = partialMark();
      const auto end = number();
      if (!end)
        return std::nullopt;
      location.end = *end;
    }
    return location;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

void format(const Location& location, std::string& out) {
  using Kind = Location::Kind;
  switch (location.kind) {
    case Kind::Range:
      if (location.partialStart)
        out += '<';
      out += std::to_string(location.start);
      if (location.end != location.start || location.partialEnd) {
        out += "..";
        if (location.partialEnd)
          out += '>';
        out += std::to_string(location.end);
      }
      return;
    case Kind::Between:
      out += std::to_string(location.start) + '^' + std::to_string(location.end);
      return;
    case Kind::Remote:
      out += location.remote;
      return;
    case Kind::Complement:
    case Kind::Join:
    case Kind::Order:
      out += location.kind == Kind::Complement ? "complement("
             : location.kind == Kind::Join     ? "join("
                                               : "order(";
      for (std::size_t i = 0; i < location.children.size(); ++i) {
        if (i > 0)
          out += ',';
        format(location.children[i], out);
      }
      out += ')';
      return;
  }
}

}  // namespace

std::optional<Location> ParseLocation(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
      compact += c;
  }
  return Parser(compact).parseAll();
}

std::string FormatLocation(const Location& location) {
  std::string out;
  format(location, out);
  return out;
}

std::int64_t MaxPosition(const Location& location) {
  switch (location.kind) {
    case Location::Kind::Range:
    case Location::Kind::Between:
      return std::max(location.start, location.end);
    case Location::Kind::Remote:
      return 0;
    default: {
      std::int64_t most = 0;
      for (const Location& child : location.children)
        most = std::max(most, MaxPosition(child));
      return most;
    }
  }
}

}  // namespace strandly::records
