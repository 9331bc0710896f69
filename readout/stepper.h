#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The read-out walks through a page's text one character at a time. These functions decide
// where each step lands; the window selects that character, shows it and sounds it.
// Positions are 0-based offsets into the text; the caret is the selection start.

namespace strandly::readout {

// Every sound the read-out plays, to be loaded once at start.
inline constexpr const char* kSoundFiles[] = {"a.wav", "t.wav", "g.wav", "c.wav", "error.wav"};

// "a.wav", "t.wav", "g.wav" or "c.wav" for those letters in either case; "error.wav" for any
// other character (other letters, digits, blanks, punctuation, line breaks).
const char* SoundFileFor(char c);

// What the forward button does with the caret at `caret` in a text of `length` characters.
enum class ForwardStart {
  kAtEnd,       // nothing left to read: the caret goes to the end, nothing is read
  kReadLast,    // read the last character, wait one interval, then the caret goes to the end
  kReadAndRun,  // read the character at the caret and start forward reading
};
ForwardStart StartForward(std::size_t caret, std::size_t length);

// One forward tick from `caret`: the next character, passing over one line break (CR LF, LF
// or a lone CR) when a character follows it.
struct ForwardStep {
  bool reads = false;        // false: the caret was already on or past the last character
  std::size_t position = 0;  // the character to read
  bool last = false;         // it is the text's last character: reading ends after it
};
ForwardStep NextForward(std::string_view text, std::size_t caret);

// The backward button: the character before the caret, or nothing at the start. Line
// breaks are not passed over here, so a single step back lands on them.
std::optional<std::size_t> StartBackward(std::size_t caret);

// One backward tick from `caret`: the character before it, passing over one line break
// (LF, CR LF or a lone CR) when a character precedes it; nothing at the start of the text.
std::optional<std::size_t> NextBackward(std::string_view text, std::size_t caret);

}  // namespace strandly::readout
