#pragma once

#include <string>
#include <string_view>

#include "core/progress.h"

namespace strandly::core {

// The residue of one codon ('X' when not in the codon table). Upper-case and lower-case
// codons are listed; a mixed-case codon is not.
char TranslateCodon(char b1, char b2, char b3);

// Frame-1 translation of the given strand; floor(L / 3) residues. Progress rises to about 60.
std::string Translate(std::string_view dna, const ProgressSink& progress = {});

}  // namespace strandly::core
