// The sequence-line rule: which lines of a record file go to base extraction.

#include <cstring>

#include "records/lines.h"
#include "records/record.h"

namespace strandly::records {
namespace {

using detail::LineCursor;

// Calls emit(from, to) for each run of sequence lines (byte offsets, line ends included),
// adjacent lines merged into one run; returns the number of records.
template <typename Emit>
std::size_t scanSequenceLines(std::string_view text, RecordFormat format, Emit emitRun) {
  // Offsets are of the whole text, byte order mark included.
  const std::string_view body = detail::SkipByteOrderMark(text);
  const std::size_t skipped = text.size() - body.size();
  auto emit = [&](std::size_t from, std::size_t to) { emitRun(from + skipped, to + skipped); };
  LineCursor lines(body);
  std::string_view line;
  std::size_t records = 0;
  std::size_t runFrom = 0;
  std::size_t runTo = 0;
  auto keep = [&] {
    if (lines.lineStart() != runTo) {
      if (runTo > runFrom)
        emit(runFrom, runTo);
      runFrom = lines.lineStart();
    }
    runTo = lines.position();
  };

  if (format == RecordFormat::Fasta) {
    bool headed = false;      // a '>' line seen
    bool unheaded = false;    // sequence letters before the first '>' line
    while (lines.next(line)) {
      if (line.starts_with('>')) {
        ++records;
        headed = true;
      } else if (!line.starts_with(';')) {
        if (!headed && !unheaded && !detail::IsBlank(line)) {
          unheaded = true;
          ++records;
        }
        keep();
      }
    }
  } else {
    const bool genBank = format == RecordFormat::GenBank;
    bool inRecord = false;
    bool inSequence = false;
    while (lines.next(line)) {
      if (genBank ? detail::IsLocusLine(line) : detail::IsEmblIdLine(line)) {
        // A record that lacks its "//" ends at the next record's first line.
        ++records;
        inRecord = true;
        inSequence = false;
      } else if (inSequence) {
        if (line.starts_with("//")) {
          inSequence = false;
          inRecord = false;
        } else {
          keep();
        }
      } else if (inRecord) {
        if (genBank ? line.starts_with("ORIGIN") : line.starts_with("SQ")) {
          inSequence = true;
        } else if (line.starts_with("//")) {
          inRecord = false;
        }
      }
    }
  }
  if (runTo > runFrom)
    emit(runFrom, runTo);
  return records;
}

}  // namespace

std::string SequenceLines(std::string_view text, std::size_t* records) {
  const RecordFormat format = DetectFormat(text);
  if (format == RecordFormat::PlainText) {
    if (records != nullptr)
      *records = 0;
    return std::string(text);
  }
  // The runs are few (one per record in FASTA, one per ORIGIN section), so they are listed
  // first and copied once into a buffer of the exact size.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t total = 0;
  const std::size_t count = scanSequenceLines(text, format, [&](std::size_t from, std::size_t to) {
    runs.emplace_back(from, to);
    total += to - from;
  });
  if (records != nullptr)
    *records = count;
  std::string out;
  out.reserve(total);
  for (const auto& [from, to] : runs)
    out.append(text.data() + from, to - from);
  return out;
}

std::size_t KeepSequenceLines(std::string& text) {
  const RecordFormat format = DetectFormat(text);
  if (format == RecordFormat::PlainText)
    return 0;
  // A run is moved only once the scan has passed it, and always towards the front.
  std::size_t kept = 0;
  char* data = text.data();
  const std::size_t count =
      scanSequenceLines(text, format, [&](std::size_t from, std::size_t to) {
        if (from != kept)
          std::memmove(data + kept, data + from, to - from);
        kept += to - from;
      });
  text.resize(kept);
  return count;
}

}  // namespace strandly::records
