#include "frames/ui/six_frame_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace strandly::frames {
namespace {

constexpr int kMargin = 4;
// The scroll bar counts lines; a genome of 10^9 bases has 1.5 * 10^8 of them, within int.

QColor markColour(char mark) {
  switch (mark) {
    case '*':
      return QColor(0xf2, 0x9e, 0x9e);
    case 'M':
      return QColor(0x8f, 0xd9, 0x8f);
    case 'm':
      return QColor(0xd4, 0xf2, 0xd4);
    default:
      return {};
  }
}

// The frame round a focused view, which shows where the keys go.
void drawFocusFrame(QPainter& p, const QRect& rect, const QColor& colour) {
  p.setPen(QPen(colour, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
}

}  // namespace

SixFrameView::SixFrameView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("SixFrameView");
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  updateMetrics();
}

SixFrameView::~SixFrameView() = default;

void SixFrameView::setSequence(const std::string* dna, const GeneticCode& code) {
  m_dna = dna;
  m_code = &code;
  m_layout = dna ? std::make_unique<SixFrameLayout>(*dna, code) : nullptr;
  m_selectedFirst = -1;
  m_selectedFrame = 0;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  updateScrollBars();
  viewport()->update();
}

void SixFrameView::setCode(const GeneticCode& code) {
  m_code = &code;
  if (m_dna)
    m_layout = std::make_unique<SixFrameLayout>(*m_dna, code);
  viewport()->update();
}

std::int64_t SixFrameView::lineCount() const {
  return m_layout ? m_layout->blockCount() * SixFrameLayout::kLinesPerBlock : 0;
}

SixFrameLayout::Row SixFrameView::rowOfFrame(int frame) {
  switch (frame) {
    case 1:
      return SixFrameLayout::Plus1;
    case 2:
      return SixFrameLayout::Plus2;
    case 3:
      return SixFrameLayout::Plus3;
    case -1:
      return SixFrameLayout::Minus1;
    case -2:
      return SixFrameLayout::Minus2;
    default:
      return SixFrameLayout::Minus3;
  }
}

void SixFrameView::selectCodon(std::int64_t first, int frame) {
  m_selectedFirst = first;
  m_selectedFrame = frame;
  if (m_layout && first >= 0) {
    const std::int64_t line = m_layout->blockOf(first + 1) * SixFrameLayout::kLinesPerBlock;
    QScrollBar* v = verticalScrollBar();
    const int visible = std::max(1, viewport()->height() / m_lineHeight);
    if (line < v->value() || line + SixFrameLayout::kLinesPerBlock > v->value() + visible)
      v->setValue(static_cast<int>(line));
    // Sideways too, when the lines are wider than the view.
    QScrollBar* h = horizontalScrollBar();
    const int x = kMargin + m_layout->columnOf(first + 1) * m_cellWidth;
    if (x - m_cellWidth < h->value() || x + 2 * m_cellWidth > h->value() + viewport()->width())
      h->setValue(x - viewport()->width() / 2);
  }
  viewport()->update();
}

void SixFrameView::showBase(std::int64_t base) {
  if (m_layout)
    verticalScrollBar()->setValue(
        static_cast<int>(m_layout->blockOf(base) * SixFrameLayout::kLinesPerBlock));
}

QPoint SixFrameView::pointOfResidue(std::int64_t first, int frame) const {
  if (!m_layout)
    return {};
  const std::int64_t middle = first + 1;
  const std::int64_t line = m_layout->blockOf(middle) * SixFrameLayout::kLinesPerBlock +
                            static_cast<int>(rowOfFrame(frame));
  const int column = m_layout->columnOf(middle);
  return {kMargin + column * m_cellWidth - horizontalScrollBar()->value() + m_cellWidth / 2,
          kMargin + static_cast<int>(line - verticalScrollBar()->value()) * m_lineHeight +
              m_lineHeight / 2};
}

void SixFrameView::updateMetrics() {
  const QFontMetrics fm(font());
  m_cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('W')));
  m_lineHeight = std::max(1, fm.lineSpacing());
  m_ascent = fm.ascent();
  updateScrollBars();
}

void SixFrameView::updateScrollBars() {
  const int visibleLines = std::max(1, (viewport()->height() - 2 * kMargin) / m_lineHeight);
  const std::int64_t lines = lineCount();
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, static_cast<int>(std::max<std::int64_t>(0, lines - visibleLines + 1)));
  v->setPageStep(visibleLines);
  v->setSingleStep(1);
  const int width = m_layout ? m_layout->width() * m_cellWidth + 2 * kMargin : 0;
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, std::max(0, width - viewport()->width()));
  h->setPageStep(viewport()->width());
  h->setSingleStep(m_cellWidth);
}

void SixFrameView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void SixFrameView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange)
    updateMetrics();
  QAbstractScrollArea::changeEvent(event);
}

void SixFrameView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  if (!m_layout) {
    if (hasFocus())
      drawFocusFrame(p, viewport()->rect(), palette().color(QPalette::Highlight));
    return;
  }
  p.setFont(font());
  const int firstLine = verticalScrollBar()->value();
  const int xOffset = horizontalScrollBar()->value();
  const int visibleLines = viewport()->height() / m_lineHeight + 2;
  const std::int64_t lines = lineCount();
  std::string text, marks, dnaText, dnaMarks;
  const QColor selection = palette().color(QPalette::Highlight);
  const QColor selectionText = palette().color(QPalette::HighlightedText);
  const QColor label = palette().color(QPalette::PlaceholderText);
  const int firstBase = m_layout->firstBaseColumn();
  for (int i = 0; i < visibleLines && firstLine + i < lines; ++i) {
    const std::int64_t line = firstLine + i;
    const std::int64_t block = line / SixFrameLayout::kLinesPerBlock;
    const int rowIndex = static_cast<int>(line % SixFrameLayout::kLinesPerBlock);
    if (rowIndex >= SixFrameLayout::RowCount)
      continue;  // the blank line between blocks
    const auto row = static_cast<SixFrameLayout::Row>(rowIndex);
    m_layout->row(block, row, text, marks);
    const int y = kMargin + i * m_lineHeight;
    const int frame = SixFrameLayout::frameOfRow(row);
    // The selected codon: shaded on its frame row and on the sequence row.
    const std::int64_t blockStart = block * m_layout->basesPerLine();
    auto selectedColumn = [&](int column) {
      if (m_selectedFirst < 0 || column < firstBase ||
          column >= firstBase + m_layout->basesPerLine())
        return false;
      const std::int64_t base = blockStart + (column - firstBase);
      const bool onRow = frame == m_selectedFrame || row == SixFrameLayout::Sequence ||
                         row == SixFrameLayout::Complement;
      return onRow && base >= m_selectedFirst && base < m_selectedFirst + 3;
    };
    for (int c = 0; c < static_cast<int>(text.size()); ++c) {
      const int x = kMargin + c * m_cellWidth - xOffset;
      if (x + m_cellWidth < 0)
        continue;
      if (x > viewport()->width())
        break;
      const bool selected = selectedColumn(c);
      const QColor mark = markColour(marks[static_cast<std::size_t>(c)]);
      if (selected) {
        p.fillRect(x, y, m_cellWidth, m_lineHeight, selection);
      } else if (mark.isValid()) {
        p.fillRect(x, y, m_cellWidth, m_lineHeight, mark);
      }
      if (text[static_cast<std::size_t>(c)] == ' ')
        continue;
      p.setPen(selected ? selectionText
               : (frame != 0 && c < firstBase) || (row == SixFrameLayout::Complement)
                   ? label
                   : palette().color(QPalette::Text));
      p.drawText(x, y + m_ascent, QString(QLatin1Char(text[static_cast<std::size_t>(c)])));
    }
  }
  if (hasFocus())
    drawFocusFrame(p, viewport()->rect(), palette().color(QPalette::Highlight));
}

void SixFrameView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (!m_layout || event->button() != Qt::LeftButton)
    return;
  const QPoint pos = event->position().toPoint();
  const std::int64_t line = verticalScrollBar()->value() + (pos.y() - kMargin) / m_lineHeight;
  const int column = (pos.x() - kMargin + horizontalScrollBar()->value()) / m_cellWidth;
  if (pos.y() < kMargin || line >= lineCount())
    return;
  const int rowIndex = static_cast<int>(line % SixFrameLayout::kLinesPerBlock);
  if (rowIndex >= SixFrameLayout::RowCount)
    return;
  const auto row = static_cast<SixFrameLayout::Row>(rowIndex);
  const std::int64_t first = m_layout->codonAt(line / SixFrameLayout::kLinesPerBlock, row, column);
  if (first < 0)
    return;
  const int frame = SixFrameLayout::frameOfRow(row);
  selectCodon(first, frame);
  emit codonChosen(first, frame);
}

void SixFrameView::keyPressEvent(QKeyEvent* event) {
  SixFrameLayout::Step step;
  switch (event->key()) {
    case Qt::Key_Left:
      step = SixFrameLayout::Step::Left;
      break;
    case Qt::Key_Right:
      step = SixFrameLayout::Step::Right;
      break;
    case Qt::Key_Up:
      step = SixFrameLayout::Step::Up;
      break;
    case Qt::Key_Down:
      step = SixFrameLayout::Step::Down;
      break;
    default:
      // Page Up/Down, Home/End scroll as in any scroll area.
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  if (!m_layout || event->modifiers() != Qt::NoModifier) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  SixFrameLayout::Codon to{m_selectedFirst, m_selectedFrame};
  if (m_selectedFrame == 0) {
    // The first key picks the +1 codon at the start of the top line shown.
    const std::int64_t top = verticalScrollBar()->value() / SixFrameLayout::kLinesPerBlock;
    to = {m_layout->codonHolding(1, top * m_layout->basesPerLine()), 1};
  } else {
    to = m_layout->step(to, step);
  }
  event->accept();
  if (to.first < 0 || (to.first == m_selectedFirst && to.frame == m_selectedFrame))
    return;
  selectCodon(to.first, to.frame);
  emit codonChosen(to.first, to.frame);
}

void SixFrameView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void SixFrameView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace strandly::frames
