#pragma once

// Word-at-a-time byte scanners for the extender: runs of equal pairs and the next equal pair
// of two texts, eight bytes per step.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace strandly::similarity {

// Bytes that are zero in v get their high bit set; no other byte does.
inline std::uint64_t ZeroBytes(std::uint64_t v) {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

inline std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Number of equal pairs a[j] == b[j] from j = 0 on, at most n.
inline std::size_t EqualRunForward(const char* a, const char* b, std::size_t n) {
  std::size_t j = 0;
  if constexpr (kLittleEndian) {
    for (; j + 8 <= n; j += 8) {
      const std::uint64_t x = Load8(a + j) ^ Load8(b + j);
      if (x != 0)
        return j + static_cast<std::size_t>(std::countr_zero(x) / 8);
    }
  }
  while (j < n && a[j] == b[j])
    ++j;
  return j;
}

// Number of equal pairs a[-1] == b[-1], a[-2] == b[-2], ..., at most n.
inline std::size_t EqualRunBackward(const char* aEnd, const char* bEnd, std::size_t n) {
  std::size_t j = 0;
  if constexpr (kLittleEndian) {
    for (; j + 8 <= n; j += 8) {
      const std::uint64_t x = Load8(aEnd - j - 8) ^ Load8(bEnd - j - 8);
      if (x != 0)
        return j + static_cast<std::size_t>(std::countl_zero(x) / 8);
    }
  }
  while (j < n &&
         aEnd[-1 - static_cast<std::ptrdiff_t>(j)] == bEnd[-1 - static_cast<std::ptrdiff_t>(j)])
    ++j;
  return j;
}

// First j in [0, n) with a[j] == b[j], or n.
inline std::size_t FirstEqualForward(const char* a, const char* b, std::size_t n) {
  std::size_t j = 0;
  if constexpr (kLittleEndian) {
    for (; j + 8 <= n; j += 8) {
      const std::uint64_t z = ZeroBytes(Load8(a + j) ^ Load8(b + j));
      if (z != 0)
        return j + static_cast<std::size_t>(std::countr_zero(z) / 8);
    }
  }
  while (j < n && a[j] != b[j])
    ++j;
  return j;
}

// First j in [0, n) with aEnd[-1 - j] == bEnd[-1 - j], or n.
inline std::size_t FirstEqualBackward(const char* aEnd, const char* bEnd, std::size_t n) {
  std::size_t j = 0;
  if constexpr (kLittleEndian) {
    for (; j + 8 <= n; j += 8) {
      const std::uint64_t z = ZeroBytes(Load8(aEnd - j - 8) ^ Load8(bEnd - j - 8));
      if (z != 0)
        return j + static_cast<std::size_t>(std::countl_zero(z) / 8);
    }
  }
  while (j < n &&
         aEnd[-1 - static_cast<std::ptrdiff_t>(j)] != bEnd[-1 - static_cast<std::ptrdiff_t>(j)])
    ++j;
  return j;
}

}  // namespace strandly::similarity
