#pragma once

#include <string>
#include <string_view>

#include "core/progress.h"

namespace strandly::core {

// The fifteen IUPAC nucleotide letters in either case.
bool IsSequenceLetter(unsigned char c);

// IUPAC complement (A<->T, G<->C, R<->Y, M<->K, B<->V, D<->H; S, W, N themselves), keeping
// the case. Every other byte maps to itself.
char ComplementLetter(char c);

// The bases a letter stands for as a set: A 1, C 2, G 4, T 8 (N 15), in either case; 0 for
// any byte that is not a sequence letter.
unsigned BaseSet(unsigned char c);

// 0, 1, 2, 3 for A, C, G, T in either case; -1 for every other byte.
int BaseCode(char c);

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
