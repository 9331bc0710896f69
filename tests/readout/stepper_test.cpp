#include "readout/stepper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace strandly::readout {
namespace {

TEST(SoundFileFor, EveryByteValue) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const char* expected = "error.wav";
    switch (c) {
      case 'a':
      case 'A':
        expected = "a.wav";
        break;
      case 't':
      case 'T':
        expected = "t.wav";
        break;
      case 'g':
      case 'G':
        expected = "g.wav";
        break;
      case 'c':
      case 'C':
        expected = "c.wav";
        break;
      default:
        break;
    }
    EXPECT_STREQ(SoundFileFor(c), expected) << "byte " << i;
  }
}

TEST(SoundFileFor, EveryFilePlayedIsLoaded) {
  for (int i = 0; i < 256; ++i) {
    const char* file = SoundFileFor(static_cast<char>(i));
    bool listed = false;
    for (const char* loaded : kSoundFiles)
      listed = listed || std::strcmp(file, loaded) == 0;
    EXPECT_TRUE(listed) << file;
  }
}

TEST(StartForward, CaretAgainstLength) {
  struct Case {
    std::size_t caret, length;
    ForwardStart expected;
  };
  const Case cases[] = {
      {0, 0, ForwardStart::kAtEnd},      {4, 4, ForwardStart::kAtEnd},
      {5, 4, ForwardStart::kAtEnd},      {3, 4, ForwardStart::kReadLast},
      {0, 1, ForwardStart::kReadLast},   {0, 4, ForwardStart::kReadAndRun},
      {2, 4, ForwardStart::kReadAndRun},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartForward(c.caret, c.length), c.expected) << c.caret << " of " << c.length;
  }
}

// The positions that forward reading visits from `caret`: the button reads the caret's own
// character, then every tick one more, until a tick reads the last character.
std::vector<std::size_t> WalkForward(const std::string& text, std::size_t caret) {
  std::vector<std::size_t> read;
  if (StartForward(caret, text.size()) == ForwardStart::kAtEnd)
    return read;
  read.push_back(caret);
  if (StartForward(caret, text.size()) == ForwardStart::kReadLast)
    return read;
  for (std::size_t guard = 0; guard <= text.size(); ++guard) {
    const ForwardStep step = NextForward(text, read.back());
    if (!step.reads)
      break;
    read.push_back(step.position);
    EXPECT_EQ(step.last, step.position + 1 == text.size());
    if (step.last)
      return read;
  }
  ADD_FAILURE() << "forward reading of \"" << text << "\" did not end on the last character";
  return read;
}

// Backward reading from `caret`: the button steps back once, then ticks until the start.
std::vector<std::size_t> WalkBackward(const std::string& text, std::size_t caret) {
  std::vector<std::size_t> read;
  auto position = StartBackward(caret);
  for (std::size_t guard = 0; position && guard <= text.size() + 1; ++guard) {
    read.push_back(*position);
    position = NextBackward(text, *position);
  }
  EXPECT_FALSE(position) << "backward reading of \"" << text << "\" did not stop";
  return read;
}

std::string Letters(const std::string& text, const std::vector<std::size_t>& positions) {
  std::string letters;
  for (std::size_t p : positions)
    letters += text[p] == '\n' ? '|' : text[p] == '\r' ? '<' : text[p];
  return letters;
}

struct WalkCase {
  const char* text;
  const char* forward;   // letters read from the start ('|' a LF, '<' a CR)
  const char* backward;  // letters read from the end
};

class Walk : public testing::TestWithParam<WalkCase> {};

TEST_P(Walk, ReadsEveryLetterOnceAndPassesOverOneLineBreak) {
  const std::string text = GetParam().text;
  EXPECT_EQ(Letters(text, WalkForward(text, 0)), GetParam().forward);
  EXPECT_EQ(Letters(text, WalkBackward(text, text.size())), GetParam().backward);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Walk,
    testing::Values(WalkCase{"ACGT", "ACGT", "TGCA"},  //
                    WalkCase{"N-A", "N-A", "A-N"},     //
                    WalkCase{"A", "A", "A"},           //
                    WalkCase{"", "", ""},              //
                    WalkCase{"AC\nGT", "ACGT", "TGCA"}, WalkCase{"AC\r\nGT", "ACGT", "TGCA"},
                    WalkCase{"AC\rGT", "ACGT", "TGCA"},
                    // A blank line is heard: one of its two breaks is read.
                    WalkCase{"AC\n\nGT", "AC|GT", "TG|CA"},
                    // A break at either end has no letter beyond it to pass over to.
                    WalkCase{"ACGT\n", "ACGT|", "|TGCA"}, WalkCase{"\nACGT", "|ACGT", "TGCA|"},
                    WalkCase{"\n", "|", "|"}),
    // The text spelled out: letters as they are, LF, CR and '-' by name.
    [](const testing::TestParamInfo<WalkCase>& paramInfo) {
      std::string name = std::to_string(paramInfo.index) + "_";
      const std::string text = paramInfo.param.text;
      for (char c : text)
        name += c == '\n' ? "LF" : c == '\r' ? "CR" : c == '-' ? "dash" : std::string(1, c);
      return text.empty() ? name + "empty" : name;
    });

TEST(NextForward, FromTheLastCharacterOrBeyondReadsNothing) {
  for (std::size_t caret : {3u, 4u, 9u}) {
    EXPECT_FALSE(NextForward("ACGT", caret).reads) << caret;
  }
}

TEST(NextForward, StepsFromTheCaretNotFromTheStart) {
  const ForwardStep step = NextForward("ACGTAC", 2);
  EXPECT_TRUE(step.reads);
  EXPECT_EQ(step.position, 3u);
  EXPECT_FALSE(step.last);
}

TEST(Backward, TheButtonLandsOnALineBreakButTicksPassOverIt) {
  EXPECT_EQ(StartBackward(3), std::optional<std::size_t>(2));  // "AC\nGT": the LF itself
  EXPECT_EQ(NextBackward("AC\nGT", 3), std::optional<std::size_t>(1));
  EXPECT_EQ(StartBackward(0), std::nullopt);
  EXPECT_EQ(NextBackward("ACGT", 0), std::nullopt);
  // A caret beyond a text that shrank under it steps back from the end.
  EXPECT_EQ(NextBackward("ACGT", 9), std::optional<std::size_t>(3));
}

}  // namespace
}  // namespace strandly::readout
