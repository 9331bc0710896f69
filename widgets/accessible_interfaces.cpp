#include "widgets/accessible_interfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <climits>

#include "widgets/sequence_edit.h"

namespace strandly::widgets {

// The text interface of a SequenceEdit. Offsets are byte offsets of the box (one byte, one
// Latin-1 character); every answer is read from the range it covers.
class SequenceEditAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
 public:
  explicit SequenceEditAccessible(SequenceEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface && !box().isReadOnly())
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = box().isReadOnly();
    s.editable = !box().isReadOnly();
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }

  // --- Text

  QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }

  QString text(int startOffset, int endOffset) const override {
    const qsizetype n = box().length();
    const qsizetype start = std::clamp<qsizetype>(std::min(startOffset, endOffset), 0, n);
    const qsizetype end = std::clamp<qsizetype>(std::max(startOffset, endOffset), 0, n);
    return slice(start, std::min<qsizetype>(end, start + kMaxAccessibleRange));
  }

  int characterCount() const override { return toInt(box().length()); }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override {
    qsizetype at = 0;
    if (!resolve(offset, &at))
      return fail(startOffset, endOffset);
    return answer(segmentAt(at, boundary), startOffset, endOffset);
  }

  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                           int* endOffset) const override {
    qsizetype at = 0;
    if (!resolve(offset, &at))
      return fail(startOffset, endOffset);
    const Span here = segmentAt(at, boundary);
    if (here.start == 0)
      return answer({0, 0}, startOffset, endOffset);
    return answer(segmentAt(here.start - 1, boundary), startOffset, endOffset);
  }

  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                          int* endOffset) const override {
    qsizetype at = 0;
    if (!resolve(offset, &at))
      return fail(startOffset, endOffset);
    const qsizetype n = box().length();
    const Span here = segmentAt(at, boundary);
    if (here.end >= n)
      return answer({n, n}, startOffset, endOffset);
    return answer(segmentAt(here.end, boundary), startOffset, endOffset);
  }

  // --- Caret and selection

  int cursorPosition() const override { return toInt(box().cursorPosition()); }
  void setCursorPosition(int position) override { box().setCursorPosition(position); }

  int selectionCount() const override { return box().selectionLength() > 0 ? 1 : 0; }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    if (selectionIndex != 0 || box().selectionLength() == 0) {
      *startOffset = *endOffset = -1;
      return;
    }
    *startOffset = toInt(box().selectionStart());
    *endOffset = toInt(box().selectionStart() + box().selectionLength());
  }

  // The box has one selection: adding one replaces it.
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }

  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0)
      return;
    box().setSelection(startOffset, qsizetype{endOffset} - startOffset);
  }

  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0 && box().selectionLength() > 0)
      box().setCursorPosition(box().cursorPosition());
  }

  // --- Geometry

  QRect characterRect(int offset) const override {
    const SequenceEdit& b = box();
    if (offset < 0 || offset > b.length())
      return {};
    const SequenceEdit::RowColumn rc = b.rowColumnOf(offset);
    const QSize cell = b.cellSize();
    const qint64 x = SequenceEdit::kMargin + rc.column * cell.width() -
                     static_cast<qint64>(b.horizontalScrollBar()->value());
    const qint64 y = SequenceEdit::kMargin + (rc.row - b.firstVisibleRow()) * cell.height();
    // A letter far out of view has no place on the screen.
    constexpr qint64 kFar = qint64{1} << 24;
    if (x < -kFar || x > kFar || y < -kFar || y > kFar)
      return {};
    const QPoint topLeft =
        b.viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
    return {topLeft, cell};
  }

  int offsetAtPoint(const QPoint& point) const override {
    const SequenceEdit& b = box();
    const QPoint local = b.viewport()->mapFromGlobal(point);
    if (!b.viewport()->rect().contains(local))
      return -1;
    // The box hits the caret place nearest to a point; a reader asks for the letter under it.
    return toInt(b.offsetAt(local - QPoint(b.cellSize().width() / 2, 0)));
  }

  void scrollToSubstring(int startIndex, int endIndex) override {
    box().ensureVisible(endIndex);
    box().ensureVisible(startIndex);
  }

  // One font, one colour: the whole text is one run without attributes.
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    if (offset < 0 || offset > box().length()) {
      *startOffset = *endOffset = -1;
    } else {
      *startOffset = 0;
      *endOffset = characterCount();
    }
    return {};
  }

  // --- Editing (offered only while the box is editable)

  void deleteText(int startOffset, int endOffset) override {
    replaceText(startOffset, endOffset, QString());
  }

  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

  void replaceText(int startOffset, int endOffset, const QString& text) override {
    if (box().isReadOnly())
      return;
    const int start = std::min(startOffset, endOffset);
    box().setSelection(start, qsizetype{std::max(startOffset, endOffset)} - start);
    box().replaceSelection(SequenceEdit::latin1Text(text));
  }

 private:
  struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
  };

  SequenceEdit& box() const { return *static_cast<SequenceEdit*>(widget()); }

  static int toInt(qsizetype value) {
    return static_cast<int>(std::clamp<qsizetype>(value, INT_MIN, INT_MAX));
  }

  QString slice(qsizetype start, qsizetype end) const {
    if (end <= start)
      return {};
    return QString::fromLatin1(box().view().data() + start, end - start);
  }

  QString answer(Span span, int* startOffset, int* endOffset) const {
    *startOffset = toInt(span.start);
    *endOffset = toInt(span.end);
    return slice(span.start, span.end);
  }

  static QString fail(int* startOffset, int* endOffset) {
    *startOffset = *endOffset = -1;
    return {};
  }

  // -2 is the caret and -1 the end of the text, as readers ask.
  bool resolve(int offset, qsizetype* at) const {
    const qsizetype n = box().length();
    if (offset == -2) {
      *at = box().cursorPosition();
    } else if (offset == -1) {
      *at = n;
    } else {
      *at = offset;
    }
    return *at >= 0 && *at <= n;
  }

  // [start, end) holding `at`, cut to the piece of kMaxAccessibleSegment letters (counted
  // from `start`) that holds it.
  static Span piece(qsizetype start, qsizetype end, qsizetype at) {
    if (end - start <= kMaxAccessibleSegment)
      return {start, end};
    const qsizetype inside = std::clamp(at, start, end - 1) - start;
    const qsizetype from = start + inside / kMaxAccessibleSegment * kMaxAccessibleSegment;
    return {from, std::min<qsizetype>(end, from + kMaxAccessibleSegment)};
  }

  // The unit of text holding offset `at` (0 <= at <= length). A line is a row as the box
  // shows it, with the line break that ends it; a paragraph (and a sentence: a sequence has
  // none) is a line of the text, up to its line break. A word is a run of letters and digits,
  // or a run of other characters, inside one row; a line break stands alone. A unit longer
  // than kMaxAccessibleSegment is served in pieces counted from its row or line start.
  Span segmentAt(qsizetype at, QAccessible::TextBoundaryType boundary) const {
    const SequenceEdit& b = box();
    const qsizetype n = b.length();
    switch (boundary) {
      case QAccessible::CharBoundary:
        return {at, std::min(at + 1, n)};
      case QAccessible::WordBoundary: {
        if (at == n)
          return {n, n};
        const char* text = b.view().data();
        if (text[at] == '\n')
          return {at, at + 1};
        const SequenceEdit::RowSpan row = b.rowSpan(b.rowColumnOf(at).row);
        const auto [low, high] = piece(row.start, row.end, at);
        const bool word = SequenceEdit::isWordCharacter(text[at]);
        qsizetype start = at;
        while (start > low && SequenceEdit::isWordCharacter(text[start - 1]) == word)
          --start;
        qsizetype end = at + 1;
        while (end < high && SequenceEdit::isWordCharacter(text[end]) == word)
          ++end;
        return {start, end};
      }
      case QAccessible::LineBoundary: {
        const SequenceEdit::RowSpan row = b.rowSpan(b.rowColumnOf(at).row);
        const qsizetype end = row.last && row.end < n ? row.end + 1 : row.end;
        return piece(row.start, end, at);
      }
      case QAccessible::SentenceBoundary:
      case QAccessible::ParagraphBoundary: {
        const qsizetype line = b.lineOf(at);
        const qsizetype end = b.lineEnd(line);
        return piece(b.m_lineStarts[static_cast<std::size_t>(line)], end < n ? end + 1 : end, at);
      }
      case QAccessible::NoBoundary:
        break;
    }
    return {0, std::min<qsizetype>(n, kMaxAccessibleRange)};
  }
};

namespace {

QAccessibleInterface* StrandlyAccessibleFactory(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType())
    return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String(SequenceEdit::staticMetaObject.className()))
    return new SequenceEditAccessible(static_cast<SequenceEdit*>(widget));
  // A window of its own made of a plain widget: Qt would show it as a filler. Only a live
  // subclass is taken (a widget being destroyed is plain QWidget by then, and must not be
  // cached anew).
  if (className == QLatin1String("QWidget") && widget->isWindow() &&
      widget->metaObject() != &QWidget::staticMetaObject) {
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop)
      return new QAccessibleWidget(widget, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(StrandlyAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace strandly::widgets
