// The shared window parts (SequenceInput, the tool-window base) and the tool windows built
// on a stand-in context: button states, the Tm dialog's focus and formula, Find Prev., the
// read-out without a sound device, the primer search window's first size, the export
// name's extension, and an accessible name on every control of every tool window.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "fake_tool_context.h"
#include "frames/ui/six_frames_window.h"
#include "primer/ui/primer_check_window.h"
#include "primer/ui/primer_window.h"
#include "primer/ui/tm_dialog.h"
#include "readout/ui/read_window.h"
#include "readout/ui/sound_output.h"
#include "restriction/ui/plasmid_map_window.h"
#include "search/ui/search_window.h"
#include "search/ui/selector_window.h"
#include "similarity/ui/blastn_window.h"
#include "unnamed_controls.h"
#include "widgets/message_box.h"
#include "widgets/sequence_input.h"
#include "widgets/tool_window.h"
#include "widgets/window_helpers.h"

using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;
using strandly::widgets::SequenceInput;

namespace {

template <typename T>
T* child(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr)
    qFatal("no control named %s", name);
  return found;
}

}  // namespace

class ToolWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { MessageBox::setNonInteractive(true); }
  void cleanup() {
    MessageBox::clearPresetAnswers();
    MessageBox::takeShownTexts();
  }

  // Extraction is offered while the text is as typed, the complement once it holds
  // extracted letters; Reset (or emptying the box) offers neither.
  void sequenceInputKeepsButtonStates() {
    SequenceInput input({"box", "up", "low", "comp", "reset"},
                        "Text:", SequenceInput::ResetPlace::First);
    QSignalSpy extracted(&input, &SequenceInput::extracted);
    struct Step {
      const char* what;
      std::function<void()> act;
      const char* text;
      bool upper, lower, complement, cleaned;
    };
    const Step steps[] = {
        {"start", [] {}, "", false, false, false, false},
        {"typed", [&] { QTest::keyClicks(input.box(), "aa cg-1"); }, "aa cg-1", true, true, false,
         false},
        {"upper", [&] { input.upperButton()->click(); }, "AACG", false, false, true, true},
        {"complement", [&] { input.complementButton()->click(); }, "CGTT", true, true, false, true},
        {"lower", [&] { input.lowerButton()->click(); }, "cgtt", false, false, true, true},
        {"edited", [&] { QTest::keyClick(input.box(), Qt::Key_A); }, "cgtta", true, true, false,
         false},
        {"cleared", [&] { input.clear(); }, "", false, false, false, false},
        {"no letters", [&] { QTest::keyClicks(input.box(), "12 "); }, "12 ", true, true, false,
         false},
        {"nothing extracted", [&] { input.upperButton()->click(); }, "", false, false, false, true},
    };
    for (const Step& step : steps) {
      step.act();
      QCOMPARE(QString::fromStdString(input.box()->text()), QString::fromLatin1(step.text));
      const bool states[] = {input.upperButton()->isEnabled(), input.lowerButton()->isEnabled(),
                             input.complementButton()->isEnabled(), input.cleaned()};
      const bool expected[] = {step.upper, step.lower, step.complement, step.cleaned};
      for (int k = 0; k < 4; ++k)
        QVERIFY2(states[k] == expected[k], step.what);
    }
    QCOMPARE(extracted.count(), 3);
    QCOMPARE(extracted.last().at(1).toBool(), true);  // the last left no letters
  }

  // Find Prev. has nothing to look for without a search text, as Find Next has not, even
  // after the selection moved in the page.
  void findPrevFollowsTheSearchText() {
    FakeToolContext context;
    context.setDna("GAATTCAAGAATTC");
    strandly::search::TFm_Search search(context);
    search.showOrRaise();
    auto* next = child<QPushButton>(search, "Btn_FindNext");
    auto* prev = child<QPushButton>(search, "Btn_FindPrev");
    search.selectionMovedFromTop();
    QVERIFY(!next->isEnabled());
    QVERIFY(!prev->isEnabled());
    QTest::keyClicks(child<SequenceEdit>(search, "re_search"), "GAATTC");
    QVERIFY(next->isEnabled());
    search.selectionMovedFromTop();
    QVERIFY(prev->isEnabled());
    child<QToolButton>(search, "SBReset")->click();
    QVERIFY(!next->isEnabled());
    QVERIFY(!prev->isEnabled());
  }

  void tmDialogShowsItsFormulaWhole() {
    strandly::primer::TFmTm dialog;
    dialog.setNearestNeighbour(false);
    dialog.show();
    auto* formula = child<QLabel>(dialog, "LabelFormula");
    QVERIFY(formula->text().contains("0.62 x F"));
    QVERIFY2(formula->width() >= formula->sizeHint().width(),
             qPrintable(
                 QStringLiteral("%1 < %2").arg(formula->width()).arg(formula->sizeHint().width())));
    dialog.hide();
  }

  // OK, Cancel and Esc each hand the focus back to the primer window the dialog was
  // opened from, not to the main window that owns the dialog.
  void tmDialogReturnsToItsOpener_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("OK") << 0;
    QTest::newRow("Cancel") << 1;
    QTest::newRow("Esc") << 2;
  }
  void tmDialogReturnsToItsOpener() {
    QFETCH(int, how);
    FakeToolContext context;
    QWidget main;
    main.setWindowTitle("main");
    main.resize(300, 200);
    main.show();
    strandly::primer::TFmTm dialog(&main);
    strandly::primer::TFmPrimerCheck check(context, dialog);
    check.showOrRaise();
    check.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &check);
    QTimer::singleShot(50, &dialog, [&dialog, how] {
      if (how == 0)
        child<QPushButton>(dialog, "Button3")->click();
      else if (how == 1)
        child<QPushButton>(dialog, "Button2")->click();
      else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    child<QPushButton>(check, "Button1")->click();
    QVERIFY(!dialog.isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &check);
  }

  void readOutSaysOnceThatNoSoundDeviceWasFound() {
    for (const bool device : {false, true}) {
      FakeToolContext context;
      strandly::readout::RecordingSoundOutput sound;
      sound.setHasDevice(device);
      strandly::readout::TFmRead read(context, sound);
      MessageBox::takeShownTexts();
      for (int k = 0; k < 2; ++k) {
        context.readOutCommand()->trigger();
        read.close();
      }
      const QStringList shown = MessageBox::takeShownTexts();
      QCOMPARE(shown.size(), device ? 0 : 1);
      if (!device)
        QVERIFY(shown.front().contains("No sound device"));
    }
  }

  void primerSearchOpensWithRoomForResults() {
    FakeToolContext context;
    strandly::primer::TFmTm dialog;
    strandly::primer::TFmPrimer window(context, dialog);
    window.showFromMenu();
    auto* pane = child<SequenceEdit>(window, "REPrimer");
    const int lines = pane->viewport()->height() / QFontMetrics(pane->font()).lineSpacing();
    QVERIFY2(lines >= 10, qPrintable(QString::number(lines)));
    window.close();
  }

  void exportNameTakesTheFilterExtension() {
    struct Case {
      const char* typed;
      const char* filter;
      const char* saved;
    };
    const Case cases[] = {
        {"/tmp/map", "PNG picture (*.png)", "/tmp/map.png"},
        {"/tmp/map", "SVG picture (*.svg)", "/tmp/map.svg"},
        {"/tmp/map.svg", "PNG picture (*.png)", "/tmp/map.svg"},
        {"/tmp/a.b/map", "PNG picture (*.png)", "/tmp/a.b/map.png"},
        {"", "PNG picture (*.png)", ""},
        {"/tmp/map", "", "/tmp/map"},
    };
    for (const Case& c : cases) {
      QCOMPARE(strandly::widgets::WithFilterExtension(c.typed, c.filter), QString(c.saved));
    }
  }

  // Esc closes every tool window, from whichever of its controls has the focus.
  void escClosesEveryToolWindow_data() {
    QTest::addColumn<int>("which");
    const char* const names[] = {"search",     "selector", "primer search", "primer check",
                                 "similarity", "read-out", "six frames",    "plasmid map"};
    for (int k = 0; k < 8; ++k)
      QTest::newRow(names[k]) << k;
  }
  void escClosesEveryToolWindow() {
    QFETCH(int, which);
    FakeToolContext context;
    context.setDna("ATGAAACCCGGGTTTTAAGAATTC");
    strandly::readout::RecordingSoundOutput sound;
    sound.setHasDevice(true);
    strandly::primer::TFmTm tm;
    const std::function<strandly::widgets::ToolWindow*()> make[] = {
        [&] { return new strandly::search::TFm_Search(context); },
        [&] { return new strandly::search::TFm_Selector(context); },
        [&] { return new strandly::primer::TFmPrimer(context, tm); },
        [&] { return new strandly::primer::TFmPrimerCheck(context, tm); },
        [&] { return new strandly::similarity::TFmBlastn(context); },
        [&] { return new strandly::readout::TFmRead(context, sound); },
        [&] { return new strandly::frames::TFmSixFrames(context); },
        [&] { return new strandly::restriction::PlasmidMapWindow(context); },
    };
    const std::unique_ptr<strandly::widgets::ToolWindow> window(make[which]());
    window->showOrRaise();
    QList<QWidget*> controls;
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if ((control->focusPolicy() & Qt::TabFocus) != 0 && control->isVisibleTo(window.get()) &&
          control->isEnabled())
        controls << control;
    }
    QVERIFY(!controls.isEmpty());
    for (QWidget* control : controls) {
      window->showOrRaise();
      window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window.get()));
      control->setFocus();
      QTest::keyClick(control, Qt::Key_Escape);
      QVERIFY2(!window->isVisible(),
               qPrintable(control->objectName() + " " + control->metaObject()->className()));
    }
  }

  // Every control a keyboard reaches has a name a screen reader can say, the numbers of one
  // window are named apart, every window is a window to a reader and its sequence and result
  // boxes are text it can read.
  void everyControlIsNamed() {
    FakeToolContext context;
    strandly::readout::RecordingSoundOutput sound;
    strandly::primer::TFmTm tm;
    strandly::search::TFm_Search search(context);
    strandly::search::TFm_Selector selector(context);
    strandly::primer::TFmPrimer primer(context, tm);
    strandly::primer::TFmPrimerCheck check(context, tm);
    strandly::similarity::TFmBlastn similarity(context);
    strandly::readout::TFmRead read(context, sound);
    strandly::frames::TFmSixFrames frames(context);
    strandly::restriction::PlasmidMapWindow plasmid(context);
    QWidget* windows[] = {&tm,         &search, &selector, &primer, &check,
                          &similarity, &read,   &frames,   &plasmid};
    QStringList unnamed;
    for (QWidget* window : windows) {
      for (const QString& control : UnnamedControls(*window))
        unnamed << window->objectName() + ": " + control;
      const QAccessible::Role role = QAccessible::queryAccessibleInterface(window)->role();
      QVERIFY2(role == QAccessible::Window || role == QAccessible::Dialog,
               qPrintable(window->objectName()));
      QStringList numberNames;
      for (QAbstractSpinBox* number : window->findChildren<QAbstractSpinBox*>()) {
        const QString name = QAccessible::queryAccessibleInterface(number)->text(QAccessible::Name);
        QVERIFY2(!numberNames.contains(name), qPrintable(window->objectName() + ": " + name));
        numberNames << name;
      }
      for (SequenceEdit* box : window->findChildren<SequenceEdit*>()) {
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(text->role(), QAccessible::EditableText);
        QVERIFY(text->textInterface() != nullptr);
      }
    }
    for (const QString& control : unnamed)
      qWarning("unnamed: %s", qPrintable(control));
    QVERIFY2(unnamed.isEmpty(), "some controls have no accessible name (listed above)");
  }
};

QTEST_MAIN(ToolWindowsTest)
#include "tool_windows_window_test.moc"
