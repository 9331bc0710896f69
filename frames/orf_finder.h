#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frames/genetic_code.h"

namespace strandly::frames {

// Which codons open an ORF: ATG only, any start codon of the genetic code, or none (an ORF
// then runs from just after one stop codon to the next: stop to stop).
enum class StartMode { Atg, AnyStart, None };

struct OrfOptions {
  int minCodons = 100;  // protein length, stop codon not counted
  int code = 1;         // NCBI id
  StartMode start = StartMode::Atg;
  bool nested = false;    // also every later start codon in frame before the same stop
  bool circular = false;  // the sequence is a circle: ORFs may run through the origin
};

// An open reading frame. Positions are 0-based on the strand as written; `first` is the
// ORF's first base in reading direction (its lowest base on a forward frame, its highest on
// a reverse one). The ORF ends with its stop codon; at the end of a linear sequence an ORF
// without a stop ends with the last whole codon.
struct Orf {
  int frame = 1;            // 1, 2, 3, -1, -2, -3 (of its first base)
  std::int64_t first = 0;   // 0-based
  std::int64_t codons = 0;  // including the stop codon when there is one
  bool hasStop = true;
  // Opens with a start codon, which is read as M whatever the codon (initiator methionine).
  bool startCodon = false;

  std::int64_t length() const { return codons * 3; }
  std::int64_t proteinLength() const { return codons - (hasStop ? 1 : 0); }
  // The ORF's last base, 0-based (taken modulo the length on a circle).
  std::int64_t last(std::int64_t sequenceLength) const;
  friend bool operator==(const Orf&, const Orf&) = default;
};

// All ORFs of both strands with at least `minCodons` residues, ordered by their leftmost base
// on the strand as written, then by frame (1, 2, 3, -1, -2, -3), then by length, longest first.
// On a circle an ORF may run through the origin but never reads a base twice; a frame with no
// stop codon all round the circle has no ORF. Throws std::invalid_argument for an unknown code.
std::vector<Orf> FindOrfs(std::string_view dna, const OrfOptions& options);

// The protein of an ORF (the stop codon not included), each codon as the code translates it.
std::string OrfProtein(std::string_view dna, const Orf& orf, const GeneticCode& code);

// "+1" .. "-3".
std::string FrameName(int frame);

// The ORF list as the CLI prints it: a header line, then one tab-separated line per ORF
// (frame, start, end, length, protein), 1-based positions, CR LF line ends.
void WriteOrfTable(std::string_view dna, const std::vector<Orf>& orfs,
                   const std::function<void(std::string_view)>& write);
// The proteins as FASTA, 60 residues a line, CR LF line ends. Each header names the ORF:
// ">orf1 frame=+1 start=3 end=14 protein=3".
void WriteOrfProteins(std::string_view dna, const std::vector<Orf>& orfs, const GeneticCode& code,
                      const std::function<void(std::string_view)>& write);

}  // namespace strandly::frames
