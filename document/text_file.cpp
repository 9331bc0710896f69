#include "document/text_file.h"

#include <cstddef>
#include <utility>

namespace strandly::document {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Collects decoded bytes and folds CR LF, LF and a lone CR into one '\n'.
class LineSink {
 public:
  explicit LineSink(std::size_t capacity) { m_text.reserve(capacity); }

  void put(char c) {
    if (c == '\n' && m_afterCr) {
      m_afterCr = false;
      return;
    }
    m_afterCr = c == '\r';
    m_text.push_back(m_afterCr ? '\n' : c);
  }

  std::string take() { return std::move(m_text); }

 private:
  std::string m_text;
  bool m_afterCr = false;
};

// Length of the UTF-8 sequence that starts at bytes[i], or 0 when it is not a valid one
// (overlong forms, surrogates and code points above U+10FFFF are refused). *cp receives
// the code point.
std::size_t Utf8Sequence(std::string_view bytes, std::size_t i, char32_t* cp) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  const unsigned char b0 = at(0);
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0)
      lo = 0xA0;
    if (b0 == 0xED)
      hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0)
      lo = 0x90;
    if (b0 == 0xF4)
      hi = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() - i < len)
    return 0;
  if (at(1) < lo || at(1) > hi)
    return 0;
  char32_t value = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if ((at(k) & 0xC0) != 0x80)
      return 0;
    value = value << 6 | (at(k) & 0x3F);
  }
  *cp = value;
  return len;
}

// Decodes UTF-8 into Latin-1 bytes; false when the bytes are not valid UTF-8, or hold no
// byte above 0x7F while one is required (then they are Latin-1 as they stand).
bool DecodeUtf8(std::string_view bytes, bool requireNonAscii, std::string* out,
                std::size_t* unreadable) {
  LineSink sink(bytes.size());
  bool nonAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      sink.put(c);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = Utf8Sequence(bytes, i, &cp);
    if (len == 0)
      return false;
    nonAscii = true;
    if (cp > 0xFF)
      ++*unreadable;
    // The box holds 8-bit text; '?' is never a sequence letter.
    sink.put(cp <= 0xFF ? static_cast<char>(cp) : '?');
    i += len;
  }
  if (requireNonAscii && !nonAscii)
    return false;
  *out = sink.take();
  return true;
}

}  // namespace

DecodedText DecodeTextFile(std::string_view bytes) {
  DecodedText result;
  const bool bom = bytes.substr(0, kBom.size()) == kBom;
  // After a byte order mark plain ASCII is UTF-8 too: the mark is written back on saving.
  if (bom && DecodeUtf8(bytes.substr(kBom.size()), false, &result.text, &result.unreadable)) {
    result.encoding = TextEncoding::Utf8Bom;
    return result;
  }
  result.unreadable = 0;
  if (DecodeUtf8(bytes, true, &result.text, &result.unreadable)) {
    result.encoding = TextEncoding::Utf8;
    return result;
  }
  result.unreadable = 0;
  LineSink sink(bytes.size());
  for (char c : bytes)
    sink.put(c);
  result.text = sink.take();
  result.encoding = TextEncoding::Latin1;
  return result;
}

OriginalLines LinesBeyondLatin1(std::string_view bytes) {
  OriginalLines lines;
  if (bytes.substr(0, kBom.size()) == kBom)
    bytes.remove_prefix(kBom.size());
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
      end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    std::string decoded;
    std::size_t unreadable = 0;
    if (DecodeUtf8(line, false, &decoded, &unreadable) && unreadable > 0)
      lines.emplace(std::move(decoded), std::string(line));
    start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

std::string EncodeTextFile(std::string_view boxText, TextEncoding encoding, bool crlf,
                           const OriginalLines* originals, std::size_t* unrestored) {
  const bool utf8 = encoding != TextEncoding::Latin1;
  const bool restore = utf8 && originals != nullptr && !originals->empty();
  if (unrestored != nullptr)
    *unrestored = 0;
  std::string out;
  out.reserve(boxText.size() + boxText.size() / 8 + kBom.size());
  if (encoding == TextEncoding::Utf8Bom)
    out += kBom;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i <= boxText.size(); ++i) {
    const bool atEnd = i == boxText.size();
    const char c = atEnd ? '\n' : boxText[i];
    if (c != '\r' && c != '\n')
      continue;
    const std::string_view line = boxText.substr(lineStart, i - lineStart);
    const bool unshown = line.find('?') != std::string_view::npos;
    const auto found =
        restore && unshown ? originals->find(std::string(line)) : OriginalLines::const_iterator();
    if (restore && unshown && found != originals->end()) {
      out += found->second;
    } else {
      if (unshown && unrestored != nullptr)
        ++*unrestored;
      for (char ch : line) {
        const auto u = static_cast<unsigned char>(ch);
        if (utf8 && u >= 0x80) {
          out.push_back(static_cast<char>(0xC0 | (u >> 6)));
          out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
          out.push_back(ch);
        }
      }
    }
    if (atEnd)
      break;
    if (c == '\r' && i + 1 < boxText.size() && boxText[i + 1] == '\n')
      ++i;
    out += crlf ? "\r\n" : "\n";
    lineStart = i + 1;
  }
  return out;
}

}  // namespace strandly::document
