#include "widgets/sequence_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/alphabet.h"
#include "core/buffer.h"
#include "widgets/accessible_interfaces.h"
#include "widgets/mapped_text.h"
#include "widgets/text_limits.h"

namespace strandly::widgets {
namespace {

constexpr std::size_t kUndoLimit = 1000;

// The most of a changed text that a screen reader is told: it speaks the start of a large
// change, and a whole sequence would stall the bus the event travels on.
constexpr std::size_t kAnnouncedText = 64 * 1024;

// Accessibility offsets are ints; a text box holds fewer letters than an int counts.
int accessibleOffset(qsizetype offset) {
  return static_cast<int>(std::clamp<qsizetype>(offset, 0, INT_MAX));
}

// Replaces CR LF and lone CR by '\n' without a second buffer, moving the runs between
// breaks in one piece each.
void normaliseLineBreaks(std::string& s) {
  char* data = s.data();
  const std::size_t n = s.size();
  const void* cr = std::memchr(data, '\r', n);
  if (cr == nullptr)
    return;
  std::size_t out = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
  std::size_t in = out;
  while (in < n) {  // data[in] is a CR
    data[out++] = '\n';
    ++in;
    if (in < n && data[in] == '\n')
      ++in;
    const void* next = std::memchr(data + in, '\r', n - in);
    const std::size_t stop =
        next == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(next) - data);
    std::memmove(data + out, data + in, stop - in);
    out += stop - in;
    in = stop;
  }
  s.resize(out);
}

std::string normalisedCopy(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  core::AdviseLargeBuffer(s);
  s.append(text);
  normaliseLineBreaks(s);
  return s;
}

// One byte per character, as the core sees the text; a character beyond Latin-1 (a
// surrogate pair included) becomes a single '?', never a sequence letter.
std::string latin1Bytes(QStringView text) {
  std::string s;
  s.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u < 0x100) {
      s.push_back(static_cast<char>(u));
      continue;
    }
    s.push_back('?');
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode())) {
      ++i;
    }
  }
  normaliseLineBreaks(s);
  return s;
}

bool isWordByte(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c >= '0' && c <= '9')
    return true;
  const unsigned char lower = c | 0x20;
  if (lower >= 'a' && lower <= 'z')
    return true;
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;  // Latin-1 letters, not x and divide signs
}

bool isBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

qsizetype countBlanks(std::string_view text) {
  qsizetype n = 0;
  for (const char blank : {' ', '\t'}) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      const void* hit = std::memchr(p, blank, static_cast<std::size_t>(end - p));
      if (hit == nullptr)
        break;
      ++n;
      p = static_cast<const char*>(hit) + 1;
    }
  }
  return n;
}

bool hasBlank(const char* p, qsizetype n) {
  return std::memchr(p, ' ', static_cast<std::size_t>(n)) != nullptr ||
         std::memchr(p, '\t', static_cast<std::size_t>(n)) != nullptr;
}

// Where the row after the one starting at `p` starts, for rows of `columns` letters; `end`
// when the rest of the line fits. At blanks: after the last blank that fits (the blank just
// past the row included, and the blanks that follow it hang at the row's end, as in a
// word-wrapping text box); a run with no blank breaks at the row width.
qsizetype nextRowStart(const char* text, qsizetype p, qsizetype end, qsizetype columns,
                       bool atBlanks) {
  if (end - p <= columns)
    return end;
  if (atBlanks) {
    for (qsizetype q = p + columns; q >= p; --q) {
      if (isBlank(text[q])) {
        qsizetype next = q + 1;
        while (next < end && isBlank(text[next]))
          ++next;
        return next;
      }
    }
  }
  return p + columns;
}

// Control bytes have no glyph and a tab would leave the grid; they show as blanks.
QChar displayChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c < 0x20 || (c >= 0x7F && c < 0xA0))
    return QLatin1Char(' ');
  return QChar(static_cast<char16_t>(c));
}

// Fonts of fixed pitch still have fractional advances (7.22 px for 'W' is common), which
// would drift off an integer grid along a row. Spacing the letters by the difference makes
// every advance exactly one cell, so a row can be drawn as one string. `uniform` tells
// whether that holds: every Latin-1 character as wide as 'W', and a row of 64 letters
// exactly 64 cells wide. Otherwise each character is placed on the grid by itself.
QFont fitToCells(const QFont& font, const QPaintDevice* device, int* cellWidth, bool* uniform) {
  const QFontMetricsF natural(font, device);
  const qreal letter = natural.horizontalAdvance(QLatin1Char('W'));
  *cellWidth = std::max(1, QFontMetrics(font, device).horizontalAdvance(QLatin1Char('W')));
  constexpr int kProbe = 64;
  const QString probe(kProbe, QLatin1Char('W'));
  // Spacing is given in screen pixels; on a printer one unit is several device pixels.
  QFont fitted = font;
  fitted.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  const qreal unit =
      (QFontMetricsF(fitted, device).horizontalAdvance(probe) - natural.horizontalAdvance(probe)) /
      kProbe;
  fitted.setLetterSpacing(QFont::AbsoluteSpacing, unit > 0 ? (*cellWidth - letter) / unit : 0);

  *uniform = QFontMetricsF(fitted, device).horizontalAdvance(probe) == kProbe * *cellWidth;
  for (int c = 0x20; c < 0x100 && *uniform; ++c) {
    if (c == 0x7F)
      c = 0xA0;
    *uniform = natural.horizontalAdvance(QChar(static_cast<char16_t>(c))) == letter;
  }
  return fitted;
}

void drawCells(QPainter& painter, int x, int baseline, const char* bytes, qsizetype count,
               int cellWidth, bool uniform) {
  if (count <= 0)
    return;
  QString s(count, Qt::Uninitialized);
  QChar* out = s.data();
  for (qsizetype i = 0; i < count; ++i)
    out[i] = displayChar(bytes[i]);
  if (uniform) {
    painter.drawText(QPoint(x, baseline), s);
    return;
  }
  for (qsizetype i = 0; i < count; ++i) {
    if (out[i] != QLatin1Char(' ')) {
      painter.drawText(QPoint(x + static_cast<int>(i) * cellWidth, baseline), QString(out[i]));
    }
  }
}

}  // namespace

SequenceEdit::SequenceEdit(QWidget* parent) : QAbstractScrollArea(parent) {
  InstallAccessibleInterfaces();
  setFocusPolicy(Qt::StrongFocus);
  // A vertical bar that came and went would change the width, hence the rows, hence the bar.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setCursor(Qt::IBeamCursor);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  updateMetrics();
  relayout();
}

SequenceEdit::~SequenceEdit() = default;

// --- Text ---------------------------------------------------------------------------------

void SequenceEdit::setText(std::string_view text) {
  adoptText(normalisedCopy(text));
}

void SequenceEdit::setText(std::string&& text) {
  normaliseLineBreaks(text);
  adoptText(std::move(text));
}

void SequenceEdit::setText(const QString& text) {
  adoptText(latin1Bytes(text));
}

void SequenceEdit::setMappedText(std::shared_ptr<const MappedText> text) {
  const QString replaced = announcedText();
  std::string().swap(m_text);
  m_mapped = std::move(text);
  textReplaced(nullptr, replaced);
  // The index is built; the pages read for it need not stay.
  if (m_mapped)
    m_mapped->releasePages();
}

void SequenceEdit::setMappedText(std::shared_ptr<const MappedText> text, TextIndex index) {
  const QString replaced = announcedText();
  std::string().swap(m_text);
  m_mapped = std::move(text);
  // Only a box that had to read the text (an index that did not fit it, or rows broken at
  // blanks) has pages to give back.
  if (textReplaced(&index, replaced) && m_mapped)
    m_mapped->releasePages();
}

void SequenceEdit::setText(std::string&& text, TextIndex index) {
  adoptText(std::move(text), &index);
}

std::string_view SequenceEdit::view() const {
  return m_mapped ? m_mapped->view() : std::string_view(m_text);
}

const char* SequenceEdit::bytes() const {
  return m_mapped ? m_mapped->view().data() : m_text.data();
}

QString SequenceEdit::toPlainText() const {
  return QString::fromLatin1(bytes(), length());
}

void SequenceEdit::clear() {
  adoptText(std::string());
}

void SequenceEdit::adoptText(std::string&& text, TextIndex* index) {
  const QString replaced = announcedText();
  m_mapped.reset();
  m_text = std::move(text);
  textReplaced(index, replaced);
}

// An edit of a file-backed box works on a copy in memory.
void SequenceEdit::detachMappedText() {
  if (!m_mapped)
    return;
  std::string copy;
  copy.reserve(m_mapped->view().size());
  core::AdviseLargeBuffer(copy);
  copy.append(m_mapped->view());
  m_mapped.reset();
  m_text = std::move(copy);
}

bool SequenceEdit::textReplaced(TextIndex* index, const QString& replaced) {
  m_undo.clear();
  m_redo.clear();
  m_lastMerge = Merge::None;
  m_modified = false;
  const bool readText = index == nullptr || !takeLineIndex(*index);
  if (readText)
    rebuildLineIndex();
  rebuildRows();
  const qsizetype oldAnchor = m_anchor;
  const qsizetype oldCaret = m_caret;
  m_anchor = m_caret = 0;
  m_caretTrailing = false;
  m_goalColumn = -1;
  updateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  announceTextChange({0, replaced, announcedText()});
  emit textChanged();
  if (oldAnchor != 0 || oldCaret != 0) {
    announceCaret(oldAnchor, oldCaret);
    emit selectionChanged();
  }
  return readText || m_wrapMode == WrapMode::AtBlanks;
}

bool SequenceEdit::takeLineIndex(TextIndex& index) {
  const std::vector<qsizetype>& starts = index.lineStarts;
  if (index.size != length() || starts.empty() || starts.front() != 0 || starts.back() > length()) {
    return false;
  }
  m_lineStarts = std::move(index.lineStarts);
  if (m_lineStarts.capacity() > 4 * m_lineStarts.size() + 64)
    m_lineStarts.shrink_to_fit();
  m_longestLine = index.longestLine;
  if (m_wrapMode == WrapMode::AtBlanks)
    m_blankCount = countBlanks(view());
  return true;
}

void SequenceEdit::rebuildLineIndex() {
  m_lineStarts.clear();
  m_lineStarts.push_back(0);
  const char* begin = bytes();
  const char* end = begin + length();
  for (const char* p = begin; p < end;) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (nl == nullptr)
      break;
    p = static_cast<const char*>(nl) + 1;
    m_lineStarts.push_back(p - begin);
  }
  if (m_lineStarts.capacity() > 4 * m_lineStarts.size() + 64)
    m_lineStarts.shrink_to_fit();
  if (m_wrapMode == WrapMode::AtBlanks)
    m_blankCount = countBlanks(view());
  if (m_wrapMode == WrapMode::None)
    m_longestLine = longestLine();
}

qsizetype SequenceEdit::longestLine() const {
  qsizetype longest = 0;
  for (qsizetype i = 0; i < lineCount(); ++i)
    longest = std::max(longest, lineEnd(i) - m_lineStarts[i]);
  return longest;
}

void SequenceEdit::rebuildRows() {
  m_breaks.clear();
  if (m_wrapMode == WrapMode::None) {
    std::vector<qsizetype>().swap(m_rowStarts);
    std::vector<qsizetype>().swap(m_breaks);
    return;
  }
  const qsizetype lines = lineCount();
  m_rowStarts.resize(static_cast<std::size_t>(lines) + 1);
  qsizetype row = 0;
  if (m_wrapMode == WrapMode::Anywhere || m_blankCount == 0) {
    // Every line wraps at the row width: rows by arithmetic alone.
    const qsizetype columns = m_columns;
    for (qsizetype i = 0; i < lines; ++i) {
      m_rowStarts[i] = row;
      const qsizetype length = lineEnd(i) - m_lineStarts[i];
      row += length <= columns ? 1 : (length + columns - 1) / columns;
    }
  } else {
    for (qsizetype i = 0; i < lines; ++i) {
      m_rowStarts[i] = row;
      row += layoutLine(m_lineStarts[i], lineEnd(i), &m_breaks);
    }
  }
  m_rowStarts[lines] = row;
  if (m_rowStarts.capacity() > 4 * m_rowStarts.size() + 64)
    m_rowStarts.shrink_to_fit();
  if (m_breaks.capacity() > 4 * m_breaks.size() + 64)
    m_breaks.shrink_to_fit();
}

qsizetype SequenceEdit::layoutLine(qsizetype start, qsizetype end,
                                   std::vector<qsizetype>* breaks) const {
  const qsizetype length = end - start;
  if (length <= m_columns)
    return 1;
  const char* text = bytes();
  if (m_wrapMode != WrapMode::AtBlanks || m_blankCount == 0 || !hasBlank(text + start, length))
    return (length + m_columns - 1) / m_columns;
  qsizetype rows = 1;
  for (qsizetype p = nextRowStart(text, start, end, m_columns, true); p < end;
       p = nextRowStart(text, p, end, m_columns, true)) {
    breaks->push_back(p);
    ++rows;
  }
  return rows;
}

// --- Layout -------------------------------------------------------------------------------

void SequenceEdit::updateMetrics() {
  m_paintFont = fitToCells(font(), viewport(), &m_cellWidth, &m_uniformAdvances);
  const QFontMetrics fm(m_paintFont, viewport());
  m_lineHeight = std::max(1, fm.lineSpacing());
  m_ascent = fm.ascent();
}

void SequenceEdit::relayout() {
  const int usable = viewport()->width() - 2 * kMargin;
  const int columns = m_wrapColumn > 0 ? m_wrapColumn : std::max(1, usable / m_cellWidth);
  // Keep the first letter at the top in view across a change of width.
  const qsizetype topOffset = offsetAt(firstVisibleRow(), 0);
  if (columns != m_columns) {
    m_columns = columns;
    if (m_wrapMode != WrapMode::None)
      rebuildRows();
  }
  updateScrollBars();
  verticalScrollBar()->setValue(
      static_cast<int>(std::min<qsizetype>(rowColumnOf(topOffset).row, INT_MAX)));
  viewport()->update();
}

void SequenceEdit::updateScrollBars() {
  const int page = visibleRows();
  QScrollBar* vbar = verticalScrollBar();
  vbar->setRange(0, static_cast<int>(std::clamp<qsizetype>(rowCount() - page, 0, INT_MAX)));
  vbar->setPageStep(page);
  vbar->setSingleStep(1);
  // Long lines that do not wrap, or a fixed wrap column wider than the viewport, need a
  // horizontal bar (one more cell for the caret at the end of the longest line).
  QScrollBar* hbar = horizontalScrollBar();
  const qsizetype textColumns = m_wrapMode == WrapMode::None ? m_longestLine + 1 : m_columns;
  const qsizetype textWidth = textColumns * m_cellWidth + 2 * kMargin;
  const int width = viewport()->width();
  hbar->setRange(0, static_cast<int>(std::clamp<qsizetype>(textWidth - width, 0, INT_MAX)));
  hbar->setPageStep(std::max(1, width));
  hbar->setSingleStep(m_cellWidth);
}

int SequenceEdit::visibleRows() const {
  return std::max(1, (viewport()->height() - 2 * kMargin) / m_lineHeight);
}

qsizetype SequenceEdit::firstVisibleRow() const {
  return verticalScrollBar()->value();
}

qsizetype SequenceEdit::lineOf(qsizetype offset) const {
  const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
  return static_cast<qsizetype>(it - m_lineStarts.begin()) - 1;
}

qsizetype SequenceEdit::lineOfRow(qsizetype row) const {
  if (m_wrapMode == WrapMode::None)
    return std::clamp<qsizetype>(row, 0, lineCount() - 1);
  const auto it = std::upper_bound(m_rowStarts.begin(), m_rowStarts.end() - 1, row);
  return static_cast<qsizetype>(it - m_rowStarts.begin()) - 1;
}

qsizetype SequenceEdit::lineEnd(qsizetype line) const {
  return line + 1 < lineCount() ? m_lineStarts[line + 1] - 1 : length();
}

qsizetype SequenceEdit::firstRowOf(qsizetype line) const {
  return m_wrapMode == WrapMode::None ? line : m_rowStarts[line];
}

qsizetype SequenceEdit::rowsOfLine(qsizetype line) const {
  return m_wrapMode == WrapMode::None ? 1 : m_rowStarts[line + 1] - m_rowStarts[line];
}

std::pair<std::size_t, std::size_t> SequenceEdit::breaksOf(qsizetype line) const {
  if (m_breaks.empty())
    return {0, 0};
  const auto lo = std::upper_bound(m_breaks.begin(), m_breaks.end(), m_lineStarts[line]);
  const auto hi = std::upper_bound(lo, m_breaks.end(), lineEnd(line));
  return {static_cast<std::size_t>(lo - m_breaks.begin()),
          static_cast<std::size_t>(hi - m_breaks.begin())};
}

qsizetype SequenceEdit::rowStartIn(qsizetype line, qsizetype r) const {
  if (r == 0)
    return m_lineStarts[line];
  const auto [lo, hi] = breaksOf(line);
  if (lo != hi)
    return m_breaks[lo + static_cast<std::size_t>(r) - 1];
  return m_lineStarts[line] + r * m_columns;
}

qsizetype SequenceEdit::rowInLine(qsizetype line, qsizetype offset) const {
  const qsizetype rows = rowsOfLine(line);
  if (rows == 1)
    return 0;
  const auto [lo, hi] = breaksOf(line);
  if (lo != hi) {
    return std::upper_bound(m_breaks.begin() + static_cast<std::ptrdiff_t>(lo),
                            m_breaks.begin() + static_cast<std::ptrdiff_t>(hi), offset) -
           (m_breaks.begin() + static_cast<std::ptrdiff_t>(lo));
  }
  return std::min((offset - m_lineStarts[line]) / m_columns, rows - 1);
}

SequenceEdit::RowSpan SequenceEdit::rowSpan(qsizetype row) const {
  row = std::clamp<qsizetype>(row, 0, rowCount() - 1);
  RowSpan span;
  span.line = lineOfRow(row);
  const qsizetype r = row - firstRowOf(span.line);
  span.start = rowStartIn(span.line, r);
  span.last = r + 1 == rowsOfLine(span.line);
  span.end = span.last ? lineEnd(span.line) : rowStartIn(span.line, r + 1);
  return span;
}

SequenceEdit::RowColumn SequenceEdit::rowColumnOf(qsizetype offset) const {
  offset = std::clamp<qsizetype>(offset, 0, length());
  const qsizetype line = lineOf(offset);
  const qsizetype r = rowInLine(line, offset);
  return {firstRowOf(line) + r, offset - rowStartIn(line, r)};
}

SequenceEdit::RowColumn SequenceEdit::caretRowColumn() const {
  RowColumn rc = rowColumnOf(m_caret);
  if (m_caretTrailing && rc.column == 0 && rc.row > firstRowOf(lineOf(m_caret))) {
    const RowSpan upper = rowSpan(rc.row - 1);
    --rc.row;
    rc.column = upper.end - upper.start;
  }
  return rc;
}

qsizetype SequenceEdit::offsetAt(qsizetype row, qsizetype column) const {
  const RowSpan span = rowSpan(row);
  return span.start + std::clamp<qsizetype>(column, 0, span.end - span.start);
}

SequenceEdit::Hit SequenceEdit::hitTest(const QPoint& viewportPos) const {
  const int y = viewportPos.y() - kMargin;
  const qsizetype rowsDown = y >= 0 ? y / m_lineHeight : -((-y + m_lineHeight - 1) / m_lineHeight);
  const qsizetype row = std::clamp<qsizetype>(firstVisibleRow() + rowsDown, 0, rowCount() - 1);
  const int x = viewportPos.x() - kMargin + horizontalScrollBar()->value();
  const qsizetype column = x <= 0 ? 0 : (x + m_cellWidth / 2) / m_cellWidth;
  const RowSpan span = rowSpan(row);
  const qsizetype rowLength = span.end - span.start;
  const qsizetype clamped = std::min(column, rowLength);
  return {span.start + clamped, clamped == rowLength && !span.last};
}

qsizetype SequenceEdit::offsetAt(const QPoint& viewportPos) const {
  return hitTest(viewportPos).offset;
}

QPoint SequenceEdit::pointOf(qsizetype offset) const {
  const RowColumn rc = rowColumnOf(offset);
  return {kMargin + static_cast<int>(rc.column) * m_cellWidth - horizontalScrollBar()->value(),
          kMargin + static_cast<int>(rc.row - firstVisibleRow()) * m_lineHeight};
}

void SequenceEdit::setWrapMode(WrapMode mode) {
  if (mode == m_wrapMode)
    return;
  const qsizetype topOffset = offsetAt(firstVisibleRow(), 0);
  m_wrapMode = mode;
  if (mode == WrapMode::AtBlanks)
    m_blankCount = countBlanks(view());
  if (mode == WrapMode::None)
    m_longestLine = longestLine();
  rebuildRows();
  updateScrollBars();
  verticalScrollBar()->setValue(
      static_cast<int>(std::min<qsizetype>(rowColumnOf(topOffset).row, INT_MAX)));
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

void SequenceEdit::setWrapColumn(int column) {
  m_wrapColumn = std::max(0, column);
  relayout();
}

void SequenceEdit::scrollToRow(qsizetype row, qsizetype column) {
  QScrollBar* vbar = verticalScrollBar();
  const qsizetype first = vbar->value();
  const int page = visibleRows();
  if (row < first) {
    vbar->setValue(static_cast<int>(row));
  } else if (row >= first + page) {
    vbar->setValue(static_cast<int>(std::min<qsizetype>(row - page + 1, INT_MAX)));
  }
  QScrollBar* hbar = horizontalScrollBar();
  if (hbar->maximum() > 0) {
    const int x = static_cast<int>(std::min<qsizetype>(column * m_cellWidth, INT_MAX));
    const int width = viewport()->width() - 2 * kMargin;
    if (x < hbar->value()) {
      hbar->setValue(x);
    } else if (x > hbar->value() + width) {
      hbar->setValue(x - width);
    }
  }
}

void SequenceEdit::ensureVisible(qsizetype offset) {
  const RowColumn rc = rowColumnOf(offset);
  scrollToRow(rc.row, rc.column);
}

void SequenceEdit::scrollToCaret() {
  const RowColumn rc = caretRowColumn();
  scrollToRow(rc.row, rc.column);
}

// --- Selection ----------------------------------------------------------------------------

qsizetype SequenceEdit::selectionStart() const {
  return std::min(m_anchor, m_caret);
}

qsizetype SequenceEdit::selectionLength() const {
  return std::abs(m_caret - m_anchor);
}

std::string SequenceEdit::selectedText() const {
  return std::string(view().substr(static_cast<std::size_t>(selectionStart()),
                                   static_cast<std::size_t>(selectionLength())));
}

void SequenceEdit::setCaret(qsizetype anchor, qsizetype caret, bool trailing) {
  anchor = std::clamp<qsizetype>(anchor, 0, length());
  caret = std::clamp<qsizetype>(caret, 0, length());
  m_lastMerge = Merge::None;
  const qsizetype oldAnchor = m_anchor;
  const qsizetype oldCaret = m_caret;
  const bool changed = anchor != m_anchor || caret != m_caret;
  const bool redraw = changed || trailing != m_caretTrailing;
  m_anchor = anchor;
  m_caret = caret;
  m_caretTrailing = trailing;
  if (redraw)
    viewport()->update();
  if (changed) {
    announceCaret(oldAnchor, oldCaret);
    emit selectionChanged();
  }
}

void SequenceEdit::setSelection(qsizetype start, qsizetype length) {
  start = std::clamp<qsizetype>(start, 0, this->length());
  m_goalColumn = -1;
  setCaret(start, start + length);
  scrollToCaret();
}

void SequenceEdit::selectAll() {
  setCaret(0, length());
}

void SequenceEdit::moveCaret(qsizetype offset, bool extend, bool trailing) {
  m_goalColumn = -1;
  setCaret(extend ? m_anchor : offset, offset, trailing);
  scrollToCaret();
}

void SequenceEdit::moveVertically(qsizetype rows, bool extend) {
  const RowColumn rc = caretRowColumn();
  const qsizetype goal = m_goalColumn >= 0 ? m_goalColumn : rc.column;
  const RowSpan span = rowSpan(rc.row + rows);
  const qsizetype rowLength = span.end - span.start;
  const qsizetype column = std::min(goal, rowLength);
  moveCaret(span.start + column, extend, column == rowLength && !span.last);
  m_goalColumn = goal;
}

void SequenceEdit::selectWordAt(qsizetype offset) {
  const qsizetype n = length();
  const char* text = bytes();
  qsizetype begin = offset;
  if (begin >= n || !isWordByte(text[begin])) {
    if (begin == 0 || !isWordByte(text[begin - 1])) {
      moveCaret(offset, false);
      return;
    }
    --begin;
  }
  qsizetype end = begin;
  while (begin > 0 && isWordByte(text[begin - 1]))
    --begin;
  while (end < n && isWordByte(text[end]))
    ++end;
  m_goalColumn = -1;
  setCaret(begin, end);
}

// --- Editing ------------------------------------------------------------------------------

void SequenceEdit::setReadOnly(bool readOnly) {
  const bool changed = readOnly != m_readOnly;
  m_readOnly = readOnly;
  m_lastMerge = Merge::None;
  if (changed && QAccessible::isActive()) {
    QAccessible::State states;
    states.readOnly = true;
    states.editable = true;
    QAccessibleStateChangeEvent event(this, states);
    QAccessible::updateAccessibility(&event);
  }
}

// Replaces bytes and keeps the line and row indexes in step. Lines after the edit keep
// their lengths, so their entries only shift; no per-letter structure is touched.
void SequenceEdit::applyReplace(qsizetype pos, qsizetype removeLength, std::string_view inserted) {
  const qsizetype oldSize = length();
  const std::string_view removed(m_text.data() + pos, static_cast<std::size_t>(removeLength));
  if (m_wrapMode == WrapMode::AtBlanks)
    m_blankCount += countBlanks(inserted) - countBlanks(removed);
  // The line of `pos` up to the end of the line holding the removed bytes' end is laid out
  // anew; its old row breaks go.
  const qsizetype line = lineOf(pos);
  const auto last = static_cast<std::size_t>(
      std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), pos + removeLength) -
      m_lineStarts.begin());
  const qsizetype oldEditedEnd = last < m_lineStarts.size() ? m_lineStarts[last] - 1 : oldSize;
  const auto breaksFrom = static_cast<std::size_t>(
      std::upper_bound(m_breaks.begin(), m_breaks.end(), m_lineStarts[line]) - m_breaks.begin());
  const auto breaksTo = static_cast<std::size_t>(
      std::upper_bound(m_breaks.begin(), m_breaks.end(), oldEditedEnd) - m_breaks.begin());

  const qsizetype newSize = oldSize - removeLength + static_cast<qsizetype>(inserted.size());
  if (static_cast<std::size_t>(newSize) > m_text.capacity()) {
    // Grow by an eighth rather than letting the string double: a 100 Mb sequence would
    // otherwise hold 300 MB while it is copied.
    std::string grown;
    grown.reserve(static_cast<std::size_t>(newSize + newSize / 8 + 4096));
    core::AdviseLargeBuffer(grown);
    grown.append(m_text, 0, static_cast<std::size_t>(pos));
    grown.append(inserted);
    grown.append(m_text, static_cast<std::size_t>(pos + removeLength));
    m_text.swap(grown);
  } else {
    m_text.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(removeLength), inserted);
  }

  const qsizetype delta = newSize - oldSize;
  const auto first = static_cast<std::size_t>(line + 1);
  // Lines whose start lay inside the removed bytes are gone.
  std::vector<qsizetype> added;
  for (std::size_t i = 0; i < inserted.size(); ++i) {
    if (inserted[i] == '\n')
      added.push_back(pos + static_cast<qsizetype>(i) + 1);
  }
  for (std::size_t j = last; j < m_lineStarts.size(); ++j)
    m_lineStarts[j] += delta;
  m_lineStarts.erase(m_lineStarts.begin() + first, m_lineStarts.begin() + last);
  m_lineStarts.insert(m_lineStarts.begin() + first, added.begin(), added.end());

  if (m_wrapMode == WrapMode::None) {
    m_longestLine = longestLine();
    return;
  }
  // Rows: recount the edited lines, shift the rest. m_rowStarts[last] is the old first row
  // of the first untouched line (or the old row count).
  const qsizetype oldTailRow = m_rowStarts[last];
  std::vector<qsizetype> newStarts(added.size());
  std::vector<qsizetype> newBreaks;
  qsizetype row = m_rowStarts[line];
  for (std::size_t k = 0; k <= added.size(); ++k) {
    const qsizetype l = line + static_cast<qsizetype>(k);
    if (k > 0)
      newStarts[k - 1] = row;
    row += layoutLine(m_lineStarts[l], lineEnd(l), &newBreaks);
  }
  for (std::size_t j = breaksTo; j < m_breaks.size(); ++j)
    m_breaks[j] += delta;
  m_breaks.erase(m_breaks.begin() + static_cast<std::ptrdiff_t>(breaksFrom),
                 m_breaks.begin() + static_cast<std::ptrdiff_t>(breaksTo));
  m_breaks.insert(m_breaks.begin() + static_cast<std::ptrdiff_t>(breaksFrom), newBreaks.begin(),
                  newBreaks.end());
  const qsizetype rowShift = row - oldTailRow;
  for (std::size_t j = last; j < m_rowStarts.size(); ++j)
    m_rowStarts[j] += rowShift;
  m_rowStarts.erase(m_rowStarts.begin() + first, m_rowStarts.begin() + last);
  m_rowStarts.insert(m_rowStarts.begin() + first, newStarts.begin(), newStarts.end());
}

void SequenceEdit::edit(qsizetype pos, qsizetype removeLength, std::string_view inserted,
                        Merge merge) {
  detachMappedText();
  EditRecord record;
  record.pos = pos;
  record.anchorBefore = m_anchor;
  record.caretBefore = m_caret;
  record.inserted.assign(inserted);  // first: `inserted` may point into the text
  if (pos == 0 && removeLength == length() && removeLength > 0) {
    // Replacing everything (select all, then type): keep the old buffer for undo as it is.
    record.wholeText = true;
    record.removed = std::move(m_text);
    m_text = record.inserted;
    rebuildLineIndex();
    rebuildRows();
  } else {
    record.removed.assign(m_text, static_cast<std::size_t>(pos),
                          static_cast<std::size_t>(removeLength));
    applyReplace(pos, removeLength, record.inserted);
  }
  const TextChange change{pos, announcedText(record.removed), announcedText(record.inserted)};
  std::shared_ptr<EditNote> note = noteOf(
      {TextEdit::Kind::Replace, pos, removeLength, static_cast<qsizetype>(record.inserted.size())});

  bool merged = false;
  if (merge != Merge::None && merge == m_lastMerge && !m_undo.empty()) {
    EditRecord& last = m_undo.back();
    const auto lastEnd = last.pos + static_cast<qsizetype>(last.inserted.size());
    if (merge == Merge::Typing && removeLength == 0 && pos == lastEnd) {
      last.inserted += record.inserted;
      merged = true;
    } else if (merge == Merge::Backspace && last.inserted.empty() && inserted.empty() &&
               pos + removeLength == last.pos) {
      last.removed.insert(0, record.removed);
      last.pos = pos;
      merged = true;
    } else if (merge == Merge::Delete && last.inserted.empty() && inserted.empty() &&
               pos == last.pos) {
      last.removed += record.removed;
      merged = true;
    }
  }
  if (merged) {
    if (note)
      m_undo.back().notes.push_back(std::move(note));
  } else {
    if (note)
      record.notes.push_back(std::move(note));
    pushUndo(std::move(record));
  }
  m_redo.clear();
  m_modified = true;
  const qsizetype caret = pos + static_cast<qsizetype>(inserted.size());
  m_lastMerge = merge;
  finishEdit(caret, caret, change);
}

std::shared_ptr<EditNote> SequenceEdit::noteOf(const TextEdit& edit) const {
  return m_editHook ? m_editHook(edit) : nullptr;
}

void SequenceEdit::pushUndo(EditRecord&& record) {
  m_undo.push_back(std::move(record));
  if (m_undo.size() > kUndoLimit)
    m_undo.pop_front();
  m_redo.clear();
}

// Reverses and complements in one pass from both ends. Lines and blanks that move change
// the layout; a stretch of letters only changes no line length and no row.
void SequenceEdit::applyReverseComplement(qsizetype pos, qsizetype count) {
  if (count <= 0)
    return;
  char* first = m_text.data() + pos;
  for (char *a = first, *b = first + count - 1; a <= b; ++a, --b) {
    const char front = core::ComplementLetter(*a);
    *a = core::ComplementLetter(*b);
    *b = front;
  }
  if (std::memchr(first, '\n', static_cast<std::size_t>(count)) != nullptr ||
      (m_wrapMode == WrapMode::AtBlanks && hasBlank(first, count))) {
    rebuildLineIndex();
    rebuildRows();
  }
}

void SequenceEdit::applyRotate(qsizetype offset) {
  std::rotate(m_text.begin(), m_text.begin() + offset, m_text.end());
  // One line without blanks keeps its length, hence its rows.
  if (lineCount() > 1 || (m_wrapMode == WrapMode::AtBlanks && m_blankCount > 0)) {
    rebuildLineIndex();
    rebuildRows();
  }
}

void SequenceEdit::reverseComplementSelection() {
  reverseComplement(selectionStart(), selectionLength());
}

void SequenceEdit::reverseComplement(qsizetype start, qsizetype count) {
  start = std::clamp<qsizetype>(start, 0, length());
  count = std::clamp<qsizetype>(count, 0, length() - start);
  if (count == 0)
    return;
  detachMappedText();
  const auto range = [this, start, count] {
    return view().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
  };
  TextChange change{start, announcedText(range()), {}};
  EditRecord record;
  record.kind = TextEdit::Kind::ReverseComplement;
  record.pos = start;
  record.count = count;
  record.anchorBefore = m_anchor;
  record.caretBefore = m_caret;
  applyReverseComplement(start, count);
  change.inserted = announcedText(range());
  if (std::shared_ptr<EditNote> note =
          noteOf({TextEdit::Kind::ReverseComplement, start, count, count})) {
    record.notes.push_back(std::move(note));
  }
  pushUndo(std::move(record));
  m_modified = true;
  m_lastMerge = Merge::None;
  finishEdit(start, start + count, change);
}

void SequenceEdit::rotateTo(qsizetype offset) {
  if (offset <= 0 || offset >= length())
    return;
  detachMappedText();
  TextChange change{0, announcedText(), {}};
  EditRecord record;
  record.kind = TextEdit::Kind::Rotate;
  record.pos = offset;
  record.anchorBefore = m_anchor;
  record.caretBefore = m_caret;
  applyRotate(offset);
  change.inserted = announcedText();
  if (std::shared_ptr<EditNote> note = noteOf({TextEdit::Kind::Rotate, offset, 0, 0}))
    record.notes.push_back(std::move(note));
  pushUndo(std::move(record));
  m_modified = true;
  m_lastMerge = Merge::None;
  finishEdit(0, 0, change);
}

void SequenceEdit::finishEdit(qsizetype anchor, qsizetype caret, const TextChange& change) {
  const qsizetype oldAnchor = m_anchor;
  const qsizetype oldCaret = m_caret;
  const bool moved = anchor != m_anchor || caret != m_caret;
  m_anchor = std::clamp<qsizetype>(anchor, 0, length());
  m_caret = std::clamp<qsizetype>(caret, 0, length());
  m_caretTrailing = false;
  m_goalColumn = -1;
  updateScrollBars();
  scrollToCaret();
  viewport()->update();
  announceTextChange(change);
  emit textChanged();
  if (moved) {
    announceCaret(oldAnchor, oldCaret);
    emit selectionChanged();
  }
}

void SequenceEdit::replaceSelectionWith(std::string_view text, Merge merge) {
  if (text.empty() && m_anchor == m_caret)
    return;
  edit(selectionStart(), selectionLength(), text, merge);
}

void SequenceEdit::replaceSelection(std::string_view text) {
  if (text.find('\r') != std::string_view::npos) {
    replaceSelectionWith(normalisedCopy(text), Merge::None);
  } else {
    replaceSelectionWith(text, Merge::None);
  }
}

void SequenceEdit::undo() {
  if (m_readOnly || m_undo.empty())
    return;
  EditRecord record = std::move(m_undo.back());
  m_undo.pop_back();
  TextChange change{record.pos, {}, {}};
  if (record.kind != TextEdit::Kind::Replace) {
    changeInPlace(record, false, change);
  } else if (record.wholeText) {
    m_text.swap(record.removed);
    rebuildLineIndex();
    rebuildRows();
    change.removed = announcedText(record.removed);
    change.inserted = announcedText();
  } else {
    applyReplace(record.pos, static_cast<qsizetype>(record.inserted.size()), record.removed);
    change.removed = announcedText(record.inserted);
    change.inserted = announcedText(record.removed);
  }
  if (m_undoHook && !record.notes.empty())
    m_undoHook(record.notes, false);
  const qsizetype anchor = record.anchorBefore;
  const qsizetype caret = record.caretBefore;
  m_redo.push_back(std::move(record));
  m_modified = true;
  m_lastMerge = Merge::None;
  finishEdit(anchor, caret, change);
}

void SequenceEdit::redo() {
  if (m_readOnly || m_redo.empty())
    return;
  EditRecord record = std::move(m_redo.back());
  m_redo.pop_back();
  TextChange change{record.pos, {}, {}};
  // Where the edit left the selection: after what it put in, on the letters it turned round,
  // at the start of a turned text.
  qsizetype anchor = record.pos + static_cast<qsizetype>(record.inserted.size());
  qsizetype caret = anchor;
  if (record.kind != TextEdit::Kind::Replace) {
    changeInPlace(record, true, change);
    anchor = record.kind == TextEdit::Kind::Rotate ? 0 : record.pos;
    caret = record.kind == TextEdit::Kind::Rotate ? 0 : record.pos + record.count;
  } else if (record.wholeText) {
    m_text.swap(record.removed);
    rebuildLineIndex();
    rebuildRows();
    change.removed = announcedText(record.removed);
    change.inserted = announcedText();
  } else {
    applyReplace(record.pos, static_cast<qsizetype>(record.removed.size()), record.inserted);
    change.removed = announcedText(record.removed);
    change.inserted = announcedText(record.inserted);
  }
  if (m_undoHook && !record.notes.empty())
    m_undoHook(record.notes, true);
  m_undo.push_back(std::move(record));
  m_modified = true;
  m_lastMerge = Merge::None;
  finishEdit(anchor, caret, change);
}

// Undoes (redo false) or redoes an edit that kept no letters. A reverse complement undoes
// itself; a turn to `pos` is undone by the turn to the rest of the text.
void SequenceEdit::changeInPlace(const EditRecord& record, bool redo, TextChange& change) {
  if (record.kind == TextEdit::Kind::ReverseComplement) {
    const auto range = [this, &record] {
      return view().substr(static_cast<std::size_t>(record.pos),
                           static_cast<std::size_t>(record.count));
    };
    change.removed = announcedText(range());
    applyReverseComplement(record.pos, record.count);
    change.inserted = announcedText(range());
  } else {
    change.pos = 0;
    change.removed = announcedText();
    applyRotate(redo ? record.pos : length() - record.pos);
    change.inserted = announcedText();
  }
}

void SequenceEdit::copy() {
  if (m_anchor == m_caret)
    return;
  // A selection of a file-backed report can exceed what the clipboard sensibly takes.
  if (static_cast<std::size_t>(selectionLength()) > kMaxBoxText) {
    QApplication::beep();
    return;
  }
  QGuiApplication::clipboard()->setText(
      QString::fromLatin1(bytes() + selectionStart(), selectionLength()));
}

void SequenceEdit::cut() {
  copy();
  if (!m_readOnly)
    replaceSelectionWith({}, Merge::None);
}

void SequenceEdit::paste() {
  if (m_readOnly)
    return;
  const QString clip = QGuiApplication::clipboard()->text();
  if (clip.isEmpty())
    return;
  replaceSelectionWith(latin1Bytes(clip), Merge::None);
}

// --- Screen readers -----------------------------------------------------------------------

QString SequenceEdit::announcedText(std::string_view text) const {
  if (!QAccessible::isActive())
    return {};
  const std::size_t n = std::min(text.size(), kAnnouncedText);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(n));
}

void SequenceEdit::announceTextChange(const TextChange& change) {
  if (!QAccessible::isActive() || (change.removed.isEmpty() && change.inserted.isEmpty()))
    return;
  const int pos = accessibleOffset(change.pos);
  if (change.removed.isEmpty()) {
    QAccessibleTextInsertEvent event(this, pos, change.inserted);
    event.setCursorPosition(accessibleOffset(m_caret));
    QAccessible::updateAccessibility(&event);
  } else if (change.inserted.isEmpty()) {
    QAccessibleTextRemoveEvent event(this, pos, change.removed);
    event.setCursorPosition(accessibleOffset(m_caret));
    QAccessible::updateAccessibility(&event);
  } else {
    QAccessibleTextUpdateEvent event(this, pos, change.removed, change.inserted);
    event.setCursorPosition(accessibleOffset(m_caret));
    QAccessible::updateAccessibility(&event);
  }
}

void SequenceEdit::announceCaret(qsizetype oldAnchor, qsizetype oldCaret) {
  if (!QAccessible::isActive())
    return;
  const qsizetype oldStart = std::min(oldAnchor, oldCaret);
  const qsizetype oldEnd = std::max(oldAnchor, oldCaret);
  const qsizetype start = selectionStart();
  const qsizetype end = start + selectionLength();
  // A selection that appeared, went or changed; a bare caret move is no selection change.
  if ((oldStart != oldEnd || start != end) && (oldStart != start || oldEnd != end)) {
    QAccessibleTextSelectionEvent event(this, accessibleOffset(start), accessibleOffset(end));
    event.setCursorPosition(accessibleOffset(m_caret));
    QAccessible::updateAccessibility(&event);
  }
  if (oldCaret != m_caret) {
    QAccessibleTextCursorEvent event(this, accessibleOffset(m_caret));
    QAccessible::updateAccessibility(&event);
  }
}

bool SequenceEdit::isWordCharacter(char ch) {
  return isWordByte(ch);
}

std::string SequenceEdit::latin1Text(QStringView text) {
  return latin1Bytes(text);
}

// --- Events -------------------------------------------------------------------------------

bool SequenceEdit::handleShortcut(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  const bool ctrl = mods == Qt::ControlModifier;
  const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
  if (event->matches(QKeySequence::SelectAll) || (ctrl && key == Qt::Key_A)) {
    selectAll();
  } else if (event->matches(QKeySequence::Copy) || (ctrl && key == Qt::Key_C)) {
    copy();
  } else if (event->matches(QKeySequence::Cut) || (ctrl && key == Qt::Key_X)) {
    cut();
  } else if (event->matches(QKeySequence::Paste) || (ctrl && key == Qt::Key_V)) {
    paste();
  } else if (event->matches(QKeySequence::Redo) || (ctrl && key == Qt::Key_Y) ||
             (ctrlShift && key == Qt::Key_Z)) {
    redo();
  } else if (event->matches(QKeySequence::Undo) || (ctrl && key == Qt::Key_Z)) {
    undo();
  } else {
    return false;
  }
  return true;
}

bool SequenceEdit::handleNavigation(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Left:
      if (!shift && m_anchor != m_caret) {
        moveCaret(selectionStart(), false);
      } else {
        moveCaret(std::max<qsizetype>(0, m_caret - 1), shift);
      }
      return true;
    case Qt::Key_Right:
      if (!shift && m_anchor != m_caret) {
        moveCaret(selectionStart() + selectionLength(), false);
      } else {
        moveCaret(std::min(length(), m_caret + 1), shift);
      }
      return true;
    case Qt::Key_Up:
      moveVertically(-1, shift);
      return true;
    case Qt::Key_Down:
      moveVertically(1, shift);
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int page = visibleRows() * (event->key() == Qt::Key_PageUp ? -1 : 1);
      verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
      moveVertically(page, shift);
      return true;
    }
    case Qt::Key_Home:
      if (ctrl) {
        moveCaret(0, shift);
      } else {
        moveCaret(offsetAt(caretRowColumn().row, 0), shift);
      }
      return true;
    case Qt::Key_End:
      if (ctrl) {
        moveCaret(length(), shift);
      } else {
        const RowSpan span = rowSpan(caretRowColumn().row);
        moveCaret(span.end, shift, !span.last);
      }
      return true;
    default:
      return false;
  }
}

bool SequenceEdit::handleEditKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Backspace:
      if (!m_readOnly) {
        if (m_anchor != m_caret) {
          replaceSelectionWith({}, Merge::None);
        } else if (m_caret > 0) {
          edit(m_caret - 1, 1, {}, Merge::Backspace);
        }
      }
      return true;
    case Qt::Key_Delete:
      if (!m_readOnly) {
        if (m_anchor != m_caret) {
          replaceSelectionWith({}, Merge::None);
        } else if (m_caret < length()) {
          edit(m_caret, 1, {}, Merge::Delete);
        }
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A read-only box leaves Enter to its window (a dialog's default button).
      if (m_readOnly)
        return false;
      replaceSelectionWith("\n", Merge::Typing);
      return true;
    default:
      break;
  }
  const QString typed = event->text();
  if (typed.isEmpty())
    return false;
  for (const QChar c : typed) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || u > 0xFF)
      return false;
  }
  if (!m_readOnly)
    replaceSelectionWith(typed.toLatin1().toStdString(), Merge::Typing);
  return true;
}

void SequenceEdit::keyPressEvent(QKeyEvent* event) {
  if (m_keyPressHook && m_keyPressHook(event)) {
    event->accept();
    return;
  }
  if (handleShortcut(event) || handleNavigation(event) || handleEditKey(event)) {
    event->accept();
    return;
  }
  event->ignore();
}

void SequenceEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const Hit hit = hitTest(event->position().toPoint());
  moveCaret(hit.offset, event->modifiers() & Qt::ShiftModifier, hit.trailing);
  m_dragging = true;
}

void SequenceEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragging || !(event->buttons() & Qt::LeftButton))
    return;
  const Hit hit = hitTest(event->position().toPoint());
  moveCaret(hit.offset, true, hit.trailing);
}

void SequenceEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    m_dragging = false;
}

void SequenceEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  m_dragging = false;
  selectWordAt(hitTest(event->position().toPoint()).offset);
}

void SequenceEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (m_contextMenuProvider) {
    if (QMenu* menu = m_contextMenuProvider())
      menu->exec(event->globalPos());
    return;
  }
  QMenu menu(this);
  const bool selected = m_anchor != m_caret;
  menu.addAction(tr("Copy"), this, &SequenceEdit::copy)->setEnabled(selected);
  menu.addAction(tr("Cut"), this, &SequenceEdit::cut)->setEnabled(selected && !m_readOnly);
  menu.addAction(tr("Paste"), this, &SequenceEdit::paste)->setEnabled(!m_readOnly);
  menu.addAction(tr("Select All"), this, &SequenceEdit::selectAll);
  menu.exec(event->globalPos());
}

void SequenceEdit::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void SequenceEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void SequenceEdit::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    updateMetrics();
    relayout();
  }
}

void SequenceEdit::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

void SequenceEdit::scrollContentsBy(int, int) {
  viewport()->update();
}

void SequenceEdit::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(m_paintFont);
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  const QColor textColor = palette().color(group, QPalette::Text);
  const QColor highlight = palette().color(group, QPalette::Highlight);
  const QColor highlightedText = palette().color(group, QPalette::HighlightedText);
  const qsizetype selStart = selectionStart();
  const qsizetype selEnd = selStart + selectionLength();
  const int cw = m_cellWidth;
  const int lh = m_lineHeight;
  const int left = kMargin - horizontalScrollBar()->value();
  const qsizetype first = std::min(firstVisibleRow(), rowCount() - 1);
  const int shown = viewport()->height() / lh + 2;
  const char* text = bytes();
  // Only the columns in view are drawn: a line that does not wrap may be millions long.
  const qsizetype firstColumn = horizontalScrollBar()->value() / cw;
  const qsizetype columnsShown = viewport()->width() / cw + 2;
  // x of the letter at `offset` of a row starting at `a`.
  const auto xOf = [&](qsizetype a, qsizetype offset) {
    return left + static_cast<int>((offset - a) * cw);
  };

  for (int i = 0; i < shown && first + i < rowCount(); ++i) {
    const RowSpan span = rowSpan(first + i);
    const qsizetype a = span.start;
    const qsizetype end = lineEnd(span.line);
    const qsizetype b = span.end;
    const qsizetype da = std::min(b, a + firstColumn);
    const qsizetype db = std::min(b, da + columnsShown);
    const int y = kMargin + i * lh;
    const qsizetype s0 = std::clamp(selStart, da, db);
    const qsizetype s1 = std::clamp(selEnd, da, db);
    if (s0 < s1)
      painter.fillRect(QRect(xOf(a, s0), y, static_cast<int>(s1 - s0) * cw, lh), highlight);
    // A selected line break shows as one highlighted cell after its line.
    if (b == end && end < length() && selStart <= end && selEnd > end &&
        end - a <= firstColumn + columnsShown) {
      painter.fillRect(QRect(xOf(a, b), y, cw, lh), highlight);
    }
    const int baseline = y + m_ascent;
    painter.setPen(textColor);
    drawCells(painter, xOf(a, da), baseline, text + da, s0 - da, cw, m_uniformAdvances);
    painter.setPen(highlightedText);
    drawCells(painter, xOf(a, s0), baseline, text + s0, s1 - s0, cw, m_uniformAdvances);
    painter.setPen(textColor);
    drawCells(painter, xOf(a, s1), baseline, text + s1, db - s1, cw, m_uniformAdvances);
  }

  if (hasFocus()) {
    const RowColumn rc = caretRowColumn();
    const qsizetype shownRow = rc.row - first;
    if (shownRow >= 0 && shownRow < shown && rc.column >= firstColumn &&
        rc.column <= firstColumn + columnsShown) {
      painter.fillRect(QRect(left + static_cast<int>(rc.column * cw) - 1,
                             kMargin + static_cast<int>(shownRow) * lh, 2, lh),
                       textColor);
    }
  }
}

// --- Printing -----------------------------------------------------------------------------

int SequenceEdit::print(QPagedPaintDevice* device) const {
  if (device == nullptr)
    return 0;
  QPainter painter;
  if (!painter.begin(device))
    return 0;
  painter.setPen(Qt::black);
  int cw = 1;
  bool uniform = false;
  painter.setFont(fitToCells(font(), device, &cw, &uniform));
  const QFontMetrics fm = painter.fontMetrics();
  const int lh = std::max(1, fm.lineSpacing());
  const qsizetype columns = std::max(1, device->width() / cw);
  const int rowsPerPage = std::max(1, device->height() / lh);
  const char* text = bytes();
  // A page wraps as the box does; a box that does not wrap is printed wrapped at blanks.
  const bool atBlanks = m_wrapMode != WrapMode::Anywhere;

  int pages = 1;
  int rowOnPage = 0;
  for (qsizetype line = 0; line < lineCount(); ++line) {
    const qsizetype end = lineEnd(line);
    for (qsizetype a = m_lineStarts[line];;) {
      if (rowOnPage == rowsPerPage) {
        if (!device->newPage())
          return pages;
        ++pages;
        rowOnPage = 0;
      }
      const qsizetype next = nextRowStart(text, a, end, columns, atBlanks);
      const qsizetype b = std::min(next, a + columns);  // hanging blanks are not drawn
      drawCells(painter, 0, rowOnPage * lh + fm.ascent(), text + a, b - a, cw, uniform);
      ++rowOnPage;
      if (next >= end)
        break;
      a = next;
    }
  }
  painter.end();
  return pages;
}

}  // namespace strandly::widgets
