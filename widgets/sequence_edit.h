#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgets/text_index.h"

class QKeyEvent;
class QMenu;
class QPagedPaintDevice;

namespace strandly::widgets {

class MappedText;

// What the owner of a box keeps of one edit beside the box's undo history: how the edit
// changed data of the owner's that follows the text. The box holds it with the edit's undo
// step and hands it back when that step is undone or redone.
class EditNote {
 public:
  virtual ~EditNote() = default;
};

// One edit of a box's text, in offsets of the text before it.
struct TextEdit {
  enum class Kind {
    Replace,            // `removed` characters from `at` replaced by `inserted` new ones
    ReverseComplement,  // the `removed` characters from `at` reverse-complemented in place
    Rotate              // the character at `at` became the first
  };
  Kind kind = Kind::Replace;
  qsizetype at = 0;
  qsizetype removed = 0;
  qsizetype inserted = 0;  // as many as `removed` for ReverseComplement; 0 for Rotate
};

// The text box of the main window's pages. A sequence is one line of up to 10^9 letters,
// which a general rich-text box lays out as one huge paragraph; this box instead keeps the
// bytes in one buffer with an index of line starts and computes rows arithmetically for a
// fixed-pitch font, so showing, scrolling and typing cost the same at any length.
//
// Positions are 0-based byte offsets; a line break is held as one '\n' and counts as one
// character. Text is 8-bit and shown as Latin-1.
//
// Rows wrap at blanks, as a word-wrapping text box does (a run of letters longer than a row
// breaks where it must), anywhere, or not at all (a horizontal scroll bar then shows the long
// lines: result panes whose columns must stay under each other). A line that wraps only at
// the row width is laid out arithmetically; only lines broken at blanks keep their row starts.
//
// Clipboard and undo keys (Ctrl+C, Ctrl+V, ...) are handled in keyPressEvent and do not
// override window shortcuts: when a window binds them to actions, its actions win.
//
// Screen readers read the box through its accessibility interface (accessible_interfaces.h),
// which serves the text in ranges; the box tells them of every edit, caret move and selection
// while one listens.
class SequenceEdit : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Blank space around the text inside the viewport, in pixels.
  static constexpr int kMargin = 3;

  struct RowColumn {
    qsizetype row = 0;
    qsizetype column = 0;
    friend bool operator==(const RowColumn&, const RowColumn&) = default;
  };

  enum class WrapMode { AtBlanks, Anywhere, None };

  using KeyPressHook = std::function<bool(QKeyEvent*)>;
  using ContextMenuProvider = std::function<QMenu*()>;
  // Called after each edit's change of the text, before textChanged; what it returns (when
  // not null) joins that edit's undo step. Keystrokes merged into one step add one note each.
  using EditHook = std::function<std::shared_ptr<EditNote>(const TextEdit&)>;
  // Called after undo (redo false) or redo has changed the text back or again, before
  // textChanged, with the step's notes in the order they were made: undo reverts them in
  // reverse order, redo replays them in order.
  using UndoHook =
      std::function<void(const std::vector<std::shared_ptr<EditNote>>& notes, bool redo)>;

  explicit SequenceEdit(QWidget* parent = nullptr);
  ~SequenceEdit() override;

  // --- Text. Replacing the text clears undo, puts the caret at the start and emits
  // textChanged. CR LF and lone CR become '\n'.
  void setText(std::string_view text);
  void setText(std::string&& text);  // takes the buffer over: no copy of a large sequence
  void setText(const char* text) { setText(std::string_view(text)); }
  void setText(const QString& text);  // Latin-1; other characters become '?'
  // Shows a file's text without holding it (a report larger than a box holds). Its line
  // breaks must be '\n'. The box stays read-only in effect: an edit first copies the text in.
  void setMappedText(std::shared_ptr<const MappedText> text);
  // The same with the text's index built beforehand (on the thread that wrote the text): the
  // box then reads none of the text to show it, unless it wraps at blanks, which needs the
  // blanks of every line at the box's width. An index of another size is not used.
  void setMappedText(std::shared_ptr<const MappedText> text, TextIndex index);
  // Takes a text whose line breaks are already '\n', with its index built beforehand.
  void setText(std::string&& text, TextIndex index);
  bool isFileBacked() const { return m_mapped != nullptr; }
  // The text held in memory: empty while the box shows a file (view() serves both).
  const std::string& text() const { return m_text; }
  std::string_view view() const;
  QString toPlainText() const;
  qsizetype length() const { return static_cast<qsizetype>(view().size()); }
  qsizetype lineCount() const { return static_cast<qsizetype>(m_lineStarts.size()); }
  void clear();

  // --- Selection: an anchor and a caret; the selection lies between them.
  qsizetype selectionStart() const;
  qsizetype selectionLength() const;
  qsizetype cursorPosition() const { return m_caret; }
  // Anchor at start, caret at start + length (clamped to the text); scrolls to the caret.
  void setSelection(qsizetype start, qsizetype length);
  void setCursorPosition(qsizetype offset) { setSelection(offset, 0); }
  std::string selectedText() const;
  void selectAll();
  void ensureVisible(qsizetype offset);

  // --- Editing. replaceSelection is undoable and works in read-only mode too (the owner
  // decides what a read-only box may receive; the user cannot type into it).
  void replaceSelection(std::string_view text);
  // Undoable edits that keep no letters for undo, so that a sequence of 10^8 letters is not
  // held twice: each is undone by doing it again (or the other way round). Both work in
  // read-only mode, as replaceSelection does.
  // The selected letters reverse-complemented in place (IUPAC letters complemented in their
  // case, other characters kept); the selection stays on them. Nothing without a selection.
  void reverseComplementSelection();
  void reverseComplement(qsizetype start, qsizetype count);
  // The text turned round so that the character at `offset` comes first; the caret goes to
  // the start. Nothing at offset 0 or at the end.
  void rotateTo(qsizetype offset);
  bool isReadOnly() const { return m_readOnly; }
  void setReadOnly(bool readOnly);
  bool isModified() const { return m_modified; }
  void setModified(bool modified) { m_modified = modified; }
  bool isUndoAvailable() const { return !m_undo.empty(); }
  bool isRedoAvailable() const { return !m_redo.empty(); }

  // --- Layout. Rows wrap as the mode says (at blanks by default): at the viewport width,
  // or at a fixed column when one is set (0 returns to the viewport width).
  void setWrapMode(WrapMode mode);
  WrapMode wrapMode() const { return m_wrapMode; }
  void setWrapColumn(int column);
  int wrapColumn() const { return m_wrapColumn; }
  int columns() const { return m_columns; }  // letters per row in effect
  qsizetype rowCount() const {
    return m_wrapMode == WrapMode::None ? lineCount() : m_rowStarts.back();
  }
  // The row and column at which an offset is shown. The end of a line whose last row is
  // full is shown after that row's last letter (column == columns()).
  RowColumn rowColumnOf(qsizetype offset) const;
  qsizetype offsetAt(qsizetype row, qsizetype column) const;
  qsizetype offsetAt(const QPoint& viewportPos) const;
  QPoint pointOf(qsizetype offset) const;  // top left of the offset's cell, viewport pixels
  QSize cellSize() const { return {m_cellWidth, m_lineHeight}; }
  qsizetype firstVisibleRow() const;

  // --- Owner hooks. The key hook sees every key press first; returning true consumes it.
  // The context menu provider returns a menu owned by the caller (nullptr: no menu); without
  // one the box shows its own small menu.
  void setKeyPressHook(KeyPressHook hook) { m_keyPressHook = std::move(hook); }
  void setContextMenuProvider(ContextMenuProvider provider) {
    m_contextMenuProvider = std::move(provider);
  }
  // Edits that setText and its kin make are no edits here: they clear the undo history and
  // call neither hook.
  void setEditHook(EditHook hook) { m_editHook = std::move(hook); }
  void setUndoHook(UndoHook hook) { m_undoHook = std::move(hook); }

  // Prints the whole text in the box's font, wrapped at the page width, starting a new page
  // whenever one is full. Returns the number of pages, 0 when the device could not be opened.
  int print(QPagedPaintDevice* device) const;

 public slots:
  void cut();  // in a read-only box: copies and leaves the text alone
  void copy();
  void paste();
  void undo();
  void redo();

 signals:
  void textChanged();
  // Emitted whenever the anchor or the caret moves, including a bare caret move.
  void selectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class SequenceEditAccessible;

  // Consecutive keystrokes of one kind are undone together.
  enum class Merge { None, Typing, Backspace, Delete };

  struct EditRecord {
    TextEdit::Kind kind = TextEdit::Kind::Replace;
    qsizetype pos = 0;
    // Replace: the text taken out and put in. ReverseComplement: `count` letters from `pos`;
    // Rotate: `pos` is the offset that came first. Neither keeps letters.
    std::string removed;
    std::string inserted;
    qsizetype count = 0;
    qsizetype anchorBefore = 0;
    qsizetype caretBefore = 0;
    // The edit replaced the whole text: undo and redo swap buffers instead of copying, and
    // `removed` holds whichever text is not in the box.
    bool wholeText = false;
    std::vector<std::shared_ptr<EditNote>> notes;  // the owner's, in the order made
  };

  struct Hit {
    qsizetype offset = 0;
    bool trailing = false;
  };

  // An edit as a screen reader hears of it: the start of the removed and inserted text.
  struct TextChange {
    qsizetype pos = 0;
    QString removed;
    QString inserted;
  };

  // The letters [start, end) of one row, which is the last row of its line or not.
  struct RowSpan {
    qsizetype line = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    bool last = true;
  };

  void adoptText(std::string&& text, TextIndex* index = nullptr);
  void finishEdit(qsizetype anchor, qsizetype caret, const TextChange& change);
  void rebuildLineIndex();
  // Takes `index` over when it was built from a text of this length (false: not taken).
  bool takeLineIndex(TextIndex& index);
  void rebuildRows();
  void relayout();
  void updateMetrics();
  void updateScrollBars();

  qsizetype lineOf(qsizetype offset) const;
  qsizetype lineOfRow(qsizetype row) const;
  qsizetype lineEnd(qsizetype line) const;
  const char* bytes() const;
  qsizetype firstRowOf(qsizetype line) const;
  qsizetype rowsOfLine(qsizetype line) const;
  // Lays out one line: its row count; the starts of its continuation rows go to `breaks`
  // when it wraps at blanks.
  qsizetype layoutLine(qsizetype start, qsizetype end, std::vector<qsizetype>* breaks) const;
  // The index range in m_breaks of a line's continuation rows (empty: arithmetic rows).
  std::pair<std::size_t, std::size_t> breaksOf(qsizetype line) const;
  qsizetype rowStartIn(qsizetype line, qsizetype rowInLine) const;
  qsizetype rowInLine(qsizetype line, qsizetype offset) const;
  RowSpan rowSpan(qsizetype row) const;
  qsizetype longestLine() const;
  void detachMappedText();
  // Resets undo, caret and scrolling after a new text, with its index when one came with it;
  // `replaced` is the old text as announced (announcedText() before the change). True when
  // the whole text was read to lay it out.
  bool textReplaced(TextIndex* index, const QString& replaced);
  RowColumn caretRowColumn() const;
  Hit hitTest(const QPoint& viewportPos) const;
  int visibleRows() const;
  void scrollToRow(qsizetype row, qsizetype column);
  void scrollToCaret();

  void applyReplace(qsizetype pos, qsizetype removeLength, std::string_view inserted);
  // The text changes of the edits that keep no letters; the caller announces them.
  void applyReverseComplement(qsizetype pos, qsizetype count);
  void applyRotate(qsizetype offset);
  void changeInPlace(const EditRecord& record, bool redo, TextChange& change);
  // A new undo step (the redo history goes), with the owner's note of it.
  void pushUndo(EditRecord&& record);
  std::shared_ptr<EditNote> noteOf(const TextEdit& edit) const;
  void edit(qsizetype pos, qsizetype removeLength, std::string_view inserted, Merge merge);
  void replaceSelectionWith(std::string_view text, Merge merge);
  void setCaret(qsizetype anchor, qsizetype caret, bool trailing = false);
  void moveCaret(qsizetype offset, bool extend, bool trailing = false);
  void moveVertically(qsizetype rows, bool extend);
  // What a screen reader is told of a text (its start); empty while none listens.
  QString announcedText(std::string_view text) const;
  QString announcedText() const { return announcedText(view()); }
  void announceTextChange(const TextChange& change);
  void announceCaret(qsizetype oldAnchor, qsizetype oldCaret);
  static bool isWordCharacter(char ch);
  static std::string latin1Text(QStringView text);  // as setText(QString) stores it

  bool handleShortcut(QKeyEvent* event);
  bool handleNavigation(QKeyEvent* event);
  bool handleEditKey(QKeyEvent* event);
  void selectWordAt(qsizetype offset);

  std::string m_text;
  std::shared_ptr<const MappedText> m_mapped;  // shown instead of m_text when set
  std::vector<qsizetype> m_lineStarts{0};      // offset of the first byte of every line
  // First row of every line, then the row count; empty without wrapping (a row is a line).
  std::vector<qsizetype> m_rowStarts{0, 1};
  // Starts of the continuation rows of the lines broken at blanks, in text order.
  std::vector<qsizetype> m_breaks;
  qsizetype m_blankCount = 0;   // blanks in the text, kept while wrapping at blanks
  qsizetype m_longestLine = 0;  // kept while not wrapping
  WrapMode m_wrapMode = WrapMode::AtBlanks;

  qsizetype m_anchor = 0;
  qsizetype m_caret = 0;
  bool m_caretTrailing = false;  // caret at a wrap point shown at the end of the upper row
  qsizetype m_goalColumn = -1;   // column kept while moving up and down

  int m_wrapColumn = 0;
  int m_columns = 1;
  int m_cellWidth = 8;
  int m_lineHeight = 16;
  int m_ascent = 12;
  bool m_uniformAdvances = true;  // a row can be drawn as one string
  QFont m_paintFont;              // font() with its advances fitted to the cell width

  bool m_readOnly = false;
  bool m_modified = false;
  bool m_dragging = false;

  std::deque<EditRecord> m_undo;
  std::vector<EditRecord> m_redo;
  Merge m_lastMerge = Merge::None;

  KeyPressHook m_keyPressHook;
  ContextMenuProvider m_contextMenuProvider;
  EditHook m_editHook;
  UndoHook m_undoHook;
};

}  // namespace strandly::widgets
