#include "document/text_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace strandly::document {
namespace {

using namespace std::string_literals;

const std::string kBom = "\xEF\xBB\xBF";

// Files written with CR LF line ends come back byte for byte in the encoding they came in.
TEST(TextFile, RoundTripsInTheirOwnEncoding) {
  struct Case {
    std::string bytes;
    std::string text;
    TextEncoding encoding;
  } cases[] = {
      {"", "", TextEncoding::Latin1},
      {">seq 1\r\nACGT\r\n", ">seq 1\nACGT\n", TextEncoding::Latin1},
      {"caf\xE9\r\nACGT", "caf\xE9\nACGT", TextEncoding::Latin1},
      {"caf\xC3\xA9\r\n\xC2\xB5g\r\n", "caf\xE9\n\xB5g\n", TextEncoding::Utf8},
      // Latin-1 "Ã©" is also valid UTF-8; it shows as one letter and is written back as two.
      {"\xC3\xA9", "\xE9", TextEncoding::Utf8},
      {"\xC2\x80\xC3\xBF", "\x80\xFF", TextEncoding::Utf8},  // the ends of Latin-1
      {kBom + "ACGT\r\n", "ACGT\n", TextEncoding::Utf8Bom},
      {kBom + "\xC3\xA9", "\xE9", TextEncoding::Utf8Bom},
      {kBom, "", TextEncoding::Utf8Bom},
      {"A\0B\r\n"s, "A\0B\n"s, TextEncoding::Latin1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const DecodedText decoded = DecodeTextFile(c.bytes);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(EncodeTextFile(decoded.text, decoded.encoding), c.bytes);
  }
}

TEST(TextFile, EveryByteSurvivesALatin1File) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n')
      bytes.push_back(static_cast<char>(b));
  }
  const DecodedText decoded = DecodeTextFile(bytes);
  EXPECT_EQ(decoded.encoding, TextEncoding::Latin1);
  EXPECT_EQ(decoded.text, bytes);
  EXPECT_EQ(EncodeTextFile(decoded.text, decoded.encoding), bytes);
}

TEST(TextFile, AnyLineEndReadsAsOneBreakAndIsWrittenAsCrLf) {
  for (const auto& [prefix, encoding] :
       {std::pair{""s, TextEncoding::Latin1}, std::pair{"\xC3\xA9"s, TextEncoding::Utf8}}) {
    // "\n\r" is two breaks: an LF, then a lone CR.
    const DecodedText decoded = DecodeTextFile(prefix + "a\r\nb\nc\rd\r\r\ne\n\rf\r");
    EXPECT_EQ(decoded.encoding, encoding);
    const std::string box =
        (encoding == TextEncoding::Utf8 ? "\xE9"s : ""s) + "a\nb\nc\nd\n\ne\n\nf\n";
    EXPECT_EQ(decoded.text, box);
    EXPECT_EQ(EncodeTextFile(decoded.text, encoding),
              prefix + "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\nf\r\n");
  }
  // Text pasted with its own CRs still gives one CR LF per break.
  EXPECT_EQ(EncodeTextFile("a\r\nb\rc\n", TextEncoding::Latin1), "a\r\nb\r\nc\r\n");
}

TEST(TextFile, InvalidUtf8IsLatin1AsItStands) {
  const std::string cases[] = {
      "\x80",              // continuation byte without a lead
      "AC\xC3",            // sequence cut off by the end of the file
      "\xE2\x82"s + "A",   // cut off by an ASCII byte
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xF0\x80\x80\xAF",  // overlong, four bytes
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // lead byte that never occurs
      "\xFF\xFE",          // UTF-16 byte order mark
      "\xC3\xA9 caf\xE9",  // valid start, Latin-1 later on
      kBom + "caf\xE9",    // byte order mark, then Latin-1
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    const DecodedText decoded = DecodeTextFile(bytes);
    EXPECT_EQ(decoded.encoding, TextEncoding::Latin1);
    EXPECT_EQ(decoded.text, bytes);
    EXPECT_EQ(EncodeTextFile(decoded.text, decoded.encoding), bytes);
  }
}

TEST(TextFile, CharactersBeyondLatin1BecomeQuestionMarks) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"\xC4\x80", "?"},                      // U+0100, just past Latin-1
      {"A\xE2\x82\xAC" + "C"s, "A?C"},        // euro sign
      {"\xF0\x9F\xA7\xAC\xC3\xBF", "?\xFF"},  // four-byte character, then U+00FF
      {kBom + kBom, "?"},                     // a second byte order mark is text
      {"\xE4\xB8\xAD\xE6\x96\x87\r\n", "??\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(DecodeTextFile(c.bytes).text, c.text);
  }
}

// Whatever the box holds is read back unchanged from a UTF-8 file written for it.
TEST(TextFile, Utf8EncodingInvertsDecodingForAnyBoxText) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string box(static_cast<std::size_t>(byte(rng) % 40), 'A');
    for (char& c : box) {
      c = static_cast<char>(byte(rng));
      if (c == '\r')
        c = '\n';
    }
    box.push_back('\xE9');  // at least one letter that needs UTF-8
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf8Bom}) {
      const DecodedText decoded = DecodeTextFile(EncodeTextFile(box, encoding));
      ASSERT_EQ(decoded.text, box);
      ASSERT_EQ(decoded.encoding, encoding);
    }
  }
}

// Characters beyond Latin-1 read as '?'; the lines holding them come back whole when the
// box still shows them unchanged, in UTF-8 only.
TEST(TextFile, LinesBeyondLatin1AreWrittenBackWhenUnchanged) {
  const std::string bytes = kBom + ">p 5\xE2\x80\xB2 \xCE\x94lacZ\r\nAC\xC3\xA9\n\xF0\x9F\xA7\xAC";
  const DecodedText decoded = DecodeTextFile(bytes);
  EXPECT_EQ(decoded.text, ">p 5? ?lacZ\nAC\xE9\n?");
  EXPECT_EQ(decoded.unreadable, 3u);
  const OriginalLines originals = LinesBeyondLatin1(bytes);
  EXPECT_EQ(originals.size(), 2u);
  std::size_t unrestored = 9;
  EXPECT_EQ(EncodeTextFile(decoded.text, decoded.encoding, true, &originals, &unrestored),
            kBom + ">p 5\xE2\x80\xB2 \xCE\x94lacZ\r\nAC\xC3\xA9\r\n\xF0\x9F\xA7\xAC");
  EXPECT_EQ(unrestored, 0u);
  EXPECT_EQ(EncodeTextFile(">p 5? ?lacZx\n?", TextEncoding::Utf8, false, &originals, &unrestored),
            ">p 5? ?lacZx\n\xF0\x9F\xA7\xAC");
  EXPECT_EQ(unrestored, 1u);
  EXPECT_EQ(DecodeTextFile("caf\xE9").unreadable, 0u);
}

}  // namespace
}  // namespace strandly::document
