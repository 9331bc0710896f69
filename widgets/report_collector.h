#pragma once

#include <QString>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/layouts.h"
#include "widgets/text_limits.h"

namespace strandly::widgets {

class MappedText;
class SequenceEdit;

// Collects a report that a core writer hands over in pieces, for a text box. Up to
// `memoryLimit` bytes it stays in memory; beyond that, when a file may be used, everything is
// moved to a temporary file and the rest written there, and the box shows the report from the
// file. Without a file, or when the file cannot be written, the collector stops: write()
// returns false and drops that piece and every later one, so a caller needs no exception to
// end early.
//
// Line breaks are stored as '\n' (the box's own form), whatever the writer used. The
// collector may live on a worker thread; showIn() belongs to the thread of the box.
class ReportCollector {
 public:
  enum class Overflow { ToFile, Stop };

  explicit ReportCollector(std::size_t memoryLimit = kMaxPaneMemory,
                           Overflow overflow = Overflow::ToFile);
  ~ReportCollector();
  ReportCollector(const ReportCollector&) = delete;
  ReportCollector& operator=(const ReportCollector&) = delete;

  // False once the collector has stopped ("stop"): the piece was not taken.
  bool write(std::string_view piece);
  // write() for the core's report writers, which do not look at an answer: once stopped,
  // pieces are dropped and stopped() tells the caller.
  core::TextWriter writer();

  bool stopped() const { return m_stopped; }
  // Why the collector stopped: over the limit, or the file error.
  const QString& error() const { return m_error; }
  bool inFile() const { return m_file != nullptr; }
  // Bytes taken so far.
  std::size_t size() const { return m_size; }

  // Ends the collection and puts the text into `box` (read-only text from the file when it
  // went to one). False, with error() set, when the file could not be mapped.
  bool showIn(SequenceEdit& box);
  // The collected text, when it stayed in memory.
  std::string takeText();

 private:
  bool store(std::string_view piece);
  bool spill();
  bool fail(const QString& message);

  std::size_t m_limit;
  Overflow m_overflow;
  std::size_t m_size = 0;
  bool m_pendingCr = false;
  bool m_stopped = false;
  QString m_error;
  // In memory: pieces of about a megabyte, joined once at the end (a growing single buffer
  // would hold twice the report while it moves).
  std::vector<std::string> m_chunks;
  std::string m_normalised;  // scratch for a piece with CR
  std::FILE* m_file = nullptr;
};

}  // namespace strandly::widgets
