#pragma once

// Line scanning shared by the record reader and the sequence-line rule (internal header).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace strandly::records::detail {

// Walks a text line by line; LF, CR LF and a lone CR all end a line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : m_text(text) {}

  // The next line without its line end; false at the end of the text.
  bool next(std::string_view& line) {
    if (m_pos >= m_text.size())
      return false;
    const char* base = m_text.data();
    const std::size_t size = m_text.size();
    // The next LF is remembered: in a file with CR line ends alone, searching for it on
    // every line would scan the rest of the file each time.
    if (m_lf != kNone && m_lf < m_pos)
      m_lf = kUnknown;
    if (m_lf == kUnknown) {
      const void* lf = std::memchr(base + m_pos, '\n', size - m_pos);
      m_lf = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : kNone;
    }
    const std::size_t limit = m_lf == kNone ? size : m_lf;
    const void* cr = std::memchr(base + m_pos, '\r', limit - m_pos);
    m_start = m_pos;
    if (cr != nullptr) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
      line = m_text.substr(m_pos, at - m_pos);
      m_pos = at + 1;
      if (m_pos < size && base[m_pos] == '\n')
        ++m_pos;
    } else {
      line = m_text.substr(m_pos, limit - m_pos);
      m_pos = limit == size ? size : limit + 1;
    }
    ++m_number;
    return true;
  }

  std::size_t lineStart() const { return m_start; }  // of the line last returned
  std::size_t position() const { return m_pos; }     // just after its line end
  std::int64_t number() const { return m_number; }   // 1-based, of the line last returned

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  static constexpr std::size_t kNone = static_cast<std::size_t>(-2);

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_start = 0;
  std::size_t m_lf = kUnknown;
  std::int64_t m_number = 0;
};

inline bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\t' && c != '\f' && c != '\v')
      return false;
  }
  return true;
}

inline std::string_view SkipByteOrderMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  return text;
}

// "LOCUS" as a word: a text that merely begins with those letters is not a GenBank file.
inline bool IsLocusLine(std::string_view line) {
  return line.starts_with("LOCUS") &&
         (line.size() == 5 || line[5] == ' ' || line[5] == '\t');
}

inline bool IsEmblIdLine(std::string_view line) {
  return line.starts_with("ID   ");
}

}  // namespace strandly::records::detail
