#include "cli/restrict_command.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "restriction/enzyme_file.h"
#include "restriction/map_geometry.h"
#include "restriction/report.h"
#include "restriction/site_scan.h"

namespace strandly::cli {
namespace {

namespace re = restriction;

// More warnings than this about one enzyme file only bury the output.
constexpr std::size_t kMaxSkipWarnings = 20;

// The picture's text is drawn in a fixed-pitch font whose measure is known without a
// display: 13 px, 8 px per character, its top 11 px above the baseline.
constexpr int kSvgFontSize = 13;
constexpr int kSvgAdvance = 8;
constexpr int kSvgAscent = 11;

std::string programDir() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) {
    throw CliError(kInputError, std::string("cannot find the folder of strandly-cli: ") +
                                    std::strerror(n < 0 ? errno : ENAMETOOLONG));
  }
  path.resize(static_cast<std::size_t>(n));
  path.erase(path.rfind('/') + 1);
  return path;
}

void warnSkipped(const std::string& path, const std::vector<re::SkippedLine>& skipped) {
  const std::size_t shown = std::min(skipped.size(), kMaxSkipWarnings);
  for (std::size_t k = 0; k < shown; ++k) {
    const std::string reason(re::DescribeSkipReason(skipped[k].Reason));
    std::fprintf(stderr, "strandly-cli: warning: %s line %lld skipped: %s\n", path.c_str(),
                 static_cast<long long>(skipped[k].Line), reason.c_str());
  }
  if (skipped.size() > shown) {
    std::fprintf(stderr, "strandly-cli: warning: %s: %zu more lines skipped\n", path.c_str(),
                 skipped.size() - shown);
  }
}

// Text for the picture: the names are 8-bit text of the enzyme file, shown as Latin-1;
// control characters, which XML cannot hold, become '?'.
void appendXmlText(std::string& out, std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += '?';
        } else if (c >= 0x80) {
          out += "&#";
          out += std::to_string(c);
          out += ';';
        } else {
          out += ch;
        }
    }
  }
}

class SvgFile {
 public:
  explicit SvgFile(const std::string& path) : m_path(path) {
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr)
      fail(errno);
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
  }
  ~SvgFile() {
    if (m_file != nullptr)
      std::fclose(m_file);
  }
  SvgFile(const SvgFile&) = delete;
  SvgFile& operator=(const SvgFile&) = delete;

  void write(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
      fail(errno);
  }
  void close() {
    FILE* file = m_file;
    m_file = nullptr;
    if (std::fflush(file) != 0) {
      const int err = errno;
      std::fclose(file);
      fail(err);
    }
    if (std::fclose(file) != 0)
      fail(errno);
  }

 private:
  [[noreturn]] void fail(int err) {
    throw CliError(kInputError, "cannot write '" + m_path + "': " + std::strerror(err));
  }
  std::string m_path;
  FILE* m_file = nullptr;
};

// Appends strings and integers to an SVG piece.
template <typename... Parts>
void appendAll(std::string& out, const Parts&... parts) {
  const auto one = [&out](const auto& part) {
    if constexpr (std::is_integral_v<std::decay_t<decltype(part)>>) {
      char digits[24];
      out.append(digits, std::to_chars(digits, digits + sizeof digits, part).ptr);
    } else {
      out += part;
    }
  };
  (one(parts), ...);
}

// The map as the window draws it, every line and tick a filled pixel rectangle so that it
// shows crisp at any zoom: a line from (a, y) to (b, y) covers the pixels a..b-1 of row y, a
// tick at column c the pixels y-5..y+4 of column c.
void writeMapSvg(const std::string& path, std::span<const re::EnzymeEntry> entries,
                 const std::vector<std::vector<std::int32_t>>& positions, std::int64_t textLength,
                 int width) {
  std::vector<std::string> names;
  std::vector<std::size_t> counts;
  names.reserve(entries.size());
  counts.reserve(entries.size());
  for (std::size_t e = 0; e < entries.size(); ++e) {
    names.push_back(entries[e].Name);
    counts.push_back(positions[e].size());
  }
  const re::MapColumns columns = re::MeasureMapColumns(names, counts, [](std::string_view text) {
    return static_cast<int>(text.size()) * kSvgAdvance;
  });
  const std::int64_t height = re::MapPictureHeight(entries.size());

  SvgFile svg(path);
  std::string piece;
  appendAll(piece, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", width, "\" height=\"", height,
            "\" viewBox=\"0 0 ", width, " ", height, "\">\n",
            "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n",
            "<g fill=\"#000000\" font-family=\"monospace\" font-size=\"", kSvgFontSize,
            "px\" shape-rendering=\"crispEdges\">\n");
  svg.write(piece);

  for (std::size_t row = 0; row < entries.size(); ++row) {
    const re::MapRowGeometry g = re::LayoutMapRow(row, positions[row], textLength, width, columns);
    const std::int64_t top = g.Y - re::kMapTickHalf;
    const std::int64_t baseline = top + kSvgAscent;
    const std::int64_t lineLength = g.LineEndX - g.LineStartX;
    piece.clear();
    appendAll(piece, "<text x=\"", re::kMapNameX, "\" y=\"", baseline, "\">");
    appendXmlText(piece, entries[row].Name);
    appendAll(piece, "</text>\n<text x=\"", g.LabelX, "\" y=\"", baseline, "\">", g.Label,
              "</text>\n<path d=\"M", g.LineStartX, " ", g.Y, "h", lineLength, "v1h", -lineLength,
              "z");
    // Columns outside the picture are not drawn; neighbouring ticks merge into one shape.
    const auto& ticks = g.TickColumns;
    for (std::size_t k = 0; k < ticks.size();) {
      if (ticks[k] < 0 || ticks[k] >= width) {
        ++k;
        continue;
      }
      std::size_t end = k + 1;
      while (end < ticks.size() && ticks[end] == ticks[end - 1] + 1 && ticks[end] < width)
        ++end;
      const std::size_t run = end - k;
      appendAll(piece, "M", ticks[k], " ", top, "h", run, "v", 2 * re::kMapTickHalf, "h-", run,
                "z");
      k = end;
      if (piece.size() > (1 << 16)) {
        svg.write(piece);
        piece.clear();
      }
    }
    piece += "\"/>\n";
    svg.write(piece);
  }
  svg.write("</g>\n</svg>\n");
  svg.close();
}

}  // namespace

int RunRestrict(const InputOptions& in, const RestrictOptions& options, Output& out) {
  const int width = ParseIntOption("--width", options.width, 100, 100000);
  const std::string enzymePath =
      options.enzymes.empty() ? re::EnzymeDataPath(programDir()) : options.enzymes;
  re::EnzymeFileResult enzymes = re::LoadEnzymeFile(enzymePath);
  if (!enzymes.ok()) {
    throw CliError(kInputError,
                   "cannot read the enzyme file '" + enzymePath + "': " + enzymes.Error);
  }
  warnSkipped(enzymePath, enzymes.List.Skipped);
  const std::vector<re::EnzymeEntry>& entries = enzymes.List.Entries;

  const std::string text = LoadSequence(in);
  re::ScanResult scan = re::ScanAll(text, entries);
  switch (scan.Status) {
    case re::ScanStatus::Ok:
      break;
    case re::ScanStatus::TooManySites:
      throw CliError(kInputError,
                     "too many sites: more than " + std::to_string(re::kDefaultMaxSites) +
                         " cut positions in all; every site matches throughout a run of N, "
                         "so the sequence probably holds long runs of N");
    case re::ScanStatus::TextTooLong:
      throw CliError(kInputError, "the sequence is too long for 32-bit positions");
  }

  // The picture is written before the report is printed, so that a picture that cannot be
  // written leaves nothing on standard output.
  if (!options.map.empty()) {
    writeMapSvg(options.map, entries, scan.Positions, static_cast<std::int64_t>(text.size()),
                width);
  }
  re::WriteRestrictionReport(entries, scan.Positions,
                             [&out](std::string_view piece) { out.write(piece); });
  out.endReport();
  return kSuccess;
}

}  // namespace strandly::cli
