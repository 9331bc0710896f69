#include "restriction/enzyme_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/alphabet.h"

namespace strandly::restriction {
namespace {

// Sorts one line (line end removed) and, for an entry line, fills `entry` when given.
// Empty lines and comments are nothing, without a reason.
enum class LineKind { Nothing, Entry, Skipped };

LineKind parseLine(std::string_view line, EnzymeEntry* entry, SkipReason& reason) {
  if (line.empty())
    return LineKind::Nothing;
  std::size_t first = 0;
  while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32)
    ++first;
  line.remove_prefix(first);
  if (line.empty()) {
    reason = SkipReason::Blank;
    return LineKind::Skipped;
  }
  if (line.size() == 1) {
    reason = SkipReason::OneCharacter;
    return LineKind::Skipped;
  }
  if (line.starts_with("//"))
    return LineKind::Nothing;
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) {
    reason = SkipReason::NoComma;
    return LineKind::Skipped;
  }
  const std::string_view site = line.substr(comma + 1);
  const std::size_t mark = site.find('!');
  if (mark == std::string_view::npos) {
    reason = SkipReason::NoCutMark;
    return LineKind::Skipped;
  }
  // A site of "!" alone would be an empty pattern, which matches everywhere.
  if (site.size() == 1) {
    reason = SkipReason::EmptySite;
    return LineKind::Skipped;
  }
  if (site.find('!', mark + 1) != std::string_view::npos) {
    reason = SkipReason::ManyCutMarks;
    return LineKind::Skipped;
  }
  for (std::size_t k = 0; k < site.size(); ++k) {
    if (k != mark && !core::IsSequenceLetter(static_cast<unsigned char>(site[k]))) {
      reason = SkipReason::NotIupac;
      return LineKind::Skipped;
    }
  }
  if (comma == 0) {
    reason = SkipReason::EmptyName;
    return LineKind::Skipped;
  }
  if (entry != nullptr) {
    entry->Name.assign(line.substr(0, comma));
    entry->Site.assign(site);
    // The file is capped far below 2 GiB, so the count fits.
    entry->Cut = static_cast<std::int32_t>(mark);
    entry->Pattern.reserve(site.size() - 1);
    entry->Pattern.assign(site.substr(0, mark));
    entry->Pattern.append(site.substr(mark + 1));
  }
  return LineKind::Entry;
}

// Calls fn(lineNumber, line) for every line; CR LF, LF and a lone CR each end a line.
template <typename Fn>
void forEachLine(std::string_view text, Fn fn) {
  std::int64_t lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++lineNumber;
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
      ++end;
    fn(lineNumber, text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size()) {
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
        pos += 2;
      } else {
        ++pos;
      }
    }
  }
}

}  // namespace

std::string_view DescribeSkipReason(SkipReason reason) {
  switch (reason) {
    case SkipReason::Blank:
      return "nothing but blanks or control characters";
    case SkipReason::OneCharacter:
      return "a single character";
    case SkipReason::NoComma:
      return "no comma between name and site";
    case SkipReason::NoCutMark:
      return "no \"!\" marking the cut in the site";
    case SkipReason::EmptySite:
      return "no site letters besides the \"!\"";
    case SkipReason::ManyCutMarks:
      return "more than one \"!\" in the site";
    case SkipReason::NotIupac:
      return "a character in the site that is not an IUPAC letter";
    case SkipReason::EmptyName:
      return "no name before the comma";
  }
  return "not an entry";
}

std::string EnzymeDataPath(std::string_view programDir) {
  std::string path(programDir);
  if (!path.empty() && path.back() != '/')
    path.push_back('/');
  path += "redata.dat";
  return path;
}

std::string NoEntriesMessage(std::string_view path) {
  return "no enzyme entries in " + std::string(path);
}

EnzymeList ParseEnzymeText(std::string_view text) {
  // Counted first, so that a huge file's list is allocated once at its final size.
  std::size_t entries = 0, skipped = 0;
  forEachLine(text, [&](std::int64_t, std::string_view line) {
    SkipReason reason{};
    const LineKind kind = parseLine(line, nullptr, reason);
    entries += kind == LineKind::Entry;
    skipped += kind == LineKind::Skipped;
  });
  EnzymeList list;
  list.Entries.reserve(entries);
  list.Skipped.reserve(skipped);
  forEachLine(text, [&list](std::int64_t lineNumber, std::string_view line) {
    EnzymeEntry entry;
    SkipReason reason{};
    switch (parseLine(line, &entry, reason)) {
      case LineKind::Nothing:
        break;
      case LineKind::Entry:
        list.Entries.push_back(std::move(entry));
        break;
      case LineKind::Skipped:
        list.Skipped.push_back({lineNumber, reason});
        break;
    }
  });
  return list;
}

Result<EnzymeList> LoadEnzymeFile(const std::string& path) {
  const auto fail = [](const std::string& why) { return Refusal{why, kEnzymeFileField}; };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return fail(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  const std::string tooLarge =
      "larger than " + std::to_string(kMaxEnzymeFileBytes) + " bytes: not an enzyme file";
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return fail(std::strerror(EISDIR));
    if (S_ISREG(st.st_mode)) {
      if (st.st_size > kMaxEnzymeFileBytes)
        return fail(tooLarge);
      data.reserve(static_cast<std::size_t>(st.st_size));
    }
  }
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return fail(std::strerror(errno));
    }
    if (got == 0)
      break;
    // A device or pipe that never ends is cut off here.
    if (static_cast<std::int64_t>(data.size()) + got > kMaxEnzymeFileBytes)
      return fail(tooLarge);
    data.append(block, static_cast<std::size_t>(got));
  }
  return ParseEnzymeText(data);
}

}  // namespace strandly::restriction
