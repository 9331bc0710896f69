#include "core/external_sort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace strandly::core {
namespace {

std::string Reason(int error) {
  return std::generic_category().message(error);
}

}  // namespace

RunFile::RunFile(std::filesystem::path folder) : m_folder(std::move(folder)) {}

RunFile::~RunFile() {
  if (m_fd >= 0)
    ::close(m_fd);
}

void RunFile::open() {
  if (m_folder.empty()) {
    std::error_code error;
    m_folder = std::filesystem::temp_directory_path(error);
    if (error) {
      const char* named = std::getenv("TMPDIR");
      throw ExternalSortError("cannot write a temporary file in " +
                              std::string(named != nullptr ? named : "the temporary folder") +
                              ": " + error.message());
    }
  }
  std::string name = (m_folder / "strandly-sort-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw ExternalSortError("cannot write a temporary file in " + m_folder.string() + ": " +
                            Reason(errno));
  ::unlink(name.c_str());  // the open descriptor keeps the file until it is closed
  m_fd = fd;
}

void RunFile::append(const void* data, std::size_t bytes) {
  if (m_fd < 0)
    open();
  const char* from = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t put =
        ::pwrite(m_fd, from + done, bytes - done, static_cast<off_t>(m_size + done));
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0) {
      const int error = put < 0 ? errno : ENOSPC;
      throw ExternalSortError("cannot write a temporary file in " + m_folder.string() + ": " +
                              Reason(error));
    }
    done += static_cast<std::size_t>(put);
  }
  m_size += bytes;
}

void RunFile::read(std::uint64_t offset, void* data, std::size_t bytes) const {
  char* to = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t got =
        m_fd < 0 ? 0 : ::pread(m_fd, to + done, bytes - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      throw ExternalSortError("cannot read back a temporary file in " + m_folder.string());
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace strandly::core
