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

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "restriction/circular_scan.h"
#include "restriction/enzyme_file.h"
#include "restriction/map_geometry.h"
#include "restriction/map_svg.h"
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
    PrintWarning(path + " line " + std::to_string(skipped[k].Line) + " skipped: " + reason);
  }
  if (skipped.size() > shown)
    PrintWarning(path + ": " + std::to_string(skipped.size() - shown) + " more lines skipped");
}

// The picture goes to a temporary file that replaces the target only when it is whole.
class SvgFile {
 public:
  explicit SvgFile(const std::string& path) : m_path(path) {
    if (!m_file.open(path))
      fail();
    m_buffer.reserve(kBuffer);
  }

  void write(std::string_view text) {
    if (m_buffer.size() + text.size() > kBuffer)
      flush();
    m_buffer.append(text);
  }
  void close() {
    flush();
    if (!m_file.commit())
      fail();
  }

 private:
  static constexpr std::size_t kBuffer = 1 << 20;
  void flush() {
    if (!m_file.write(m_buffer))
      fail();
    m_buffer.clear();
  }
  [[noreturn]] void fail() {
    throw CliError(kInputError, "cannot write '" + m_path + "': " + m_file.error());
  }
  std::string m_path;
  core::AtomicFile m_file;
  std::string m_buffer;
};

// The map as the window draws it, from the same geometry, in the stand-in font.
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
  const re::TextMeasure measure = [](std::string_view text) {
    return static_cast<int>(text.size()) * kSvgAdvance;
  };
  const re::MapColumns columns = re::MeasureMapColumns(names, counts, measure);
  re::MapSvgStyle style;
  style.Measure = measure;
  style.FontFamily = "monospace";
  style.FontPixelSize = kSvgFontSize;
  style.Ascent = kSvgAscent;
  SvgFile svg(path);
  re::WriteMapSvg(names, positions, textLength, width, columns, style,
                  [&svg](std::string_view piece) { svg.write(piece); });
  svg.close();
}

}  // namespace

std::vector<re::EnzymeEntry> LoadEnzymeEntries(const std::string& path) {
  const std::string enzymePath =
      path.empty() ? re::EnzymeDataPath(core::DataFolder(programDir())) : path;
  Result<re::EnzymeList> enzymes = re::LoadEnzymeFile(enzymePath);
  if (!enzymes) {
    throw CliError(kInputError, "cannot read the enzyme file '" + enzymePath +
                                    "': " + enzymes.refusal().message);
  }
  warnSkipped(enzymePath, enzymes->Skipped);
  if (enzymes->Entries.empty())
    throw CliError(kInputError, re::NoEntriesMessage(enzymePath));
  return std::move(enzymes->Entries);
}

int RunRestrict(const InputOptions& in, const RestrictOptions& options, Output& out) {
  const int width = ParseIntOption("--width", options.width, 100, 100000);
  const std::vector<re::EnzymeEntry> entries = LoadEnzymeEntries(options.enzymes);

  const ShapedInput input = LoadShapedInput(in, options.shape);
  const std::string& text = input.sequence;
  const re::ScanResult scan = ValueOrExit(re::ScanAllShaped(text, entries, input.shape));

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
