#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "core/progress.h"

namespace strandly::core {

// The IUPAC nucleotide alphabet, defined once for every folder: one table per fact about a
// byte, over all 256 byte values, built at compile time. Index them with an unsigned char.
template <typename T>
using ByteTable = std::array<T, 256>;

// The fifteen letters; each stands in either case.
inline constexpr char kSequenceLetters[] = "ABCDGHKMNRSTVWY";

namespace alphabet_detail {

// Letter, the bases it stands for (A 1, C 2, G 4, T 8) and its complement, upper case.
struct LetterRow {
  char letter;
  std::uint8_t bases;
  char complement;
};
inline constexpr LetterRow kRows[] = {{'A', 1, 'T'}, {'C', 2, 'G'},  {'G', 4, 'C'},  {'T', 8, 'A'},
                                      {'R', 5, 'Y'}, {'Y', 10, 'R'}, {'M', 3, 'K'},  {'K', 12, 'M'},
                                      {'S', 6, 'S'}, {'W', 9, 'W'},  {'H', 11, 'D'}, {'B', 14, 'V'},
                                      {'V', 7, 'B'}, {'D', 13, 'H'}, {'N', 15, 'N'}};

template <typename T, typename F>
constexpr ByteTable<T> MakeTable(F&& valueOf) {
  ByteTable<T> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = valueOf(c);
  return table;
}

inline constexpr int kNoRow = -1;

// The row index of a letter in either case, or kNoRow. (An index, not a pointer: compilers
// with sanitizers refuse pointer comparisons in constant expressions.)
constexpr int RowOf(int c) {
  const int up = c >= 'a' && c <= 'z' ? c - 32 : c;
  for (int k = 0; k < static_cast<int>(std::size(kRows)); ++k) {
    if (kRows[k].letter == up)
      return k;
  }
  return kNoRow;
}

}  // namespace alphabet_detail

// ASCII case conversion; every other byte maps to itself.
inline constexpr ByteTable<char> kUpper = alphabet_detail::MakeTable<char>(
    [](int c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
inline constexpr ByteTable<char> kLower = alphabet_detail::MakeTable<char>(
    [](int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });

// What a byte is in a sequence text: the four bases apart, the other eleven letters together.
enum LetterClass : std::uint8_t {
  kNotLetter,
  kLetterA,
  kLetterC,
  kLetterG,
  kLetterT,
  kOtherLetter
};
inline constexpr int kLetterClasses = 6;
inline constexpr ByteTable<std::uint8_t> kLetterClass =
    alphabet_detail::MakeTable<std::uint8_t>([](int c) -> std::uint8_t {
      const int row = alphabet_detail::RowOf(c);
      if (row == alphabet_detail::kNoRow)
        return kNotLetter;
      switch (alphabet_detail::kRows[row].bases) {
        case 1:
          return kLetterA;
        case 2:
          return kLetterC;
        case 4:
          return kLetterG;
        case 8:
          return kLetterT;
        default:
          return kOtherLetter;
      }
    });

// The bases a letter stands for as a 4-bit set: A 1, C 2, G 4, T 8 (N 15), in either case;
// 0 for every byte that is not a sequence letter. Each letter has its own set.
inline constexpr ByteTable<std::uint8_t> kBaseSet =
    alphabet_detail::MakeTable<std::uint8_t>([](int c) -> std::uint8_t {
      const int row = alphabet_detail::RowOf(c);
      return row == alphabet_detail::kNoRow ? 0 : alphabet_detail::kRows[row].bases;
    });

// IUPAC complement (A<->T, G<->C, R<->Y, M<->K, B<->V, D<->H; S, W, N themselves), keeping
// the case; every other byte maps to itself.
inline constexpr ByteTable<char> kComplement = alphabet_detail::MakeTable<char>([](int c) {
  const int row = alphabet_detail::RowOf(c);
  if (row == alphabet_detail::kNoRow)
    return static_cast<char>(c);
  const char complement = alphabet_detail::kRows[row].complement;
  return static_cast<char>(c >= 'a' ? complement + 32 : complement);
});

// 2-bit codes: 0, 1, 2, 3 for A, C, G, T in either case (so a base's complement is 3 - code
// and only a complementary pair sums to 3); kNotBase for every other byte.
inline constexpr std::uint8_t kNotBase = 4;
inline constexpr ByteTable<std::uint8_t> kBaseCode =
    alphabet_detail::MakeTable<std::uint8_t>([](int c) -> std::uint8_t {
      switch (kBaseSet[static_cast<std::size_t>(c)]) {
        case 1:
          return 0;
        case 2:
          return 1;
        case 4:
          return 2;
        case 8:
          return 3;
        default:
          return kNotBase;
      }
    });

// The fifteen IUPAC nucleotide letters in either case.
constexpr bool IsSequenceLetter(unsigned char c) {
  return kLetterClass[c] != kNotLetter;
}

constexpr char ComplementLetter(char c) {
  return kComplement[static_cast<unsigned char>(c)];
}

constexpr unsigned BaseSet(unsigned char c) {
  return kBaseSet[c];
}

// 0, 1, 2, 3 for A, C, G, T in either case; -1 for every other byte.
constexpr int BaseCode(char c) {
  const std::uint8_t code = kBaseCode[static_cast<unsigned char>(c)];
  return code == kNotBase ? -1 : code;
}

struct ExtractionResult {
  std::string Bases;        // the sequence letters of the input, in order and case
  std::string Composition;  // e.g. "9 bases (A:2 C:2 G:2 T:2 X:1)"
};

struct BaseCounts {
  long long a = 0, c = 0, g = 0, t = 0, x = 0;
  long long total() const { return a + c + g + t + x; }
};

enum class LetterCase { Keep, Upper, Lower };

ExtractionResult ExtractWithComposition(std::string_view text, const ProgressSink& progress = {});
std::string ExtractBases(std::string_view text);

// Extraction in place, optionally converting case on the way (the main window's two
// buttons); used where a second copy of a large text would not fit.
void ExtractInPlace(std::string& text, LetterCase letterCase, BaseCounts* counts = nullptr);

std::string CompositionSummary(const BaseCounts& counts);

std::string ReverseComplement(std::string_view text);
std::string ReverseComplement(std::string_view text, const ProgressSink& progress);
void ReverseComplementInPlace(std::string& text);
std::string ReverseText(std::string_view text, const ProgressSink& progress = {});
void ReverseInPlace(std::string& text);

// ASCII-only case conversion, as applied after extraction.
void ToUpperAscii(std::string& text);
void ToLowerAscii(std::string& text);

}  // namespace strandly::core
