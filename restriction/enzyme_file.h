#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace strandly::restriction {

// One entry line of the enzyme file: "Name,Site", the site holding one "!" at the cut.
struct EnzymeEntry {
  std::string Name;      // the text before the first comma, as written
  std::string Site;      // the text after it, "!" and all
  std::int32_t Cut = 0;  // characters of Site before its first "!"
  std::string Pattern;   // Site without that "!": what the scan looks for
};

// Why a line that is neither an entry, a comment nor empty was left out of the list.
enum class SkipReason {
  Blank,         // nothing but blanks or control characters
  OneCharacter,  // a single character after the leading blanks
  NoComma,       // no comma between name and site
  NoCutMark,     // the site has no "!"
  EmptySite,     // the site has nothing besides the "!"
  ManyCutMarks,  // more than one "!" in the site
  NotIupac,      // a site character that is not an IUPAC letter (a blank, a digit)
  EmptyName,     // nothing before the comma
};

// The reason in words, for a warning.
std::string_view DescribeSkipReason(SkipReason reason);

struct SkippedLine {
  std::int64_t Line = 0;  // 1-based; CR LF, LF and a lone CR each end a line
  SkipReason Reason = SkipReason::Blank;
};

struct EnzymeList {
  std::vector<EnzymeEntry> Entries;  // in file order
  std::vector<SkippedLine> Skipped;
};

// The enzyme files are small; anything larger than this is not one, and reading it whole
// (a device, a disk image) is refused instead of exhausting memory.
inline constexpr std::int64_t kMaxEnzymeFileBytes = 256ll * 1024 * 1024;

// "redata.dat" in the given folder (the folder of the running program's executable).
std::string EnzymeDataPath(std::string_view programDir);

// Parses the text of an enzyme file. Never fails: lines outside the format are skipped and
// listed with the reason.
EnzymeList ParseEnzymeText(std::string_view text);

// The refusal when a file holds no entry at all (empty, comments only, every line skipped).
std::string NoEntriesMessage(std::string_view path);

// The field of LoadEnzymeFile's refusals, whose message is why the file could not be read
// (the system's reason).
inline constexpr const char* kEnzymeFileField = "enzyme file";

// Reads and parses the file at `path`.
Result<EnzymeList> LoadEnzymeFile(const std::string& path);

}  // namespace strandly::restriction
