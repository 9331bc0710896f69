#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frames/genetic_code.h"

namespace strandly::frames {

// Reading frames: 1, 2, 3 read the strand as written from its first, second or third base;
// -1, -2, -3 read the reverse complement from its first, second or third base, that is from
// the last, second-to-last or third-to-last base of the strand as written.
bool IsFrame(int frame);

// The translation of one frame: floor((L - |frame| + 1) / 3) residues, a trailing partial
// codon giving nothing.
std::string TranslateFrame(std::string_view dna, int frame, const GeneticCode& code);

// The six frames laid out under one another, block by block, in the style of the
// DNA/AminoAcid page: every residue under the middle base of its codon, the three forward
// frames above the sequence and its complement, the three reverse frames below. Each block
// is computed on demand, so a view can show a whole genome by drawing only what is visible.
class SixFrameLayout {
 public:
  enum Row { Plus1, Plus2, Plus3, Sequence, Complement, Minus1, Minus2, Minus3, RowCount };
  // Rows per block including the blank line between blocks.
  static constexpr int kLinesPerBlock = RowCount + 1;

  // `dna` must outlive the layout.
  SixFrameLayout(std::string_view dna, const GeneticCode& code, int basesPerLine = 60);

  std::int64_t blockCount() const;
  int basesPerLine() const { return m_perLine; }
  // Characters per row and the column of a block's first base.
  int width() const { return 2 * m_numberWidth + 6 + m_perLine; }
  int firstBaseColumn() const { return m_numberWidth + 3; }
  static int frameOfRow(Row row);  // 0 for the sequence and complement rows

  // One row of a block as text (width() characters) and its marks, one per character:
  // '*' a stop codon, 'M' an ATG, 'm' another start codon of the code, ' ' nothing. The
  // marks cover all three bases of the codon.
  void row(std::int64_t block, Row row, std::string& text, std::string& marks) const;
  // The first base (0-based, on the strand as written) of the codon shown at a column of a
  // frame row, or -1 when none is shown there.
  std::int64_t codonAt(std::int64_t block, Row row, int column) const;
  // The block and column at which a base is shown.
  std::int64_t blockOf(std::int64_t base) const { return base / m_perLine; }
  int columnOf(std::int64_t base) const {
    return firstBaseColumn() + static_cast<int>(base % m_perLine);
  }

  // The whole layout as text with CR LF line ends (for copying a small sequence).
  std::string text() const;

  // A codon of a frame: its first base (0-based, on the strand as written); none: -1.
  struct Codon {
    std::int64_t first = -1;
    int frame = 0;
    bool operator==(const Codon&) const = default;
  };
  enum class Step { Left, Right, Up, Down };
  // The codon of `frame` that holds `base`, or the nearest one at the ends of the sequence;
  // -1 when the frame has no whole codon.
  std::int64_t codonHolding(int frame, std::int64_t base) const;
  // Where an arrow key moves a codon selection. Left and Right: the neighbouring codon of
  // the same frame, from one line's end on to the next line. Up and Down: the next frame
  // row up or down the screen (+1 +2 +3 -1 -2 -3, the -3 row of one block above the +1 row
  // of the next), on the codon whose residue stands nearest in the same line. `from`
  // itself where there is nowhere to go.
  Codon step(Codon from, Step step) const;

 private:
  std::string_view m_dna;
  const GeneticCode& m_code;
  int m_perLine;
  int m_numberWidth;
};

}  // namespace strandly::frames
