#include "restriction/report.h"

#include <charconv>

namespace strandly::restriction {
namespace {

void appendPositions(std::string& out, std::span<const std::int32_t> positions) {
  if (positions.empty()) {
    out += kNotFound;
    return;
  }
  char digits[16];
  bool first = true;
  for (const std::int32_t p : positions) {
    if (!first)
      out += ", ";
    first = false;
    out.append(digits, std::to_chars(digits, digits + sizeof digits, p).ptr);
  }
}

void appendEntry(std::string& out, const EnzymeEntry& entry,
                 std::span<const std::int32_t> positions) {
  out += entry.Name;
  out += " [";
  out += entry.Site;
  out += "]\r\n";
  appendPositions(out, positions);
  out += "\r\n\r\n";
}

}  // namespace

std::string PositionsText(std::span<const std::int32_t> positions) {
  std::string text;
  text.reserve(positions.size() * 9);
  appendPositions(text, positions);
  return text;
}

RestrictionMap BuildRestrictionMap(std::span<const EnzymeEntry> entries,
                                   std::span<const std::vector<std::int32_t>> positions) {
  RestrictionMap map;
  map.MapNames.reserve(entries.size());
  map.MapPositions.reserve(entries.size());
  for (std::size_t e = 0; e < entries.size(); ++e) {
    map.MapNames.push_back(entries[e].Name);
    map.MapPositions.push_back(PositionsText(positions[e]));
    const EnzymeEntry& entry = entries[e];
    map.Report += entry.Name;
    map.Report += " [";
    map.Report += entry.Site;
    map.Report += "]\r\n";
    map.Report += map.MapPositions.back();
    map.Report += "\r\n\r\n";
  }
  return map;
}

void WriteRestrictionReport(std::span<const EnzymeEntry> entries,
                            std::span<const std::vector<std::int32_t>> positions,
                            const ReportWriter& out) {
  std::string piece;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    piece.clear();
    appendEntry(piece, entries[e], positions[e]);
    out(piece);
  }
}

std::vector<std::int32_t> ParseMapPositions(std::string_view text) {
  std::vector<std::int32_t> positions;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ',' || text[pos] == ' '))
      ++pos;
    std::size_t end = pos;
    while (end < text.size() && text[end] != ',' && text[end] != ' ')
      ++end;
    if (end == pos)
      break;
    const std::string_view item = text.substr(pos, end - pos);
    if (first && item == "NOT")
      return {};
    first = false;
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (ec == std::errc() && ptr == item.data() + item.size())
      positions.push_back(value);
    pos = end;
  }
  return positions;
}

}  // namespace strandly::restriction
