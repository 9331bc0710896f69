#pragma once

#include <string>
#include <string_view>

namespace strandly::mainwindow {

// Writes `bytes` to a new file beside `path` and renames it over `path` only when every
// byte reached the disk, so a failure (a full disk, a size limit, no permission) leaves an
// existing file whole. A short write counts as a failure. The file keeps the permissions
// of the one it replaces; a symbolic link is followed. Returns "" on success, else the
// system's reason (for example "No space left on device").
std::string SaveFileWhole(const std::string& path, std::string_view bytes);

}  // namespace strandly::mainwindow
