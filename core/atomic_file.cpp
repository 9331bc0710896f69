#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace strandly::core {

AtomicFile::~AtomicFile() {
  discard();
}

bool AtomicFile::fail(int err) {
  m_error = std::strerror(err);
  discard();
  return false;
}

void AtomicFile::discard() {
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
  if (!m_temporary.empty())
    ::unlink(m_temporary.c_str());
  m_temporary.clear();
}

bool AtomicFile::open(const std::string& path) {
  discard();
  m_error.clear();
  m_target = path;
  struct stat st {};
  mode_t mode = 0;
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      m_fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      return m_fd >= 0 || fail(errno);
    }
    mode = st.st_mode & 07777;
    // Replace the file a link points to, not the link.
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) != nullptr)
      m_target = real;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const std::size_t slash = m_target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
  std::string temporary = dir + "." + name + ".XXXXXX";
  m_fd = ::mkstemp(temporary.data());
  if (m_fd < 0)
    return fail(errno);
  m_temporary = temporary;
  if (::fchmod(m_fd, mode) != 0)
    return fail(errno);
  return true;
}

bool AtomicFile::write(std::string_view text) {
  if (m_fd < 0)
    return false;
  while (!text.empty()) {
    const ssize_t done = ::write(m_fd, text.data(), text.size());
    if (done < 0) {
      if (errno == EINTR)
        continue;
      return fail(errno);
    }
    text.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

bool AtomicFile::commit() {
  if (m_fd < 0)
    return false;
  if (m_temporary.empty()) {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 || fail(errno);
  }
  // The data must be on disk before the name points at it.
  if (::fsync(m_fd) != 0)
    return fail(errno);
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0)
    return fail(errno);
  if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
    return fail(errno);
  m_temporary.clear();
  return true;
}

}  // namespace strandly::core
