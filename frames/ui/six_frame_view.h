#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <memory>
#include <string>

#include "frames/six_frames.h"

namespace strandly::frames {

// The six frames of a sequence under one another (SixFrameLayout), drawn block by block:
// only the visible rows are laid out and painted, so a whole genome scrolls as fast as a
// plasmid. Stop codons are shaded red, ATG green, other start codons of the code pale green.
// A click on a residue selects its codon; so do the arrow keys, from codon to codon (Left
// and Right along a frame, Up and Down from frame to frame, see SixFrameLayout::step).
class SixFrameView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit SixFrameView(QWidget* parent = nullptr);
  ~SixFrameView() override;

  // `dna` must stay alive and unchanged while shown; null empties the view.
  void setSequence(const std::string* dna, const GeneticCode& code);
  void setCode(const GeneticCode& code);
  const SixFrameLayout* layoutInUse() const { return m_layout.get(); }
  // The selected codon: its first base and frame (frame 0: none). Scrolls it into view.
  void selectCodon(std::int64_t first, int frame);
  std::int64_t selectedCodon() const { return m_selectedFirst; }
  int selectedFrame() const { return m_selectedFrame; }
  // Scrolls so that a base's block is the top one.
  void showBase(std::int64_t base);
  // The viewport point of a frame row's residue (for tests): the centre of its cell.
  QPoint pointOfResidue(std::int64_t first, int frame) const;
  std::int64_t lineCount() const;

 signals:
  // A click or an arrow key chose a codon.
  void codonChosen(std::int64_t first, int frame);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateMetrics();
  void updateScrollBars();
  static SixFrameLayout::Row rowOfFrame(int frame);

  const std::string* m_dna = nullptr;
  const GeneticCode* m_code = nullptr;
  std::unique_ptr<SixFrameLayout> m_layout;
  std::int64_t m_selectedFirst = -1;
  int m_selectedFrame = 0;
  int m_cellWidth = 8;
  int m_lineHeight = 16;
  int m_ascent = 12;
};

}  // namespace strandly::frames
