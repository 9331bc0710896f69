#include "widgets/text_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace strandly::widgets {
namespace {

// Fresh memory is slow to touch page by page (on a virtual machine a 100 MB index took more
// time in page faults than the scan for line breaks): a large index grows into storage
// advised to use huge pages, as core::AdviseLargeBuffer does for texts.
void growIndex(std::vector<qsizetype>& starts) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  std::vector<qsizetype> grown;
  grown.reserve(std::max<std::size_t>(2 * starts.size(), 1024));
#if defined(MADV_HUGEPAGE)
  const std::size_t bytes = grown.capacity() * sizeof(qsizetype);
  if (bytes >= 2 * kHugePage) {
    const auto begin = reinterpret_cast<std::uintptr_t>(grown.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first)  // advice only: ordinary pages work the same
      ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#endif
  grown.insert(grown.end(), starts.begin(), starts.end());
  starts.swap(grown);
}

}  // namespace

void TextIndexBuilder::add(std::string_view piece) {
  const char* begin = piece.data();
  const char* end = begin + piece.size();
  std::vector<qsizetype>& starts = m_index.lineStarts;
  for (const char* p = begin; p < end;) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (nl == nullptr)
      break;
    p = static_cast<const char*>(nl) + 1;
    const qsizetype next = m_index.size + (p - begin);
    m_index.longestLine = std::max(m_index.longestLine, next - 1 - starts.back());
    if (starts.size() == starts.capacity())
      growIndex(starts);
    starts.push_back(next);
  }
  m_index.size += static_cast<qsizetype>(piece.size());
}

TextIndex TextIndexBuilder::finish() {
  TextIndex index = std::exchange(m_index, TextIndex{});
  index.longestLine = std::max(index.longestLine, index.size - index.lineStarts.back());
  // Room left by the last doubling is given back when it is large; an index of a few lines
  // keeps its slack.
  if (index.lineStarts.capacity() > 4 * index.lineStarts.size() + 64)
    index.lineStarts.shrink_to_fit();
  return index;
}

}  // namespace strandly::widgets
