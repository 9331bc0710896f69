#pragma once

// Sorting more fixed-size records than memory should hold: runs of bounded size are sorted in
// memory and written to one temporary file, then merged (k-way) when the records are read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace strandly::core {

// A run could not be written to (or read back from) the temporary file; the message names
// the folder and the system's reason.
class ExternalSortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A temporary file of bytes that only grows: created in `folder` (the system's temporary
// folder when empty, $TMPDIR or /tmp) on the first append, removed from the folder at once
// so that nothing is left behind, closed with the object.
class RunFile {
 public:
  explicit RunFile(std::filesystem::path folder = {});
  ~RunFile();
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;

  // Appends all of `bytes` or throws ExternalSortError (a run written only in part is never
  // read).
  void append(const void* data, std::size_t bytes);
  // Reads `bytes` at `offset`; throws ExternalSortError when they cannot be read.
  void read(std::uint64_t offset, void* data, std::size_t bytes) const;

 private:
  void open();

  std::filesystem::path m_folder;
  int m_fd = -1;
  std::uint64_t m_size = 0;
};

// Records added one at a time, handed back in the order of `Less` (stable for equal records
// only as far as Less orders them: give it a total order). Every `runLimit` records the ones
// in memory go to the temporary file as a sorted run.
template <typename Record, typename Less>
class ExternalSorter {
  static_assert(std::is_trivially_copyable_v<Record>);

 public:
  explicit ExternalSorter(std::size_t runLimit, Less less = {}, std::filesystem::path folder = {})
      : m_runLimit(std::max<std::size_t>(runLimit, 1)), m_less(less), m_file(std::move(folder)) {}

  // Throws ExternalSortError when a full run cannot be written.
  void add(const Record& r) {
    m_buffer.push_back(r);
    ++m_total;
    if (m_buffer.size() >= m_runLimit)
      spill();
  }

  // After the last add: the records still in memory form the last run.
  void finish() { std::sort(m_buffer.begin(), m_buffer.end(), m_less); }

  std::int64_t size() const { return m_total; }
  std::size_t runsOnFile() const { return m_runs.size(); }

  // Hands every record to `visit` in order; may be called more than once.
  template <typename Visit>
  void forEach(Visit visit) const {
    if (m_runs.empty()) {
      for (const Record& r : m_buffer)
        visit(r);
      return;
    }
    std::vector<Source> sources(m_runs.size() + 1);
    for (std::size_t k = 0; k < m_runs.size(); ++k) {
      sources[k].fileOffset = m_runs[k].offset;
      sources[k].left = m_runs[k].count;
      refill(sources[k]);
    }
    sources.back().items = m_buffer.data();  // the last run, still in memory
    sources.back().count = m_buffer.size();
    auto worse = [this, &sources](std::size_t a, std::size_t b) {
      return m_less(sources[b].items[sources[b].next], sources[a].items[sources[a].next]);
    };
    std::vector<std::size_t> heap;
    for (std::size_t k = 0; k < sources.size(); ++k) {
      if (sources[k].count > 0)
        heap.push_back(k);
    }
    std::make_heap(heap.begin(), heap.end(), worse);
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), worse);
      Source& s = sources[heap.back()];
      visit(s.items[s.next]);
      if (++s.next == s.count)
        refill(s);
      if (s.next < s.count) {
        std::push_heap(heap.begin(), heap.end(), worse);
      } else {
        heap.pop_back();
      }
    }
  }

 private:
  static constexpr std::size_t kChunkRecords = 4096;

  struct Run {
    std::uint64_t offset;  // in records
    std::uint64_t count;
  };

  // One run being merged: a chunk of it read from the file, or the run in memory.
  struct Source {
    std::vector<Record> chunk;
    const Record* items = nullptr;
    std::size_t count = 0;
    std::size_t next = 0;
    std::uint64_t fileOffset = 0;  // in records
    std::uint64_t left = 0;        // records not yet read from the file
  };

  void refill(Source& s) const {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(s.left, kChunkRecords));
    if (n == 0)
      return;  // exhausted (or the run in memory): `next` stays at `count`
    s.chunk.resize(n);
    s.items = s.chunk.data();
    s.count = n;
    s.next = 0;
    m_file.read(s.fileOffset * sizeof(Record), s.chunk.data(), n * sizeof(Record));
    s.fileOffset += n;
    s.left -= n;
  }

  void spill() {
    std::sort(m_buffer.begin(), m_buffer.end(), m_less);
    m_file.append(m_buffer.data(), m_buffer.size() * sizeof(Record));
    m_runs.push_back(Run{m_fileRecords, m_buffer.size()});
    m_fileRecords += m_buffer.size();
    m_buffer.clear();
  }

  std::size_t m_runLimit;
  Less m_less;
  std::vector<Record> m_buffer;
  std::vector<Run> m_runs;
  RunFile m_file;
  std::uint64_t m_fileRecords = 0;
  std::int64_t m_total = 0;
};

}  // namespace strandly::core
