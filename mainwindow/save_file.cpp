#include "mainwindow/save_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace strandly::mainwindow {
namespace {

std::string Reason(int code) {
  return std::strerror(code);
}

}  // namespace

std::string SaveFileWhole(const std::string& requested, std::string_view bytes) {
  // Replace the file a link points to, not the link.
  std::string path = requested;
  if (char* real = realpath(requested.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + (dir.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";
  std::vector<char> buffer(temp.begin(), temp.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0)
    return Reason(errno);
  temp.assign(buffer.data());

  int failure = 0;
  struct stat old {};
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (fchmod(fd, old.st_mode & 07777) != 0)
      failure = errno;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0)
      failure = errno;
  }
  std::size_t done = 0;
  while (failure == 0 && done < bytes.size()) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    const ssize_t n = write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno != EINTR)
        failure = errno;
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
  if (failure == 0 && fsync(fd) != 0)
    failure = errno;
  if (close(fd) != 0 && failure == 0)
    failure = errno;
  if (failure == 0 && rename(temp.c_str(), path.c_str()) != 0)
    failure = errno;
  if (failure != 0) {
    unlink(temp.c_str());
    return Reason(failure);
  }
  return {};
}

}  // namespace strandly::mainwindow
