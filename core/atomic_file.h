#pragma once

#include <string>
#include <string_view>

namespace strandly::core {

// A file written whole or not at all: the text goes to a temporary file beside the target,
// which replaces the target only when commit() succeeds. Until then (a full disk, an error,
// an exception) the old file stays as it was, and the temporary file is removed.
// A target that exists and is not a regular file (a device, a pipe) is written in place:
// there is nothing to replace. A symbolic link is followed, so the link itself stays.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False with error() set when the file cannot be started.
  bool open(const std::string& path);
  bool write(std::string_view text);
  // Flushes, syncs and renames over the target; false with error() set on failure.
  bool commit();
  // The system's reason for the last failure ("No space left on device").
  const std::string& error() const { return m_error; }

 private:
  bool fail(int err);
  void discard();

  std::string m_target;
  std::string m_temporary;  // empty when writing in place
  std::string m_error;
  int m_fd = -1;
};

}  // namespace strandly::core
