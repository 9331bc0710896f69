#include "widgets/mapped_text.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace strandly::widgets {

std::shared_ptr<const MappedText> MappedText::fromDescriptor(int fd, QString* error) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size == 0)
    return std::shared_ptr<const MappedText>(new MappedText(fd, nullptr, 0));
  void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<const MappedText>(
      new MappedText(fd, static_cast<const char*>(data), size));
}

std::shared_ptr<const MappedText> MappedText::fromPath(const QString& path, QString* error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
  }
  return fromDescriptor(fd, error);
}

MappedText::~MappedText() {
  if (m_data != nullptr)
    munmap(const_cast<char*>(m_data), m_size);
  if (m_fd >= 0)
    ::close(m_fd);
}

void MappedText::releasePages() const {
  if (m_data != nullptr)
    madvise(const_cast<char*>(m_data), m_size, MADV_DONTNEED);
}

}  // namespace strandly::widgets
