#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/alphabet.h"

namespace strandly::frames {

// One translation table of the NCBI genetic code list, ready for lookups by codon. Codons are
// read in either case; an ambiguity code translates to the residue that every codon it
// stands for gives ('*' included), else 'X'. A letter that is not a sequence letter gives 'X'.
class GeneticCode {
 public:
  // Codon flags. kStart: every codon the letters stand for may start translation in this
  // code. kAtg: the codon is ATG itself.
  enum Flag : std::uint8_t { kStop = 1, kStart = 2, kAtg = 4 };

  GeneticCode(int id, std::string_view name, const char* residues, const char* starts);

  int id() const { return m_id; }
  std::string_view name() const { return m_name; }

  // The three letters at p (p[0], p[1], p[2]) read forwards, and their reverse complement
  // read on the other strand (that codon is comp(p[2]) comp(p[1]) comp(p[0])).
  char residue(const char* p) const { return m_forward[index(p)]; }
  char reverseResidue(const char* p) const { return m_reverse[index(p)]; }
  std::uint8_t flags(const char* p) const { return m_forwardFlags[index(p)]; }
  std::uint8_t reverseFlags(const char* p) const { return m_reverseFlags[index(p)]; }
  char residue(char b1, char b2, char b3) const {
    const char codon[3] = {b1, b2, b3};
    return residue(codon);
  }

  // The index of three letters in the lookup tables: their base sets, 4 bits each.
  static unsigned index(const char* p) {
    return static_cast<unsigned>(core::kBaseSet[static_cast<unsigned char>(p[0])]) << 8 |
           static_cast<unsigned>(core::kBaseSet[static_cast<unsigned char>(p[1])]) << 4 |
           core::kBaseSet[static_cast<unsigned char>(p[2])];
  }
  static unsigned index(char b1, char b2, char b3) {
    const char codon[3] = {b1, b2, b3};
    return index(codon);
  }
  char residueAt(unsigned index) const { return m_forward[index]; }
  char reverseResidueAt(unsigned index) const { return m_reverse[index]; }
  std::uint8_t flagsAt(unsigned index) const { return m_forwardFlags[index]; }
  std::uint8_t reverseFlagsAt(unsigned index) const { return m_reverseFlags[index]; }

 private:
  int m_id;
  std::string_view m_name;
  std::array<char, 4096> m_forward{};
  std::array<char, 4096> m_reverse{};
  std::array<std::uint8_t, 4096> m_forwardFlags{};
  std::array<std::uint8_t, 4096> m_reverseFlags{};
};

// Every code of the list, in the list's order (1, 2, 3, 4, 5, 6, 9, 10, ...).
int GeneticCodeCount();
const GeneticCode& GeneticCodeAt(int index);
// The code with the given NCBI id; null when the list has none (7, 8 and 17..20 are unused).
const GeneticCode* FindGeneticCode(int id);
// The ids of all codes, as text for messages: "1, 2, 3, 4, 5, 6, 9, ...".
std::string_view GeneticCodeIdList();

}  // namespace strandly::frames
