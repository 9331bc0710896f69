#pragma once

#include <QString>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/layouts.h"
#include "widgets/text_index.h"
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
// Line breaks are stored as '\n' (the box's own form), whatever the writer used. The line
// index the box needs is built from the pieces as they arrive, so that nothing reads the
// whole report again. The collector may live on a worker thread: finish() belongs there too
// (it joins the pieces or maps the file); showIn() belongs to the thread of the box and only
// hands over what finish() prepared.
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

  // Ends the collection: the pieces in memory are joined, or the file is flushed and mapped;
  // every later write() is refused. False, with error() set, when the file could not be
  // written or mapped (or the collector had stopped). Called again, it gives the same answer.
  bool finish();
  // Puts the text into `box` with its index (read-only text from the file when it went to
  // one), finishing first if that was not done. False, with error() set, as for finish().
  bool showIn(SequenceEdit& box);
  // The collected text, when it stayed in memory.
  std::string takeText();
  // After finish(), the mapped file when the report went to one.
  std::shared_ptr<const MappedText> mappedText() const { return m_mapped; }

 private:
  bool store(std::string_view piece);
  bool spill();
  std::string joinChunks();
  std::string_view chunk(std::size_t i) const;
  bool fail(const QString& message);

  std::size_t m_limit;
  Overflow m_overflow;
  std::size_t m_size = 0;
  bool m_pendingCr = false;
  bool m_stopped = false;
  QString m_error;
  // In memory: blocks of a megabyte, joined once at the end (a growing single buffer would
  // hold twice the report while it moves). Each block is a mapping of its own, so that one
  // given back while they are joined returns its pages to the system at once: heap blocks
  // would stay with the process, which would then hold the report twice after all.
  struct Unmap {
    void operator()(char* block) const;
  };
  std::vector<std::unique_ptr<char, Unmap>> m_chunks;
  std::size_t m_lastChunkUsed = 0;  // bytes in the last block; the others are full
  std::string m_normalised;         // scratch for a piece with CR
  std::FILE* m_file = nullptr;
  TextIndexBuilder m_indexBuilder;
  // Set by finish(): the joined text or the mapped file, and the index of either.
  bool m_finished = false;
  std::string m_text;
  std::shared_ptr<const MappedText> m_mapped;
  TextIndex m_index;
};

}  // namespace strandly::widgets
