#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace strandly::document {

// How a text file's bytes were encoded, so that saving writes them back the same way.
// Files that are pure ASCII count as Latin-1: both encodings agree on them.
enum class TextEncoding { Latin1, Utf8, Utf8Bom };

struct DecodedText {
  std::string text;  // Latin-1 bytes, one '\n' per line break
  TextEncoding encoding = TextEncoding::Latin1;
  std::size_t unreadable = 0;  // characters beyond Latin-1, read as '?'
};

// Reads a file's bytes as the sequence box shows them. Valid UTF-8 with at least one
// non-ASCII byte is decoded (characters beyond Latin-1 become '?'); anything else is taken
// byte for byte as Latin-1. A UTF-8 byte order mark is dropped. CR LF, LF and a lone CR each
// end a line.
DecodedText DecodeTextFile(std::string_view bytes);

// The bytes to write for the box's text: every line break becomes CR LF (a CR or CR LF held
// in the box counts as one line break too), and for UTF-8 the Latin-1 bytes above 0x7F
// become their two-byte sequences, after the byte order mark when the file had one.
// The lines of a UTF-8 file that hold characters beyond Latin-1, keyed by the text the box
// shows for them (those characters as '?'), each with its bytes as read (no line end).
using OriginalLines = std::unordered_map<std::string, std::string>;
OriginalLines LinesBeyondLatin1(std::string_view bytes);

// `crlf` false keeps '\n' line ends (record formats written by their own writers). For
// UTF-8, a line found unchanged in `originals` is written as it was read, so characters
// the box could not show survive; `unrestored` receives the number of lines holding a '?'
// that were not found there.
std::string EncodeTextFile(std::string_view boxText, TextEncoding encoding, bool crlf = true,
                           const OriginalLines* originals = nullptr,
                           std::size_t* unrestored = nullptr);

}  // namespace strandly::document
