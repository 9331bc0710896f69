#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <system_error>

namespace strandly::core {
namespace {

// As the system resolves a path: more links than this in a row are a loop.
constexpr int kMaxLinks = 40;
// The longest piece handed to one write(); the kernel takes at most about 2 GB at a time.
constexpr std::size_t kMaxWrite = std::size_t{1} << 30;
constexpr int kNameAttempts = 100;

std::string reason(int err) {
  return std::generic_category().message(err);
}

// "dir/name" -> "dir/", "name" -> "".
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows `path` to the file at the end of its links, which need not exist yet. Returns 0
// or the errno; a path the system cannot look at is left for the open to report.
int followLinks(std::string& path) {
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return 0;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0)
      return errno;
    if (n == 0 || static_cast<std::size_t>(n) >= link.size())
      return n == 0 ? ENOENT : ENAMETOOLONG;
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : folderOf(path) + link;
  }
  return ELOOP;
}

// Creates a new file beside `target` under a name no other file has, as mkstemp() does,
// but with `mode` so that the umask (and a folder's default ACL) apply to a new file as
// to any file the user creates.
int createBeside(const std::string& target, mode_t mode, std::string& name, int& fd) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  // ".name.XXXXXX" must stay a valid file name however long the target's name is.
  const std::string folder = folderOf(target);
  std::string base = target.substr(folder.size());
  base.resize(std::min<std::size_t>(base.size(), NAME_MAX - 8));
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = folder + "." + base + ".";
    for (int k = 0; k < 6; ++k)
      name += kLetters[pick(random)];
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0)
      return 0;
    if (errno != EEXIST)
      return errno;
  }
  return EEXIST;
}

// Puts the directory entry of a renamed file on disk too. The file is in place already,
// so a failure here has nothing left to undo.
void syncFolder(const std::string& target) {
  const std::string folder = folderOf(target);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFile::~AtomicFile() {
  discard();
}

bool AtomicFile::fail(int err) {
  m_error = reason(err);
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
  m_writing.clear();
  m_started = false;
}

bool AtomicFile::open(const std::string& path) {
  return start(path, true);
}

bool AtomicFile::reserve(const std::string& path) {
  return start(path, false);
}

bool AtomicFile::start(const std::string& path, bool openInPlace) {
  discard();
  m_error.clear();
  if (path.empty())
    return fail(ENOENT);
  m_target = path;
  if (const int err = followLinks(m_target))
    return fail(err);

  struct stat old {};
  const bool exists = ::stat(m_target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT)
    return fail(errno);
  if (exists && !S_ISREG(old.st_mode)) {
    // A device or a pipe: there is no file to replace, and a folder refuses the open.
    if (openInPlace) {
      m_fd = ::open(m_target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (m_fd < 0)
        return fail(errno);
    }
    m_writing = m_target;
    m_started = true;
    return true;
  }
  // Renaming over a file needs only the folder's permission; a file its owner protected
  // from writing stays protected.
  if (exists && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
    return fail(errno);

  int fd = -1;
  if (const int err = createBeside(m_target, exists ? 0600 : 0666, m_temporary, fd)) {
    m_temporary.clear();
    return fail(err);
  }
  m_fd = fd;
  m_writing = m_temporary;
  m_started = true;
  m_keepOwner = exists;
  m_mode = old.st_mode & 07777;
  m_uid = old.st_uid;
  m_gid = old.st_gid;
  if (!openInPlace) {
    const int reserved = m_fd;
    m_fd = -1;
    if (::close(reserved) != 0)
      return fail(errno);
  }
  return true;
}

bool AtomicFile::write(std::string_view bytes) {
  if (m_fd < 0) {
    if (m_error.empty())
      m_error = reason(EBADF);
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t done = ::write(m_fd, bytes.data(), std::min(bytes.size(), kMaxWrite));
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      return fail(done < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

bool AtomicFile::commit() {
  if (!m_started) {
    if (m_error.empty())
      m_error = reason(EBADF);
    return false;
  }
  if (m_temporary.empty()) {
    const int fd = m_fd;
    m_fd = -1;
    discard();
    return fd < 0 || ::close(fd) == 0 || fail(errno);
  }
  if (m_fd < 0) {
    // Reserved: the other writer has closed the file; sync what it left under the name.
    m_fd = ::open(m_temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
      return fail(errno);
  }
  if (m_keepOwner) {
    // The old file's permissions come last, so that nobody else reads a half-written file.
    // Its owner and group are kept where the user may give them (the super-user may, an
    // owner may pass a file to a group of their own); chown() comes first, as it clears
    // the set-id bits.
    struct stat now {};
    if (::fstat(m_fd, &now) == 0 && (now.st_uid != m_uid || now.st_gid != m_gid)) {
      [[maybe_unused]] const int given = ::fchown(m_fd, m_uid, m_gid);
    }
    if (::fchmod(m_fd, m_mode) != 0)
      return fail(errno);
  }
  // The bytes must be on disk before the name points at them.
  if (::fsync(m_fd) != 0)
    return fail(errno);
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0)
    return fail(errno);
  if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
    return fail(errno);
  m_temporary.clear();
  discard();
  syncFolder(m_target);
  return true;
}

std::string writeWhole(const std::string& path, std::string_view bytes) {
  AtomicFile file;
  if (file.open(path) && file.write(bytes) && file.commit())
    return {};
  return file.error();
}

}  // namespace strandly::core
