#pragma once

// What a file held when the document read or wrote it, so that a save can tell whether
// another program (another instance of this one, say) changed it in the meantime and would
// lose its edit without a word.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace strandly::document {

struct FileStamp {
  std::int64_t modified = 0;  // the file's modification time, in its clock's ticks
  std::int64_t taken = 0;     // when the stamp was taken, in the same clock
  std::uint64_t size = 0;
  std::uint64_t hash = 0;  // HashBytes of the whole file
  bool operator==(const FileStamp&) const = default;
};

// A fast hash of a file's bytes; only ever compared within one run of the program.
std::uint64_t HashBytes(std::string_view bytes);

// The stamp of `path` (in the system's encoding) that has just been read or written as
// `bytes`: those are hashed rather than read again. Empty when the file cannot be looked at.
std::optional<FileStamp> StampFile(const std::string& path, std::string_view bytes);

enum class DiskChange {
  Unchanged,  // the same bytes (a new time alone, as from touch, is no change)
  Changed,    // other bytes, another size, or a file that cannot be read any more
  Gone,       // deleted or moved away: nothing there to lose
};

// Whether the file at `path` still holds what `stamp` recorded.
DiskChange CompareWithDisk(const std::string& path, const FileStamp& stamp);

}  // namespace strandly::document
