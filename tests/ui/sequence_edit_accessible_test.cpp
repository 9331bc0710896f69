// The sequence box as a screen reader sees it: its text interface queried directly (ranges,
// units around an offset, caret, selection, geometry), editable against read-only, the
// events it sends while a reader listens, and a large text served in pieces.

#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "widgets/accessible_interfaces.h"
#include "widgets/mapped_text.h"
#include "widgets/sequence_edit.h"

using strandly::widgets::kMaxAccessibleRange;
using strandly::widgets::kMaxAccessibleSegment;
using strandly::widgets::SequenceEdit;

namespace {

QAccessibleInterface* accessibleOf(SequenceEdit& edit) {
  return QAccessible::queryAccessibleInterface(&edit);
}

QAccessibleTextInterface* textOf(SequenceEdit& edit) {
  QAccessibleInterface* iface = accessibleOf(edit);
  return iface != nullptr ? iface->textInterface() : nullptr;
}

// What a reader was told, in order: "caret 4", "select 1 3", "insert 2 AC", ...
QStringList g_events;

void recordEvent(QAccessibleEvent* event) {
  switch (event->type()) {
    case QAccessible::TextCaretMoved:
      g_events << QStringLiteral("caret %1")
                      .arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
      break;
    case QAccessible::TextSelectionChanged: {
      auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
      g_events << QStringLiteral("select %1 %2").arg(e->selectionStart()).arg(e->selectionEnd());
      break;
    }
    case QAccessible::TextInserted: {
      auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
      g_events << QStringLiteral("insert %1 %2").arg(e->changePosition()).arg(e->textInserted());
      break;
    }
    case QAccessible::TextRemoved: {
      auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
      g_events << QStringLiteral("remove %1 %2").arg(e->changePosition()).arg(e->textRemoved());
      break;
    }
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      g_events << QStringLiteral("update %1 %2>%3")
                      .arg(e->changePosition())
                      .arg(e->textRemoved(), e->textInserted());
      break;
    }
    case QAccessible::StateChanged:
      if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().readOnly)
        g_events << QStringLiteral("read-only");
      break;
    default:
      break;
  }
}

// A box laid out at a fixed width so that rows are known.
struct Box {
  explicit Box(const char* text, int wrapColumn = 10,
               SequenceEdit::WrapMode mode = SequenceEdit::WrapMode::AtBlanks) {
    edit.setWrapMode(mode);
    edit.setWrapColumn(wrapColumn);
    edit.resize(400, 200);
    edit.setText(text);
  }
  SequenceEdit edit;
};

}  // namespace

Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

class SequenceEditAccessibleTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(false);
    g_events.clear();
  }

  void roleAndInterfaces_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
  }
  void roleAndInterfaces() {
    QFETCH(bool, readOnly);
    SequenceEdit edit;
    edit.setReadOnly(readOnly);
    edit.setText("ACGT");
    QAccessibleInterface* iface = accessibleOf(edit);
    QVERIFY(iface != nullptr);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QVERIFY(iface->textInterface() != nullptr);
    QCOMPARE(iface->state().readOnly, readOnly);
    QCOMPARE(iface->state().editable, !readOnly);
    QVERIFY(iface->state().multiLine);
    QCOMPARE(iface->editableTextInterface() != nullptr, !readOnly);
    // The interface follows the box when it changes its mind.
    edit.setReadOnly(!readOnly);
    QCOMPARE(iface->editableTextInterface() != nullptr, readOnly);
    QCOMPARE(iface->state().readOnly, !readOnly);
  }

  void ranges() {
    Box box("ACGT\nGG");
    QAccessibleTextInterface* text = textOf(box.edit);
    QCOMPARE(text->characterCount(), 7);
    QCOMPARE(text->text(0, 7), QStringLiteral("ACGT\nGG"));
    QCOMPARE(text->text(2, 6), QStringLiteral("GT\nG"));
    QCOMPARE(text->text(5, 100), QStringLiteral("GG"));  // clamped
    QCOMPARE(text->text(-3, 2), QStringLiteral("AC"));
    QCOMPARE(text->text(4, 4), QString());
  }

  // The unit of text around an offset, before it and after it. Rows are 10 letters wide.
  void unitsAroundOffset_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("at");  // "start end text"
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    const QString seq = QStringLiteral("ACGTACGTACGTAC\nGG");  // rows ACGTACGTAC | GTAC | GG
    QTest::newRow("char") << seq << QAccessible::CharBoundary << 3 << "3 4 T"
                          << "2 3 G"
                          << "4 5 A";
    QTest::newRow("char at end") << seq << QAccessible::CharBoundary << 17 << "17 17 "
                                 << "16 17 G"
                                 << "17 17 ";
    QTest::newRow("char at caret (-2)") << seq << QAccessible::CharBoundary << -2 << "0 1 A"
                                        << "0 0 "
                                        << "1 2 C";
    QTest::newRow("line: a wrapped row")
        << seq << QAccessible::LineBoundary << 3 << "0 10 ACGTACGTAC"
        << "0 0 "
        << "10 15 GTAC\n";
    QTest::newRow("line: the row ending its line holds the break")
        << seq << QAccessible::LineBoundary << 14 << "10 15 GTAC\n"
        << "0 10 ACGTACGTAC"
        << "15 17 GG";
    QTest::newRow("line at the end (-1)") << seq << QAccessible::LineBoundary << -1 << "15 17 GG"
                                          << "10 15 GTAC\n"
                                          << "17 17 ";
    QTest::newRow("paragraph: a line of the text")
        << seq << QAccessible::ParagraphBoundary << 12 << "0 15 ACGTACGTACGTAC\n"
        << "0 0 "
        << "15 17 GG";
    const QString numbered = QStringLiteral("1 ACGT GG\n11 TT");
    QTest::newRow("word: letters") << numbered << QAccessible::WordBoundary << 4 << "2 6 ACGT"
                                   << "1 2  "
                                   << "6 7  ";
    QTest::newRow("word: number") << numbered << QAccessible::WordBoundary << 0 << "0 1 1"
                                  << "0 0 "
                                  << "1 2  ";
    QTest::newRow("word: the line break stands alone")
        << numbered << QAccessible::WordBoundary << 9 << "9 10 \n"
        << "7 9 GG"
        << "10 12 11";
    QTest::newRow("word: a run of letters ends with its row")
        << seq << QAccessible::WordBoundary << 5 << "0 10 ACGTACGTAC"
        << "0 0 "
        << "10 14 GTAC";
    QTest::newRow("nothing: the whole text")
        << numbered << QAccessible::NoBoundary << 5 << "0 15 1 ACGT GG\n11 TT"
        << "0 0 "
        << "15 15 ";
  }
  void unitsAroundOffset() {
    QFETCH(QString, text);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(int, offset);
    Box box(text.toLatin1().constData());
    QAccessibleTextInterface* iface = textOf(box.edit);
    const auto show = [](const QString& s, int start, int end) {
      return QStringLiteral("%1 %2 %3").arg(start).arg(end).arg(s);
    };
    int start = 0;
    int end = 0;
    QString s = iface->textAtOffset(offset, boundary, &start, &end);
    QTEST(show(s, start, end), "at");
    s = iface->textBeforeOffset(offset, boundary, &start, &end);
    QTEST(show(s, start, end), "before");
    s = iface->textAfterOffset(offset, boundary, &start, &end);
    QTEST(show(s, start, end), "after");
  }

  void offsetsOutsideTheTextFail() {
    Box box("ACGT");
    QAccessibleTextInterface* text = textOf(box.edit);
    for (int offset : {5, -3}) {
      int start = 0;
      int end = 0;
      QCOMPARE(text->textAtOffset(offset, QAccessible::CharBoundary, &start, &end), QString());
      QCOMPARE(start, -1);
      QCOMPARE(end, -1);
    }
    QCOMPARE(text->characterRect(9), QRect());
  }

  // The caret and the selection as the box has them, and set through the interface.
  void caretAndSelection() {
    Box box("ACGTACGT\nGGCC");
    SequenceEdit& edit = box.edit;
    QAccessibleTextInterface* text = textOf(edit);
    QCOMPARE(text->cursorPosition(), 0);
    QCOMPARE(text->selectionCount(), 0);

    edit.setCursorPosition(5);
    QCOMPARE(text->cursorPosition(), 5);
    QTest::keyClick(&edit, Qt::Key_Right);
    QCOMPARE(text->cursorPosition(), 6);
    QTest::keyClick(&edit, Qt::Key_Down);
    QCOMPARE(text->cursorPosition(), 13);
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(text->cursorPosition(), 9);
    QCOMPARE(text->selectionCount(), 1);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(start, 9);
    QCOMPARE(end, 13);
    text->selection(1, &start, &end);
    QCOMPARE(start, -1);

    text->setSelection(0, 2, 4);
    QCOMPARE(edit.selectedText(), "GT");
    QCOMPARE(text->cursorPosition(), 4);
    text->addSelection(6, 1);  // backwards: the caret at its start
    QCOMPARE(edit.selectedText(), "CGTAC");
    QCOMPARE(text->cursorPosition(), 1);
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(edit.cursorPosition(), 1);
    text->setCursorPosition(11);
    QCOMPARE(edit.cursorPosition(), 11);
    text->setCursorPosition(99);
    QCOMPARE(edit.cursorPosition(), 13);
  }

  void editing_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("expected");
    QTest::newRow("editable") << false << "AxyGTC";
    QTest::newRow("read-only") << true << "ACGTAC";
  }
  void editing() {
    QFETCH(bool, readOnly);
    SequenceEdit edit;
    edit.setText("ACGTAC");
    QAccessibleInterface* iface = accessibleOf(edit);
    edit.setReadOnly(readOnly);
    if (readOnly) {
      QVERIFY(iface->editableTextInterface() == nullptr);
      // An interface taken while the box was editable changes nothing once it is not.
      edit.setReadOnly(false);
      QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
      edit.setReadOnly(true);
      editable->insertText(1, QStringLiteral("xy"));
      editable->deleteText(4, 5);
    } else {
      QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
      editable->insertText(1, QStringLiteral("xy"));  // AxyCGTAC
      editable->replaceText(3, 4, QString());         // AxyGTAC
      editable->deleteText(6, 5);                     // AxyGTC
      QCOMPARE(iface->textInterface()->cursorPosition(), 5);
      edit.undo();
      QCOMPARE(QString::fromStdString(edit.text()), QStringLiteral("AxyGTAC"));
      edit.redo();
    }
    QTEST(QString::fromStdString(edit.text()), "expected");
  }

  void characterGeometry() {
    Box box("ACGTACGTACGTAC\nGG");
    box.edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box.edit));
    QAccessibleTextInterface* text = textOf(box.edit);
    const QSize cell = box.edit.cellSize();
    const QRect first = text->characterRect(0);
    QCOMPARE(first.size(), cell);
    QCOMPARE(first.topLeft(), box.edit.viewport()->mapToGlobal(
                                  QPoint(SequenceEdit::kMargin, SequenceEdit::kMargin)));
    // The second row starts under the first letter.
    QCOMPARE(text->characterRect(10).topLeft(), first.topLeft() + QPoint(0, cell.height()));
    for (int offset : {0, 3, 12, 16})
      QCOMPARE(text->offsetAtPoint(text->characterRect(offset).center()), offset);
    QCOMPARE(text->offsetAtPoint(box.edit.mapToGlobal(QPoint(-5, -5))), -1);
  }

  // A reader hears of caret moves, selections and edits, in that order of doing.
  void eventsWhileAReaderListens() {
    SequenceEdit edit;
    edit.setText("ACGT");
    QAccessible::installUpdateHandler(recordEvent);
    // Events flow only while the platform's accessibility is on: on X11 with the AT-SPI bus
    // running (accessibility_tree.py --session sets that up); the offscreen platform has none.
    const int wait = QGuiApplication::platformName() == QLatin1String("xcb") ? 5000 : 0;
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, wait))
      QSKIP("no platform accessibility here (run under accessibility_tree.py --session)");

    edit.setCursorPosition(2);
    QCOMPARE(g_events, QStringList{"caret 2"});
    g_events.clear();
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(g_events, (QStringList{"select 2 3", "caret 3"}));
    g_events.clear();
    QTest::keyClick(&edit, 'T');  // replaces the selected G
    QCOMPARE(g_events, (QStringList{"update 2 G>T", "select 3 3"}));
    g_events.clear();
    QTest::keyClick(&edit, 'A');
    QCOMPARE(g_events, (QStringList{"insert 3 A", "caret 4"}));
    g_events.clear();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(g_events, (QStringList{"remove 3 A", "caret 3"}));
    g_events.clear();
    edit.setText("GG");
    QCOMPARE(g_events, (QStringList{"update 0 ACTT>GG", "caret 0"}));
    g_events.clear();
    edit.setReadOnly(true);
    QCOMPARE(g_events, QStringList{"read-only"});
  }

  // A sequence of millions of letters on one line is served in pieces, never whole.
  void largeTextInPieces() {
    constexpr int kLength = 5'000'000;
    std::string letters(kLength, 'A');
    letters[kLength - 1] = 'C';
    for (const SequenceEdit::WrapMode mode :
         {SequenceEdit::WrapMode::None, SequenceEdit::WrapMode::AtBlanks}) {
      SequenceEdit edit;
      edit.setWrapMode(mode);
      edit.setWrapColumn(mode == SequenceEdit::WrapMode::None ? 0 : 60);
      edit.setText(std::string(letters));
      QAccessibleTextInterface* text = textOf(edit);
      QCOMPARE(text->characterCount(), kLength);
      QCOMPARE(text->text(0, kLength).size(), kMaxAccessibleRange);
      QCOMPARE(text->text(kLength - 2, kLength), QStringLiteral("AC"));
      int start = 0;
      int end = 0;
      for (const QAccessible::TextBoundaryType boundary :
           {QAccessible::WordBoundary, QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
        const QString unit = text->textAtOffset(kLength - 1, boundary, &start, &end);
        QVERIFY(unit.size() <= kMaxAccessibleSegment);
        QVERIFY(start <= kLength - 1 && kLength - 1 < end);
        QCOMPARE(end, kLength);
        QVERIFY(unit.endsWith(QLatin1Char('C')));
      }
      // A row of the wrapping box is a row; the box that does not wrap gives its line in
      // pieces, one after the other.
      const QString line = text->textAtOffset(100, QAccessible::LineBoundary, &start, &end);
      if (mode == SequenceEdit::WrapMode::AtBlanks) {
        QCOMPARE(start, 60);
        QCOMPARE(end, 120);
      } else {
        QCOMPARE(start, 0);
        QCOMPARE(end, kMaxAccessibleSegment);
        text->textAfterOffset(100, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(start, kMaxAccessibleSegment);
        QCOMPARE(end, 2 * kMaxAccessibleSegment);
      }
      QCOMPARE(line.size(), end - start);
    }
  }
};

QTEST_MAIN(SequenceEditAccessibleTest)
#include "sequence_edit_accessible_test.moc"
