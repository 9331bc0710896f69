#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

namespace strandly::widgets {

// The read-only text of a file, mapped into memory. A pane shows a report too large to hold
// from such a file: only the pages it reads are resident, and they can be given back.
class MappedText {
 public:
  // Maps the file open on `fd` (taking the descriptor over); nullptr, with `error` set, when it
  // cannot be mapped. An empty file gives an empty text.
  static std::shared_ptr<const MappedText> fromDescriptor(int fd, QString* error);
  // Maps the file at `path` for reading.
  static std::shared_ptr<const MappedText> fromPath(const QString& path, QString* error);

  ~MappedText();
  MappedText(const MappedText&) = delete;
  MappedText& operator=(const MappedText&) = delete;

  std::string_view view() const { return {m_data, m_size}; }
  // Drops the pages read so far from this process (they stay in the file cache); reading
  // them again maps them in anew.
  void releasePages() const;

 private:
  MappedText(int fd, const char* data, std::size_t size) : m_fd(fd), m_data(data), m_size(size) {}

  int m_fd = -1;
  const char* m_data = nullptr;
  std::size_t m_size = 0;
};

}  // namespace strandly::widgets
