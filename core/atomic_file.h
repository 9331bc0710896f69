#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace strandly::core {

// Every file the program writes goes through here, so that a failure (a full disk, a size
// limit, no permission) leaves the old file whole:
// - the bytes go to a new, uniquely named file beside the target, which is synced and then
//   renamed over the target only when every byte is on disk;
// - the new file keeps the permissions of the one it replaces (a new one gets 0666 less
//   the umask);
// - a symbolic link is followed, also to a file that does not exist yet: the link stays a
//   link and the file it points to gets the new bytes;
// - a target that exists and is not a regular file (a device, a pipe) is written in place:
//   there is nothing to replace;
// - an existing file the user may not write to is refused, as writing to it would be.
// On failure the temporary file is removed and error() holds the system's reason
// ("No space left on device").
//
// Two ways to use it:
// - open(), write() the bytes in pieces, commit();
// - reserve(), let another writer create the file named writingPath() (a PDF printer that
//   opens its output by name), then commit() or discard().
// Whatever is not committed is discarded when the object goes.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts writing `path`; false with error() set when it cannot be started.
  bool open(const std::string& path);
  // Writes every byte or fails (a short write is a failure); after a failure nothing more
  // is written and commit() fails.
  bool write(std::string_view bytes);

  // Starts a replacement of `path` whose bytes another writer puts in writingPath(): the
  // temporary file (already created and empty; it gets the old file's permissions when
  // committed), or the target itself when it is written in place. False with error() set
  // on failure.
  bool reserve(const std::string& path);
  // Where the bytes go until commit(): empty when nothing is started.
  const std::string& writingPath() const { return m_writing; }

  // Syncs the new file and renames it over the target; false with error() set on failure,
  // which leaves the old file as it was.
  bool commit();
  // Gives up: the temporary file is removed, the target is left as it was.
  void discard();

  // The system's reason for the last failure.
  const std::string& error() const { return m_error; }

 private:
  bool start(const std::string& path, bool openInPlace);
  bool fail(int err);

  std::string m_target;     // the file that gets the bytes, its links followed
  std::string m_temporary;  // empty when writing in place
  std::string m_writing;
  std::string m_error;
  int m_fd = -1;
  bool m_started = false;
  // What an existing target had, for the new file.
  bool m_keepOwner = false;
  mode_t m_mode = 0;
  uid_t m_uid = 0;
  gid_t m_gid = 0;
};

// The whole of `bytes` as the new contents of `path`, through an AtomicFile. Empty on
// success, else the system's reason.
std::string writeWhole(const std::string& path, std::string_view bytes);

}  // namespace strandly::core
