#include "readout/stepper.h"

#include "core/alphabet.h"

namespace strandly::readout {

const char* SoundFileFor(char c) {
  // By 2-bit base code; anything but A, C, G, T in either case sounds the error.
  static constexpr const char* kFiles[] = {"a.wav", "c.wav", "g.wav", "t.wav", "error.wav"};
  return kFiles[core::kBaseCode[static_cast<unsigned char>(c)]];
}

ForwardStart StartForward(std::size_t caret, std::size_t length) {
  if (caret >= length)
    return ForwardStart::kAtEnd;
  if (caret + 1 == length)
    return ForwardStart::kReadLast;
  return ForwardStart::kReadAndRun;
}

ForwardStep NextForward(std::string_view text, std::size_t caret) {
  const std::size_t length = text.size();
  std::size_t pos = caret + 1;
  if (pos >= length)
    return {};  // nothing after the caret (the caret may have been moved)
  // A line break counts only as the gap between the letters around it; one that ends the
  // text is read like any other character, so the reading still ends on the last one.
  std::size_t breakLength = 0;
  if (text[pos] == '\r') {
    breakLength = pos + 1 < length && text[pos + 1] == '\n' ? 2 : 1;
  } else if (text[pos] == '\n') {
    breakLength = 1;
  }
  if (breakLength != 0 && pos + breakLength < length)
    pos += breakLength;
  return {true, pos, pos + 1 == length};
}

std::optional<std::size_t> StartBackward(std::size_t caret) {
  if (caret == 0)
    return std::nullopt;
  return caret - 1;
}

std::optional<std::size_t> NextBackward(std::string_view text, std::size_t caret) {
  if (caret > text.size())
    caret = text.size();
  if (caret == 0)
    return std::nullopt;
  std::size_t pos = caret - 1;
  if (pos > 0 && text[pos] == '\n')
    --pos;
  if (pos > 0 && text[pos] == '\r')
    --pos;
  return pos;
}

}  // namespace strandly::readout
