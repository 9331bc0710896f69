#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/progress.h"

namespace strandly::core {

inline constexpr int kLayoutGap = 3;
inline constexpr int kCodonGroup = 3;
inline constexpr int kNumberGroup = 10;

// Receives the layout in pieces, so a caller can write a huge layout without holding it.
using TextWriter = std::function<void(std::string_view)>;

// Numbered layout: P letters per line in groups of G, line numbers right-aligned.
// When `progress` is set it reports progressStart + (i * 100 / L) / 5.
std::string NumberedLayout(std::string_view text, int perLine, int group = kNumberGroup,
                           const ProgressSink& progress = {}, int progressStart = 0);
void WriteNumberedLayout(std::string_view text, int perLine, int group, const TextWriter& out,
                         const ProgressSink& progress = {}, int progressStart = 0);

// Codon layout: C codons of DNA per line with each residue under the middle base of its codon.
std::string CodonLayout(std::string_view dna, std::string_view aminoAcids, int codonsPerLine,
                        const ProgressSink& progress = {}, int progressStart = 0);
void WriteCodonLayout(std::string_view dna, std::string_view aminoAcids, int codonsPerLine,
                      const TextWriter& out, const ProgressSink& progress = {},
                      int progressStart = 0);

}  // namespace strandly::core
