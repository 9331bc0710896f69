#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "widgets/mapped_text.h"
#include "widgets/report_collector.h"
#include "widgets/sequence_edit.h"

using strandly::widgets::EditNote;
using strandly::widgets::SequenceEdit;
using strandly::widgets::TextEdit;
using RowColumn = SequenceEdit::RowColumn;
using WrapMode = SequenceEdit::WrapMode;

namespace {

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
};

void press(SequenceEdit& edit, const std::vector<Key>& keys) {
  for (const Key& k : keys)
    QTest::keyClick(&edit, k.key, k.mods);
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

// Offsets at which a row starts inside a line, found letter by letter. Anywhere: a letter
// that does not fit starts a new row. At blanks: when a letter does not fit, the row ends
// after its last blank (counting the letter's own place) and the blanks after that hang on
// it; a row without a blank ends where it is full. Not wrapping: none.
std::vector<bool> literalBreaks(const std::string& text, qsizetype columns, WrapMode mode) {
  std::vector<bool> breaks(text.size() + 1, false);
  if (mode == WrapMode::None)
    return breaks;
  std::size_t rowStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      rowStart = ++i;
      continue;
    }
    if (static_cast<qsizetype>(i - rowStart) < columns) {
      ++i;
      continue;
    }
    // text[i] does not fit on the row that starts at rowStart.
    std::size_t next = i;
    if (mode == WrapMode::AtBlanks) {
      std::size_t lastBlank = std::string::npos;
      for (std::size_t k = rowStart; k <= i; ++k) {
        if (blank(text[k]))
          lastBlank = k;
      }
      if (lastBlank != std::string::npos) {
        next = lastBlank + 1;
        while (next < text.size() && blank(text[next]))
          ++next;
      }
    }
    if (next < text.size() && text[next] != '\n') {
      breaks[next] = true;
      rowStart = next;
    }
    i = next;  // blanks up to the end of the line hang on the row
  }
  return breaks;
}

// Where each offset of `text` is shown, from the literal breaks; the end of a full line
// stays after its last letter.
std::vector<RowColumn> literalLayout(const std::string& text, qsizetype columns, WrapMode mode,
                                     qsizetype* rows) {
  const std::vector<bool> breaks = literalBreaks(text, columns, mode);
  std::vector<RowColumn> out(text.size() + 1);
  qsizetype row = 0;
  qsizetype column = 0;
  for (std::size_t i = 0;; ++i) {
    if (breaks[i]) {
      ++row;
      column = 0;
    }
    out[i] = {row, column};
    if (i == text.size())
      break;
    if (text[i] == '\n') {
      ++row;
      column = 0;
    } else {
      ++column;
    }
  }
  *rows = row + 1;
  return out;
}

// Compares the box's arithmetic layout with the literal one at every offset, both ways.
bool layoutMatches(const SequenceEdit& edit, QString* why) {
  qsizetype rows = 0;
  const std::vector<RowColumn> expected =
      literalLayout(edit.text(), edit.columns(), edit.wrapMode(), &rows);
  if (edit.rowCount() != rows) {
    *why = QString("rows %1, expected %2").arg(edit.rowCount()).arg(rows);
    return false;
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const RowColumn got = edit.rowColumnOf(static_cast<qsizetype>(i));
    const qsizetype back = edit.offsetAt(expected[i].row, expected[i].column);
    if (!(got == expected[i]) || back != static_cast<qsizetype>(i)) {
      *why = QString("offset %1: (%2,%3) expected (%4,%5), back %6")
                 .arg(i)
                 .arg(got.row)
                 .arg(got.column)
                 .arg(expected[i].row)
                 .arg(expected[i].column)
                 .arg(back);
      return false;
    }
  }
  return true;
}

// An owner's note that remembers the edit it was made for.
struct SeenEdit : EditNote {
  explicit SeenEdit(const TextEdit& e) : edit(e) {}
  TextEdit edit;
};

// The edits a box reported, as "kind at removed inserted" words, and the notes it handed
// back on undo ('u') and redo ('r'), by the offsets of their edits, in the order given.
struct EditLog {
  QStringList edits;
  QStringList undone;
  void watch(SequenceEdit& box) {
    box.setEditHook([this](const TextEdit& e) {
      const char* kind = e.kind == TextEdit::Kind::Replace             ? "replace"
                         : e.kind == TextEdit::Kind::ReverseComplement ? "revcomp"
                                                                       : "rotate";
      edits << QString("%1 %2 %3 %4").arg(kind).arg(e.at).arg(e.removed).arg(e.inserted);
      return std::make_shared<SeenEdit>(e);
    });
    box.setUndoHook([this](const std::vector<std::shared_ptr<EditNote>>& notes, bool redo) {
      QStringList step;
      for (const auto& note : notes)
        step << QString::number(static_cast<const SeenEdit&>(*note).edit.at);
      undone << QString(redo ? "r " : "u ") + step.join(',');
    });
  }
};

std::string randomBases(std::size_t n, quint32 seed) {
  QRandomGenerator rng(seed);
  std::string s(n, 'A');
  for (char& c : s)
    c = "ACGT"[rng.bounded(4)];
  return s;
}

}  // namespace

class SequenceEditTest : public QObject {
  Q_OBJECT

 private slots:
  void setTextNormalisesLineBreaks_data();
  void setTextNormalisesLineBreaks();
  void qstringIsLatin1();
  void editingAndUndoRoundTrip();
  void keyboardSelection();
  void setSelectionClampsAndSignals();
  void readOnlyRefusesEdits();
  void clipboard();
  void wrapArithmetic();
  void randomEditsKeepLayout();
  void mouse();
  void keyHook();
  void scrolling();
  void largeText();
  void print();
  void wrapAtBlanksKeepsNumbers();
  void noWrapKeepsColumnsUnderEachOther();
  void reportFromFile();
  void notesFollowEveryEditAndUndo();
  void editsInPlace_data();
  void editsInPlace();
  void undoKeepsAThousandSteps();
};

void SequenceEditTest::setTextNormalisesLineBreaks_data() {
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<QByteArray>("expected");
  QTest::newRow("CR LF") << QByteArray("AC\r\nGT") << QByteArray("AC\nGT");
  QTest::newRow("lone CR") << QByteArray("AC\rGT") << QByteArray("AC\nGT");
  QTest::newRow("LF") << QByteArray("AC\nGT") << QByteArray("AC\nGT");
  QTest::newRow("CR, CR LF, LF") << QByteArray("\r\r\n\n") << QByteArray("\n\n\n");
  QTest::newRow("trailing CR") << QByteArray("ACGT\r") << QByteArray("ACGT\n");
  QTest::newRow("CR LF CR LF") << QByteArray("\r\n\r\n") << QByteArray("\n\n");
  QTest::newRow("LF CR is two breaks") << QByteArray("A\n\rB") << QByteArray("A\n\nB");
  QTest::newRow("empty") << QByteArray() << QByteArray();
}

// Each way in has its own conversion: a view is copied, a moved string is compacted in
// place, a QString goes through Latin-1.
void SequenceEditTest::setTextNormalisesLineBreaks() {
  QFETCH(QByteArray, input);
  QFETCH(QByteArray, expected);
  const std::string want = expected.toStdString();
  const qsizetype lines = std::count(want.begin(), want.end(), '\n') + 1;
  SequenceEdit edit;
  for (int way = 0; way < 3; ++way) {
    edit.setSelection(0, 0);
    if (way == 0)
      edit.setText(std::string_view(input.constData(), input.size()));
    if (way == 1)
      edit.setText(input.toStdString());
    if (way == 2)
      edit.setText(QString::fromLatin1(input));
    QCOMPARE(edit.text(), want);
    QCOMPARE(edit.length(), static_cast<qsizetype>(want.size()));
    QCOMPARE(edit.lineCount(), lines);
    QCOMPARE(edit.toPlainText(), QString::fromLatin1(expected));
  }
  // Offsets count the single '\n': the second line of "AC\r\nGT" starts at 3.
  edit.setText("AC\r\nGT");
  edit.setSelection(3, 2);
  QCOMPARE(edit.selectedText(), std::string("GT"));
  QCOMPARE(edit.rowColumnOf(3), (RowColumn{1, 0}));
}

void SequenceEditTest::qstringIsLatin1() {
  SequenceEdit edit;
  // e acute stays one byte; a CJK letter and an emoji (a surrogate pair) each become one '?'.
  edit.setText(
      QString::fromUtf8("A\xC3\xA9"
                        "B\xE4\xB8\xAD"
                        "C\xF0\x9F\x98\x80"
                        "D"));
  QCOMPARE(edit.text(), std::string("A\xE9"
                                    "B?C?D"));
  QCOMPARE(edit.toPlainText(), QString::fromUtf8("A\xC3\xA9"
                                                 "B?C?D"));
  // Typing a Latin-1 letter stores its byte.
  edit.setSelection(edit.length(), 0);
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_Udiaeresis, Qt::NoModifier,
                  QString::fromUtf8("\xC3\xBC"));
  QApplication::sendEvent(&edit, &typed);
  QCOMPARE(edit.text().back(), '\xFC');
}

void SequenceEditTest::editingAndUndoRoundTrip() {
  SequenceEdit edit;
  edit.setText("ACGT");
  QSignalSpy changed(&edit, &SequenceEdit::textChanged);
  edit.setSelection(2, 0);

  // Consecutive typing, and consecutive Backspaces, are one undo step each.
  std::vector<std::string> states{"ACGT"};
  QTest::keyClicks(&edit, "tgc");
  states.push_back("ACtgcGT");
  press(edit, {{Qt::Key_Backspace}, {Qt::Key_Backspace}});
  states.push_back("ACtGT");
  QTest::keyClick(&edit, Qt::Key_Delete);
  states.push_back("ACtT");
  QTest::keyClick(&edit, Qt::Key_Return);
  states.push_back("ACt\nT");
  QCOMPARE(edit.lineCount(), qsizetype{2});
  QCOMPARE(edit.cursorPosition(), qsizetype{4});
  press(edit, {{Qt::Key_Left},
               {Qt::Key_Left},
               {Qt::Key_Right, Qt::ShiftModifier},
               {Qt::Key_Right, Qt::ShiftModifier}});
  QTest::keyClick(&edit, 'X');  // replaces the selected "t\n"
  states.push_back("ACXT");
  QCOMPARE(edit.text(), states.back());
  QCOMPARE(changed.count(), 8);
  QVERIFY(edit.isModified());

  for (std::size_t i = states.size() - 1; i > 0; --i) {
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit.text(), states[i - 1]);
    QCOMPARE(edit.lineCount(),
             qsizetype(std::count(states[i - 1].begin(), states[i - 1].end(), '\n') + 1));
    if (i == states.size() - 1) {  // undoing the typed X brings its selection back
      QCOMPARE(edit.selectionStart(), qsizetype{2});
      QCOMPARE(edit.selectionLength(), qsizetype{2});
    }
  }
  QVERIFY(!edit.isUndoAvailable());
  QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(edit.text(), states[0]);

  for (std::size_t i = 1; i < states.size(); ++i) {
    if (i % 2) {
      QTest::keyClick(&edit, Qt::Key_Y, Qt::ControlModifier);
    } else {
      QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QCOMPARE(edit.text(), states[i]);
  }
  QVERIFY(!edit.isRedoAvailable());

  // A new edit after an undo drops what could have been redone.
  edit.undo();
  QTest::keyClick(&edit, 'G');
  QVERIFY(!edit.isRedoAvailable());
}

void SequenceEditTest::keyboardSelection() {
  // Four letters per row: rows "ACGT" "ACGT" "AC" (line 0) and "GG" (line 1).
  const char* text = "ACGTACGTAC\nGG";
  struct Case {
    const char* name;
    qsizetype start, length;  // selection before the keys
    std::vector<Key> keys;
    qsizetype wantStart, wantLength;
  };
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const std::vector<Case> cases = {
      {"shift right", 1, 0, {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}}, 1, 2},
      {"shift left past start", 1, 0, {{Qt::Key_Left, shift}, {Qt::Key_Left, shift}}, 0, 1},
      {"shift right then left",
       5,
       0,
       {{Qt::Key_Right, shift}, {Qt::Key_Left, shift}, {Qt::Key_Left, shift}},
       4,
       1},
      {"left collapses to start", 2, 3, {{Qt::Key_Left}}, 2, 0},
      {"right collapses to end", 2, 3, {{Qt::Key_Right}}, 5, 0},
      {"shift end of row", 1, 0, {{Qt::Key_End, shift}}, 1, 3},
      {"shift home of row", 6, 0, {{Qt::Key_Home, shift}}, 4, 2},
      // End stays on its row although offset 4 also starts the next one.
      {"end then shift home", 1, 0, {{Qt::Key_End}, {Qt::Key_Home, shift}}, 0, 4},
      {"end then down", 1, 0, {{Qt::Key_End}, {Qt::Key_Down}}, 8, 0},
      {"shift down", 1, 0, {{Qt::Key_Down, shift}}, 1, 4},
      {"down keeps the column over a short row",
       3,
       0,
       {{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Down}},
       13,
       0},
      {"up from the second line", 12, 0, {{Qt::Key_Up}}, 9, 0},
      {"shift ctrl end", 2, 0, {{Qt::Key_End, shift | ctrl}}, 2, 11},
      {"ctrl home", 5, 2, {{Qt::Key_Home, ctrl}}, 0, 0},
      {"ctrl a", 5, 0, {{Qt::Key_A, ctrl}}, 0, 13},
      {"right at the end stays", 13, 0, {{Qt::Key_Right}}, 13, 0},
  };
  SequenceEdit edit;
  edit.setWrapColumn(4);
  for (const Case& c : cases) {
    edit.setText(text);
    edit.setSelection(c.start, c.length);
    press(edit, c.keys);
    QVERIFY2(edit.selectionStart() == c.wantStart && edit.selectionLength() == c.wantLength,
             qPrintable(QString("%1: got %2+%3")
                            .arg(c.name)
                            .arg(edit.selectionStart())
                            .arg(edit.selectionLength())));
  }
}

void SequenceEditTest::setSelectionClampsAndSignals() {
  SequenceEdit edit;
  edit.setText("ACGT");
  QSignalSpy selection(&edit, &SequenceEdit::selectionChanged);
  QSignalSpy changed(&edit, &SequenceEdit::textChanged);
  struct Case {
    qsizetype start, length, wantStart, wantLength, wantCaret;
  };
  const Case cases[] = {
      {2, 100, 2, 2, 4},  // past the end
      {-5, 1, 0, 1, 1},   // before the start
      {3, -2, 1, 2, 1},   // caret before the anchor
      {9, 0, 4, 0, 4},    // caret after the last letter
  };
  for (const Case& c : cases) {
    edit.setSelection(c.start, c.length);
    QCOMPARE(edit.selectionStart(), c.wantStart);
    QCOMPARE(edit.selectionLength(), c.wantLength);
    QCOMPARE(edit.cursorPosition(), c.wantCaret);
  }
  QCOMPARE(selection.count(), 4);
  edit.setSelection(4, 0);  // no change, no signal
  QCOMPARE(selection.count(), 4);
  QTest::keyClick(&edit, Qt::Key_Left);  // a bare caret move is a selection change
  QCOMPARE(selection.count(), 5);
  QCOMPARE(changed.count(), 0);
  QTest::keyClick(&edit, Qt::Key_A);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(selection.count(), 6);
  // Replacing the text puts the caret at the start and says so.
  edit.setText("GG");
  QCOMPARE(changed.count(), 2);
  QCOMPARE(selection.count(), 7);
  QCOMPARE(edit.cursorPosition(), qsizetype{0});
}

void SequenceEditTest::readOnlyRefusesEdits() {
  SequenceEdit edit;
  edit.setText("ACGT");
  edit.setReadOnly(true);
  QGuiApplication::clipboard()->setText("GG");
  QSignalSpy changed(&edit, &SequenceEdit::textChanged);
  edit.setSelection(1, 2);
  QTest::keyClicks(&edit, "x");
  press(edit, {{Qt::Key_Backspace},
               {Qt::Key_Delete},
               {Qt::Key_Return},
               {Qt::Key_V, Qt::ControlModifier},
               {Qt::Key_Z, Qt::ControlModifier}});
  edit.paste();
  QCOMPARE(edit.text(), std::string("ACGT"));
  // Selection and copy still work; cut copies without removing.
  press(edit, {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_X, Qt::ControlModifier}});
  QCOMPARE(edit.text(), std::string("ACGT"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("CGT"));
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("CGT"));
  QCOMPARE(changed.count(), 0);
}

void SequenceEditTest::clipboard() {
  SequenceEdit edit;
  edit.setText("ACGT");
  edit.setSelection(1, 2);
  QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(edit.text(), std::string("AT"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("CG"));
  QGuiApplication::clipboard()->setText(QString::fromUtf8("x\r\ny\rz\xE2\x82\xAC"));
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(edit.text(), std::string("Ax\ny\nz?T"));
  QCOMPARE(edit.lineCount(), qsizetype{3});
  QCOMPARE(edit.cursorPosition(), qsizetype{7});
  edit.undo();
  QCOMPARE(edit.text(), std::string("AT"));
  edit.undo();
  QCOMPARE(edit.text(), std::string("ACGT"));
  QCOMPARE(edit.selectionStart(), qsizetype{1});
  QCOMPARE(edit.selectionLength(), qsizetype{2});
  // The owner's replacement goes through the same path.
  edit.replaceSelection("TT\r\n");
  QCOMPARE(edit.text(), std::string("ATT\nT"));
}

void SequenceEditTest::wrapArithmetic() {
  SequenceEdit edit;
  // Lines of 0, 1, 4, 5, 8 and 9 letters at 4 columns: a full last row keeps the end of
  // its line on that row.
  edit.setText("\nA\nACGT\nACGTA\nACGTACGT\nACGTACGTA");
  for (int columns : {1, 3, 4, 7, 100}) {
    edit.setWrapColumn(columns);
    QCOMPARE(edit.columns(), columns);
    QString why;
    QVERIFY2(layoutMatches(edit, &why), qPrintable(QString("columns %1: ").arg(columns) + why));
  }
  edit.setWrapColumn(4);
  QCOMPARE(edit.rowColumnOf(7), (RowColumn{2, 4}));   // end of "ACGT"
  QCOMPARE(edit.rowColumnOf(12), (RowColumn{4, 0}));  // the fifth letter of "ACGTA"

  // Without a wrap column the viewport width decides, and a new width re-wraps.
  edit.setWrapColumn(0);
  edit.show();  // a hidden widget does not lay out its viewport
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  const int cell = edit.cellSize().width();
  for (int wanted : {5, 12}) {
    const int frame = edit.width() - edit.viewport()->width();
    edit.resize(frame + 2 * SequenceEdit::kMargin + wanted * cell + cell / 2, 200);
    QCOMPARE(edit.columns(), wanted);
    QString why;
    QVERIFY2(layoutMatches(edit, &why), qPrintable(why));
  }
  // A larger font means fewer letters per row.
  const int before = edit.columns();
  QFont font = edit.font();
  font.setPointSize(font.pointSize() * 2);
  edit.setFont(font);
  QVERIFY(edit.cellSize().width() > cell);
  QVERIFY(edit.columns() < before);
}

// Edits of every kind at random places, the line and row indexes checked against a fresh
// literal layout after each; then undo all the way back and redo all the way forward.
void SequenceEditTest::randomEditsKeepLayout() {
  QRandomGenerator rng(20240607);
  SequenceEdit edit;
  const std::string initial = "ACGT\nAC\n\nACGTACGTACG";
  edit.setText(initial);
  std::string model = initial;
  // Blanks among the pieces: rows broken at blanks are kept per line and must follow edits.
  const char pieces[] = "ACGT\n  ";
  const WrapMode modes[] = {WrapMode::AtBlanks, WrapMode::Anywhere, WrapMode::None};
  for (int step = 0; step < 900; ++step) {
    if (step % 100 == 0) {
      edit.setWrapMode(modes[(step / 100) % 3]);
      edit.setWrapColumn(1 + static_cast<int>(rng.bounded(8)));
    }
    const auto n = static_cast<qsizetype>(model.size());
    const qsizetype a = rng.bounded(static_cast<int>(n) + 1);
    const qsizetype b = rng.bounded(static_cast<int>(n) + 1);
    edit.setSelection(a, b - a);
    const qsizetype s = std::min(a, b);
    const qsizetype len = std::abs(b - a);
    switch (rng.bounded(6)) {
      case 4: {
        // Reverse-complemented in place: the pieces' letters map onto each other.
        edit.reverseComplementSelection();
        std::string turned(model.rbegin() + (n - s - len), model.rbegin() + (n - s));
        for (char& c : turned)
          c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : c == 'G' ? 'C' : c;
        model.replace(s, len, turned);
        break;
      }
      case 5:
        edit.rotateTo(b);
        if (b > 0 && b < n)
          std::rotate(model.begin(), model.begin() + b, model.end());
        break;
      case 0: {
        std::string piece;
        for (quint32 k = rng.bounded(6); k > 0; --k)
          piece += pieces[rng.bounded(7)];
        edit.replaceSelection(piece);
        model.replace(s, len, piece);
        break;
      }
      case 1:
        QTest::keyClick(&edit, Qt::Key_Backspace);
        if (len > 0) {
          model.erase(s, len);
        } else if (s > 0) {
          model.erase(s - 1, 1);
        }
        break;
      case 2:
        QTest::keyClick(&edit, Qt::Key_Delete);
        model.erase(s, len > 0 ? len : 1);
        break;
      default:
        QTest::keyClick(&edit, Qt::Key_Return);
        model.replace(s, len, "\n");
        break;
    }
    QCOMPARE(edit.text(), model);
    QCOMPARE(edit.lineCount(), qsizetype(std::count(model.begin(), model.end(), '\n') + 1));
    QString why;
    QVERIFY2(layoutMatches(edit, &why), qPrintable(QString("step %1: ").arg(step) + why));
  }
  const std::string final = model;
  while (edit.isUndoAvailable())
    edit.undo();
  QCOMPARE(edit.text(), initial);
  QString why;
  QVERIFY2(layoutMatches(edit, &why), qPrintable(why));
  while (edit.isRedoAvailable())
    edit.redo();
  QCOMPARE(edit.text(), final);
  QVERIFY2(layoutMatches(edit, &why), qPrintable(why));
}

void SequenceEditTest::mouse() {
  SequenceEdit edit;
  edit.resize(300, 200);
  edit.setWrapColumn(4);
  edit.setText("ACGTAC GT\nGG");  // rows "ACGT" "AC G" "T" "GG"
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  QWidget* view = edit.viewport();
  const QSize cell = edit.cellSize();
  auto at = [&](qsizetype offset) { return edit.pointOf(offset) + QPoint(1, cell.height() / 2); };

  QTest::mouseClick(view, Qt::LeftButton, {}, at(6));
  QCOMPARE(edit.cursorPosition(), qsizetype{6});
  QCOMPARE(edit.selectionLength(), qsizetype{0});
  // Past the end of a short row: the end of that line.
  QTest::mouseClick(view, Qt::LeftButton, {}, at(8) + QPoint(5 * cell.width(), 0));
  QCOMPARE(edit.cursorPosition(), qsizetype{9});
  // Past the end of a full row: the caret stays on that row, so Home goes to its start.
  QTest::mouseClick(view, Qt::LeftButton, {}, at(3) + QPoint(3 * cell.width(), 0));
  QCOMPARE(edit.cursorPosition(), qsizetype{4});
  QTest::keyClick(&edit, Qt::Key_Home);
  QCOMPARE(edit.cursorPosition(), qsizetype{0});
  QTest::mouseClick(view, Qt::LeftButton, {}, at(8) + QPoint(5 * cell.width(), 0));
  // Shift+click extends from the caret.
  QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, at(1));
  QCOMPARE(edit.selectionStart(), qsizetype{1});
  QCOMPARE(edit.selectionLength(), qsizetype{8});

  // Drag from offset 2 to offset 11 (second line).
  QTest::mousePress(view, Qt::LeftButton, {}, at(2));
  QMouseEvent move(QEvent::MouseMove, at(11), view->mapToGlobal(at(11)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::LeftButton, {}, at(11));
  QCOMPARE(edit.selectionStart(), qsizetype{2});
  QCOMPARE(edit.selectionLength(), qsizetype{9});

  // Double-click selects the run of letters under the pointer, across a wrap.
  QTest::mouseDClick(view, Qt::LeftButton, {}, at(3));
  QCOMPARE(edit.selectionStart(), qsizetype{0});
  QCOMPARE(edit.selectionLength(), qsizetype{6});
  QTest::mouseDClick(view, Qt::LeftButton, {}, at(8));
  QCOMPARE(edit.selectedText(), std::string("GT"));
}

void SequenceEditTest::keyHook() {
  SequenceEdit edit;
  std::vector<int> seen;
  edit.setKeyPressHook([&](QKeyEvent* e) {
    seen.push_back(e->key());
    return e->key() == Qt::Key_X;
  });
  QTest::keyClicks(&edit, "AXC");
  QCOMPARE(edit.text(), std::string("AC"));
  QCOMPARE(seen, (std::vector<int>{Qt::Key_A, Qt::Key_X, Qt::Key_C}));
}

void SequenceEditTest::scrolling() {
  SequenceEdit edit;
  edit.resize(300, 150);
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "ACGT\n";
  edit.setText(text);
  const qsizetype visible =
      (edit.viewport()->height() - 2 * SequenceEdit::kMargin) / edit.cellSize().height();
  QVERIFY(visible > 1);
  auto caretShown = [&] {
    const qsizetype row = edit.rowColumnOf(edit.cursorPosition()).row;
    return row >= edit.firstVisibleRow() && row < edit.firstVisibleRow() + visible;
  };
  edit.ensureVisible(150 * 5);
  const qsizetype first = edit.firstVisibleRow();
  QVERIFY(first <= 150 && 150 < first + visible);
  QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(edit.firstVisibleRow(), qsizetype{300} - visible + 1);
  QVERIFY(caretShown());
  QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(edit.firstVisibleRow(), qsizetype{0});
  QTest::keyClick(&edit, Qt::Key_PageDown);
  QCOMPARE(edit.rowColumnOf(edit.cursorPosition()).row, visible);
  QVERIFY(caretShown());
  QTest::keyClick(&edit, Qt::Key_PageUp);
  QCOMPARE(edit.cursorPosition(), qsizetype{0});
  QCOMPARE(edit.firstVisibleRow(), qsizetype{0});
  edit.setSelection(200 * 5 + 2, 3);  // setSelection scrolls to the caret
  QVERIFY(caretShown());
}

void SequenceEditTest::largeText() {
  constexpr std::size_t kSize = 5'000'000;
  const std::string original = randomBases(kSize, 7);
  SequenceEdit edit;
  edit.resize(600, 400);
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  edit.setText(std::string(original));
  const qsizetype columns = edit.columns();
  QCOMPARE(edit.rowCount(), (qsizetype(kSize) + columns - 1) / columns);

  const qsizetype middle = kSize / 2;
  edit.setSelection(middle, 0);
  QTest::keyClick(&edit, 'N');
  QCOMPARE(edit.length(), qsizetype(kSize + 1));
  QCOMPARE(edit.text()[middle], 'N');
  QVERIFY(edit.text().compare(0, middle, original, 0, middle) == 0);
  QVERIFY(edit.text().compare(middle + 1, std::string::npos, original, middle) == 0);
  QCOMPARE(edit.rowCount(), (qsizetype(kSize) + 1 + columns - 1) / columns);
  QCOMPARE(edit.rowColumnOf(middle + 1),
           (RowColumn{(middle + 1) / columns, (middle + 1) % columns}));
  QVERIFY(edit.firstVisibleRow() <= middle / columns);

  // Replacing everything and undoing it gives back the same bytes.
  edit.selectAll();
  QTest::keyClick(&edit, 'A');
  QCOMPARE(edit.text(), std::string("A"));
  QCOMPARE(edit.rowCount(), qsizetype{1});
  edit.undo();
  QCOMPARE(edit.length(), qsizetype(kSize + 1));
  QCOMPARE(edit.selectionLength(), qsizetype(kSize + 1));
  edit.undo();
  QVERIFY(edit.text() == original);
  edit.redo();
  edit.redo();
  QCOMPARE(edit.text(), std::string("A"));
}

void SequenceEditTest::print() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  SequenceEdit edit;
  auto pagesIn = [](const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return -1;
    const QByteArray pdf = f.readAll();
    return static_cast<int>(pdf.count("/Type /Page\n"));
  };
  int fileNo = 0;
  auto printToPdf = [&](int* filePages) {
    const QString path = dir.filePath(QString("p%1.pdf").arg(fileNo++));
    int pages = 0;
    {
      QPdfWriter writer(path);
      pages = edit.print(&writer);
    }
    *filePages = pagesIn(path);
    return pages;
  };

  QPdfWriter probe(dir.filePath("probe.pdf"));
  const QFontMetrics fm(edit.font(), &probe);
  const int rowsPerPage = probe.height() / fm.lineSpacing();
  const int columns = probe.width() / fm.horizontalAdvance(QLatin1Char('W'));
  QVERIFY(rowsPerPage > 2 && columns > 2);

  struct Case {
    const char* name;
    std::string text;
    int pages;
  };
  std::string lines;
  for (int i = 0; i < 2 * rowsPerPage + 1; ++i)
    lines += "ACGT\n";
  lines.pop_back();
  const std::vector<Case> cases = {
      {"empty", "", 1},
      {"short lines", lines, 3},
      {"one line wrapped at the page width",
       std::string(static_cast<std::size_t>(columns) * rowsPerPage, 'A'), 1},
      {"one letter more", std::string(static_cast<std::size_t>(columns) * rowsPerPage + 1, 'A'), 2},
  };
  for (const Case& c : cases) {
    edit.setText(c.text);
    int filePages = 0;
    const int pages = printToPdf(&filePages);
    QVERIFY2(pages == c.pages, c.name);
    QVERIFY2(filePages == c.pages, c.name);
  }
}

// The owner hears of every kind of edit once, with the offsets of the text before it, and
// gets its notes back step by step: merged keystrokes as one step, in reverse on undo.
// Replacing the text is no edit.
void SequenceEditTest::notesFollowEveryEditAndUndo() {
  SequenceEdit edit;
  EditLog log;
  log.watch(edit);
  edit.setText("ACGTACGT");
  edit.setSelection(2, 0);
  QTest::keyClicks(&edit, "gg");  // one step of two keystrokes
  press(edit, {{Qt::Key_Backspace}, {Qt::Key_Delete}});
  edit.setSelection(0, 2);
  edit.cut();
  edit.paste();
  edit.setSelection(1, 3);
  edit.replaceSelection("GATT");
  edit.setSelection(1, 4);
  edit.reverseComplementSelection();
  edit.rotateTo(3);
  QCOMPARE(edit.text(), std::string("TCACGTAAA"));
  QCOMPARE(log.edits, (QStringList{"replace 2 0 1", "replace 3 0 1", "replace 3 1 0",
                                   "replace 3 1 0", "replace 0 2 0", "replace 0 0 2",
                                   "replace 1 3 4", "revcomp 1 4 4", "rotate 3 0 0"}));
  while (edit.isUndoAvailable())
    edit.undo();
  QCOMPARE(edit.text(), std::string("ACGTACGT"));
  // Backspace and Delete are steps of their own; a step's notes come back in their order.
  QCOMPARE(log.undone, (QStringList{"u 3", "u 1", "u 1", "u 0", "u 0", "u 3", "u 3", "u 2,3"}));
  log.undone.clear();
  edit.redo();
  edit.redo();
  QCOMPARE(log.undone, (QStringList{"r 2,3", "r 3"}));
  log.edits.clear();
  edit.setText("ACGT");
  edit.clear();
  QVERIFY(log.edits.isEmpty());
}

void SequenceEditTest::editsInPlace_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("edit");  // "rc START COUNT" or "rotate OFFSET"
  QTest::addColumn<QByteArray>("expected");
  QTest::newRow("IUPAC letters keep their case")
      << QByteArray("xxAcgRYmkBDhvSWNxx") << "rc 2 14" << QByteArray("xxNWSbdHVmkRYcgTxx");
  QTest::newRow("odd middle letter") << QByteArray("AAGTT") << "rc 0 5" << QByteArray("AACTT");
  QTest::newRow("other characters kept") << QByteArray("A-C*u") << "rc 0 5" << QByteArray("u*G-T");
  QTest::newRow("line breaks and blanks move")
      << QByteArray("AC\nG T\nTT") << "rc 1 7" << QByteArray("AA\nA C\nGT");
  QTest::newRow("rotate one line") << QByteArray("ACGTTT") << "rotate 4" << QByteArray("TTACGT");
  QTest::newRow("rotate lines") << QByteArray("AC\nG T\nTT") << "rotate 5"
                                << QByteArray("T\nTTAC\nG ");
  QTest::newRow("rotate at the start: nothing")
      << QByteArray("ACGT") << "rotate 0" << QByteArray("ACGT");
  QTest::newRow("rotate at the end: nothing")
      << QByteArray("ACGT") << "rotate 4" << QByteArray("ACGT");
}

// The edits that keep no letters: the text, its layout and the selection after the edit,
// after undo (as before it) and after redo (as after it), wrapped at blanks and not wrapped.
void SequenceEditTest::editsInPlace() {
  QFETCH(QByteArray, text);
  QFETCH(QString, edit);
  QFETCH(QByteArray, expected);
  const QStringList words = edit.split(' ');
  const bool rotate = words[0] == "rotate";
  const bool changed = expected != text;
  for (const WrapMode mode : {WrapMode::AtBlanks, WrapMode::None}) {
    SequenceEdit box;
    box.setWrapMode(mode);
    box.setWrapColumn(2);
    box.setText(text.toStdString());
    box.setSelection(3, -2);  // the caret before the anchor
    if (rotate) {
      box.rotateTo(words[1].toLongLong());
    } else {
      box.reverseComplement(words[1].toLongLong(), words[2].toLongLong());
    }
    QCOMPARE(box.text(), expected.toStdString());
    QCOMPARE(box.isUndoAvailable(), changed);
    QString why;
    QVERIFY2(layoutMatches(box, &why), qPrintable(why));
    const std::pair<qsizetype, qsizetype> after{box.selectionStart(), box.selectionLength()};
    if (!rotate) {
      QCOMPARE(after,
               std::make_pair(qsizetype(words[1].toLongLong()), qsizetype(words[2].toLongLong())));
    } else if (changed) {
      QCOMPARE(after, std::make_pair(qsizetype{0}, qsizetype{0}));
    }
    if (!changed)
      continue;
    box.undo();
    QCOMPARE(box.text(), text.toStdString());
    QVERIFY2(layoutMatches(box, &why), qPrintable(why));
    QCOMPARE(box.cursorPosition(), qsizetype{1});
    QCOMPARE(box.selectionLength(), qsizetype{2});
    box.redo();
    QCOMPARE(box.text(), expected.toStdString());
    QVERIFY2(layoutMatches(box, &why), qPrintable(why));
    QCOMPARE(std::make_pair(box.selectionStart(), box.selectionLength()), after);
  }
}

// Undo reaches back 1,000 steps, notes and all; older steps go with their notes.
void SequenceEditTest::undoKeepsAThousandSteps() {
  SequenceEdit edit;
  EditLog log;
  log.watch(edit);
  edit.setText("A");
  constexpr int kSteps = 1005;
  for (int i = 0; i < kSteps; ++i) {
    edit.setSelection(edit.length(), 0);
    edit.replaceSelection("C");  // not merged: each is a step of its own
  }
  int undone = 0;
  while (edit.isUndoAvailable()) {
    edit.undo();
    ++undone;
  }
  QCOMPARE(undone, 1000);
  QCOMPARE(edit.text(), "A" + std::string(kSteps - 1000, 'C'));
  QCOMPARE(log.undone.size(), 1000);
  QCOMPARE(log.undone.back(), QString("u %1").arg(kSteps - 1000 + 1));
}

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SequenceEditTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "sequence_edit_test.moc"

// A report row breaks only at blanks: no width splits a number, and a run longer than the
// row (a sequence) still breaks where it must.
void SequenceEditTest::wrapAtBlanksKeepsNumbers() {
  const std::string report =
      "MroI         4002, 8851, 23456, 45678\n"
      "AanI  1891, 2207, 40007, 1234567, 22, 3\n"
      "   leading blanks and  two  blanks\n" +
      randomBases(50, 3) + "\n";
  SequenceEdit edit;
  edit.setText(report);
  QCOMPARE(edit.wrapMode(), WrapMode::AtBlanks);  // the default of every page box
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (int columns = 7; columns <= 45; ++columns) {
    edit.setWrapColumn(columns);
    QString why;
    QVERIFY2(layoutMatches(edit, &why), qPrintable(QString("columns %1: ").arg(columns) + why));
    for (qsizetype row = 0; row < edit.rowCount(); ++row) {
      const qsizetype start = edit.offsetAt(row, 0);
      if (start == 0 || report[start - 1] == '\n')
        continue;
      QVERIFY2(!(digit(report[start - 1]) && digit(report[start])),
               qPrintable(QString("columns %1: a number split at %2").arg(columns).arg(start)));
    }
  }
  // The 50-letter run at 8 columns: 7 rows, 8 letters each but the last.
  edit.setWrapColumn(8);
  const qsizetype runStart = static_cast<qsizetype>(report.size()) - 51;
  const RowColumn first = edit.rowColumnOf(runStart);
  QCOMPARE(first.column, qsizetype{0});
  QCOMPARE(edit.rowColumnOf(runStart + 49), (RowColumn{first.row + 6, 1}));
}

// Without wrapping, the rows of an alignment keep their letters under each other at any
// width, scrolled or not, and the long line scrolls sideways.
void SequenceEditTest::noWrapKeepsColumnsUnderEachOther() {
  const std::string query = randomBases(300, 5);
  const std::string match(300, '|');
  const std::string row1 = "Query  1    " + query + "  300";
  const std::string row2 = "            " + match;
  const std::string row3 = "Sbjct  1    " + query + "  300";
  SequenceEdit edit;
  edit.setWrapMode(WrapMode::None);
  edit.setText(row1 + "\n" + row2 + "\n" + row3 + "\n");
  edit.resize(200, 150);
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  QCOMPARE(edit.rowCount(), qsizetype{4});
  QScrollBar* hbar = edit.horizontalScrollBar();
  QVERIFY(hbar->maximum() > 0);
  const qsizetype starts[] = {0, static_cast<qsizetype>(row1.size() + 1),
                              static_cast<qsizetype>(row1.size() + row2.size() + 2)};
  for (const int scroll : {0, hbar->maximum() / 2, hbar->maximum()}) {
    hbar->setValue(scroll);
    for (const qsizetype column : {0, 12, 13, 150, 311}) {
      const QPoint p0 = edit.pointOf(starts[0] + column);
      for (int r = 1; r < 3; ++r) {
        const QPoint p = edit.pointOf(starts[r] + column);
        QCOMPARE(p.x(), p0.x());
        QCOMPARE(p.y(), p0.y() + r * edit.cellSize().height());
      }
    }
  }
  // End of the text is reachable: Ctrl+End scrolls the last line's end into view.
  edit.setFocus();
  hbar->setValue(0);
  edit.setSelection(starts[0] + static_cast<qsizetype>(row1.size()), 0);
  QVERIFY(hbar->value() > 0);
  const int x = edit.pointOf(edit.cursorPosition()).x();
  QVERIFY(x >= 0 && x <= edit.viewport()->width());
}

// A report over the collector's limit goes to a file and the box shows it from there; the
// text is the same as in memory (CR LF made '\n', even split between pieces), copying works,
// and an edit takes a copy. Without a file the collector says "stop" instead.
void SequenceEditTest::reportFromFile() {
  using strandly::widgets::ReportCollector;
  const std::vector<std::string> pieces = {"Query  1  ACGT\r", "\nSbjct  1  AC-T\r\n",
                                           std::string(100, 'A'), "\r\nend"};
  std::string expected;
  for (const std::string& p : pieces)
    expected += p;
  expected = std::string(QByteArray::fromStdString(expected).replace("\r\n", "\n").toStdString());

  for (const std::size_t limit : {std::size_t{1000}, std::size_t{40}}) {
    ReportCollector collector(limit);
    for (const std::string& p : pieces)
      QVERIFY(collector.write(p));
    QCOMPARE(collector.inFile(), limit < expected.size());
    SequenceEdit edit;
    QVERIFY(collector.showIn(edit));
    QCOMPARE(edit.isFileBacked(), limit < expected.size());
    QCOMPARE(std::string(edit.view()), expected);
    QCOMPARE(edit.lineCount(), qsizetype{4});
    edit.selectAll();
    edit.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(expected));
    edit.setSelection(0, 5);
    edit.replaceSelection("Q");
    QVERIFY(!edit.isFileBacked());
    QCOMPARE(edit.text(), "Q" + expected.substr(5));
  }

  ReportCollector capped(40, ReportCollector::Overflow::Stop);
  QVERIFY(capped.write(pieces[0]));
  QVERIFY(capped.write(pieces[1]));
  QVERIFY(!capped.write(pieces[2]));
  QVERIFY(!capped.write(pieces[3]));  // and every piece after the stop
  QVERIFY(capped.stopped());
  QVERIFY(!capped.error().isEmpty());
}
