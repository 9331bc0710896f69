#include "document/file_stamp.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

namespace strandly::document {
namespace {

namespace fs = std::filesystem;

// The bytes are hashed a block at a time, so that a file read in blocks gets the same
// hash as the same bytes held whole.
constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;

std::uint64_t Combine(std::uint64_t hash, std::string_view block) {
  const std::uint64_t h = std::hash<std::string_view>{}(block);
  return (hash ^ h) * 0x100000001b3ULL + block.size();
}

std::int64_t Ticks(fs::file_time_type t) {
  return static_cast<std::int64_t>(t.time_since_epoch().count());
}

// A modification time this much older than the stamp cannot be shared by a later write,
// however coarse the file system's clock: an equal time and size then mean equal bytes.
// Within it, a write in the same clock tick keeps the time, so the bytes are compared.
constexpr auto kSettled = std::chrono::seconds(3);

}  // namespace

std::uint64_t HashBytes(std::string_view bytes) {
  std::uint64_t hash = kHashStart;
  for (std::size_t at = 0; at < bytes.size(); at += kBlock)
    hash = Combine(hash, bytes.substr(at, kBlock));
  return hash;
}

std::optional<FileStamp> StampFile(const std::string& path, std::string_view bytes) {
  std::error_code error;
  const fs::file_time_type modified = fs::last_write_time(path, error);
  if (error)
    return std::nullopt;
  FileStamp stamp;
  stamp.modified = Ticks(modified);
  stamp.taken = Ticks(fs::file_time_type::clock::now());
  stamp.size = bytes.size();
  stamp.hash = HashBytes(bytes);
  return stamp;
}

DiskChange CompareWithDisk(const std::string& path, const FileStamp& stamp) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found)
    return DiskChange::Gone;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error)
    return DiskChange::Changed;
  if (size != stamp.size)
    return DiskChange::Changed;
  const fs::file_time_type modified = fs::last_write_time(path, error);
  if (error)
    return DiskChange::Changed;
  const std::int64_t settled =
      Ticks(fs::file_time_type(fs::file_time_type::duration(stamp.taken)) - kSettled);
  if (Ticks(modified) == stamp.modified && stamp.modified < settled)
    return DiskChange::Unchanged;

  std::ifstream in(path, std::ios::binary);
  if (!in)
    return DiskChange::Changed;
  std::vector<char> block(kBlock);
  std::uint64_t hash = kHashStart;
  std::uintmax_t total = 0;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0)
      break;
    hash = Combine(hash, std::string_view(block.data(), got));
    total += got;
  }
  if (in.bad())
    return DiskChange::Changed;
  return total == stamp.size && hash == stamp.hash ? DiskChange::Unchanged : DiskChange::Changed;
}

}  // namespace strandly::document
