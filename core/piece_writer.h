#pragma once

// Text written straight into a buffer and handed to a TextWriter in pieces of about 1 MiB: a
// long report needs neither a call per line nor all of its text in memory.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/layouts.h"

namespace strandly::core {

class PieceWriter {
 public:
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

  // `longestWrite`: the most bytes one write between end() and advance() puts.
  PieceWriter(const TextWriter& out, std::size_t longestWrite, std::size_t pieceBytes = kPieceBytes)
      : m_out(out), m_buffer(pieceBytes + longestWrite, '\0'), m_pieceBytes(pieceBytes) {
    m_end = m_buffer.data();
  }
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  // Where the next write goes: at least `longestWrite` bytes of room.
  char* end() const { return m_end; }

  // The write went up to `to`; a piece of `pieceBytes` or more is handed over.
  void advance(char* to) {
    m_end = to;
    if (held() >= m_pieceBytes)
      flush();
  }

  // Hands over what is held (nothing when it is empty). Call after the last write: what is
  // held when the writer goes away is dropped, since the TextWriter may throw.
  void flush() {
    if (held() != 0)
      m_out(std::string_view(m_buffer.data(), held()));
    m_end = m_buffer.data();
  }

 private:
  std::size_t held() const { return static_cast<std::size_t>(m_end - m_buffer.data()); }

  const TextWriter& m_out;
  std::string m_buffer;
  std::size_t m_pieceBytes;
  char* m_end;
};

}  // namespace strandly::core
