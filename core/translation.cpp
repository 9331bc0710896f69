#include "core/translation.h"

#include <array>
#include <cstdint>

#include "core/alphabet.h"
#include "core/buffer.h"

namespace strandly::core {
namespace {

struct CodonTable {
  // Each sequence letter gets a 5-bit code: its base set (1..15), plus 16 in lower case; 0
  // for every other byte. Codons mixing the cases are not listed, so they give 'X'.
  ByteTable<std::uint8_t> code{};
  // Residue by (code1 << 10 | code2 << 5 | code3); 'X' where no codon is listed.
  std::array<char, 32 * 32 * 32> residue{};

  static constexpr struct {
    char aa;
    const char* codons;
  } kEntries[] = {
      {'A', "GCT GCC GCA GCG GCY GCR GCN"},
      {'C', "TGT TGC TGY"},
      {'D', "GAT GAC GAY"},
      {'E', "GAA GAG GAR"},
      {'F', "TTT TTC TTY"},
      {'G', "GGT GGC GGA GGG GGY GGR GGN"},
      {'H', "CAT CAC CAY"},
      {'I', "ATT ATC ATA ATY"},
      {'K', "AAA AAG AAR"},
      {'L', "TTA TTG CTT CTC CTA CTG TTR CTY CTR CTN"},
      {'M', "ATG"},
      {'N', "AAT AAC AAY"},
      {'P', "CCT CCC CCA CCG CCY CCR CCN"},
      {'Q', "CAA CAG CAR"},
      {'R', "CGT CGC CGA CGG AGA AGG CGY CGR CGN AGR MGR"},
      {'S', "TCT TCC TCA TCG AGT AGC TCY TCR TCN AGY"},
      {'T', "ACT ACC ACA ACG ACY ACR ACN"},
      {'V', "GTT GTC GTA GTG GTY GTR GTN"},
      {'W', "TGG"},
      {'Y', "TAT TAC TAY"},
      {'*', "TAA TAG TGA TAR"},
  };

  CodonTable() {
    for (std::size_t c = 0; c < code.size(); ++c) {
      const bool lowerCase = kUpper[c] != static_cast<char>(c);
      code[c] =
          kBaseSet[c] == 0 ? 0 : static_cast<std::uint8_t>(kBaseSet[c] + (lowerCase ? 16 : 0));
    }
    residue.fill('X');
    for (const auto& e : kEntries) {
      for (const char* p = e.codons; *p != '\0'; p += (p[3] == ' ' ? 4 : 3)) {
        for (int lowerCase = 0; lowerCase < 2; ++lowerCase) {
          const int shift = lowerCase * 32;
          residue[index(static_cast<char>(p[0] + shift), static_cast<char>(p[1] + shift),
                        static_cast<char>(p[2] + shift))] = e.aa;
        }
      }
    }
  }

  std::size_t index(char b1, char b2, char b3) const {
    return static_cast<std::size_t>(code[static_cast<unsigned char>(b1)]) << 10 |
           static_cast<std::size_t>(code[static_cast<unsigned char>(b2)]) << 5 |
           code[static_cast<unsigned char>(b3)];
  }
};

const CodonTable& table() {
  static const CodonTable t;
  return t;
}

}  // namespace

char TranslateCodon(char b1, char b2, char b3) {
  const CodonTable& t = table();
  return t.residue[t.index(b1, b2, b3)];
}

std::string Translate(std::string_view dna, const ProgressSink& progress) {
  const CodonTable& t = table();
  const std::size_t codons = dna.size() / 3;
  std::string out = AllocateText(codons);
  const auto total = static_cast<std::int64_t>(dna.size());
  // After n codons the bar shows ((n * 300 / L) / 5) * 3; 64-bit so a long genome cannot
  // overflow the product.
  ProgressTracker tracker(progress, static_cast<std::int64_t>(codons), [total](std::int64_t n) {
    return total == 0 ? 0 : static_cast<int>(((n * 300 / total) / 5) * 3);
  });
  const char* p = dna.data();
  std::size_t n = 0;
  while (n < codons) {
    std::size_t until = codons;
    if (progress) {
      const std::int64_t b = tracker.nextBoundary();
      if (b < static_cast<std::int64_t>(codons))
        until = static_cast<std::size_t>(b);
      if (until <= n)
        until = n + 1;
    }
    for (; n < until; ++n, p += 3) {
      out[n] = t.residue[t.index(p[0], p[1], p[2])];
    }
    tracker.report(static_cast<std::int64_t>(n));
  }
  return out;
}

}  // namespace strandly::core
