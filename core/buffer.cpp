#include "core/buffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace strandly::core {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void AdviseLargeBuffer(std::string& s) {
#if defined(MADV_HUGEPAGE)
  if (s.capacity() < 2 * kHugePage)
    return;
  const auto begin = reinterpret_cast<std::uintptr_t>(s.data());
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + s.capacity()) & ~(kHugePage - 1);
  if (last > first) {
    // Advice only: failure leaves ordinary pages, which work just the same.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)s;
#endif
}

std::string AllocateText(std::size_t n) {
  std::string s;
  s.reserve(n);
  AdviseLargeBuffer(s);
#if defined(__cpp_lib_string_resize_and_overwrite)
  // No zero fill: every caller overwrites the whole buffer, and the fill would be one more
  // pass over memory the size of the result.
  s.resize_and_overwrite(n, [](char*, std::size_t size) { return size; });
#else
  s.resize(n);
#endif
  return s;
}

}  // namespace strandly::core
