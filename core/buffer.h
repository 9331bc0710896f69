#pragma once

#include <cstddef>
#include <string>

namespace strandly::core {

// The largest input the program takes, in bytes: a file opened in the window or read by the
// command line, from a file or a pipe.
inline constexpr std::size_t kMaxInputBytes = 1'000'000'000;

// A string of n bytes (contents unspecified) for the caller to overwrite. A large buffer is
// asked to be backed by huge pages where the system offers them: filling a fresh 100 MB
// buffer page by page otherwise spends more time in page faults than in the work itself.
std::string AllocateText(std::size_t n);

// Gives an already reserved string's storage the same advice.
void AdviseLargeBuffer(std::string& s);

}  // namespace strandly::core
