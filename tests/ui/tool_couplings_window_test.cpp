// The main window with the program's tool set, offscreen: what the main window tells the
// tool windows when its document, page or selection changes, the tool commands in its
// menus, and an accessible name on every control of the main window. The tool windows
// themselves are tested on a stand-in context in their own tests.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "tests/ui/unnamed_controls.h"
#include "tests/ui/window_fixture.h"

#include "app/tool_set.h"
#include "frames/ui/six_frames_window.h"
#include "mainwindow/ui/main_window.h"
#include "primer/ui/primer_window.h"
#include "readout/ui/read_window.h"
#include "readout/ui/sound_output.h"
#include "restriction/ui/map_view.h"
#include "restriction/ui/plasmid_map_window.h"
#include "restriction/ui/plasmid_tools.h"
#include "search/ui/search_window.h"
#include "search/ui/selector_window.h"
#include "similarity/ui/blastn_window.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using strandly::mainwindow::TFmStrandly;
using strandly::widgets::SequenceEdit;

class ToolCouplingsTest : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  strandly::readout::RecordingSoundOutput m_sounds;

  SequenceEdit* dna() { return m_main->pageBox(TFmStrandly::DNA); }
  void loadExtracted(const char* text) {
    dna()->setText(text);
    m_main->SBBASEClick();
  }

 private slots:
  void init() {
    m_sound = &m_sounds;
    startWindows();
    m_sounds.clear();
  }
  void cleanup() { stopWindows(); }

  void sixFramesCommandSitsInTheToolsMenuAndToolBar() {
    QAction* command = m_main->command("SixFrames1");
    auto* tools = m_main->findChild<QMenu*>("ToolsMenu");
    QVERIFY(tools);
    QVERIFY(tools->actions().contains(command));
    QVERIFY(m_main->findChild<QWidget*>("SixFrames1Button"));
    command->trigger();
    QVERIFY(m_tools->sixFramesWindow().isVisible());
  }

  // Leaving the DNA page disables the primer search's Find; coming back enables it. The
  // search window's ambiguity box is offered on the DNA, Complement and Reverse pages only.
  void pageSwitchesReachTheToolWindows() {
    loadExtracted("ACGTACGTACGTACGTACGTAC");
    m_main->SBTranslationClick();
    auto* find = m_tools->primerWindow().findChild<QPushButton*>("PrimBtnFind");
    auto* ambiguity = m_tools->searchWindow().findChild<QCheckBox*>("CB_Ambi");
    QVERIFY(m_main->requestPage(TFmStrandly::DNAN));
    QVERIFY(!find->isEnabled());
    QVERIFY(!ambiguity->isEnabled());
    QVERIFY(m_main->requestPage(TFmStrandly::DNA));
    QVERIFY(find->isEnabled());
    QVERIFY(ambiguity->isEnabled());
  }

  // A selection that leaves the top of the page offers the search window's Find Prev.
  void selectionAwayFromTheTopOffersFindPrev() {
    loadExtracted("ACGTACGT");
    m_tools->searchWindow().findChild<SequenceEdit*>("re_search")->setText("A");
    auto* prev = m_tools->searchWindow().findChild<QPushButton*>("Btn_FindPrev");
    dna()->setSelection(0, 0);
    QVERIFY(!prev->isEnabled());
    dna()->setSelection(5, 0);
    QVERIFY(prev->isEnabled());
  }

  // A new DNA text sets the similarity search back to its defaults; an emptied document
  // sets the selector's boxes back to "0".
  void documentChangesResetTheToolWindows() {
    loadExtracted("ACGTACGT");
    auto* wordSize = m_tools->similarityWindow().findChild<QSpinBox*>("SEWordSize");
    wordSize->setValue(7);
    dna()->setText("ACGT");
    QCOMPARE(wordSize->value(), 11);

    auto* start = m_tools->selectorWindow().findChild<QLineEdit*>("Edit_SelStart");
    start->setText("12");
    dna()->clear();
    QCOMPARE(start->text(), QString("0"));
  }

  // The read-out's command is disabled while its window is shown; the keys typed into the
  // DNA page are sounded; a page switch stops the reading; and the status line shows the
  // caret after the last letter while that letter is still on show.
  void readOutFollowsTheDocument() {
    auto& read = m_tools->readWindow();
    QAction* command = m_main->command("SBRead");
    command->trigger();
    QVERIFY(read.isVisible());
    QVERIFY(!command->isEnabled());
    read.findChild<QSlider*>("TrackBar1")->setValue(300);

    dna()->setFocus();
    QTest::keyClicks(dna(), "g");
    QCOMPARE(m_sounds.takeFileNames(), QStringList{"g.wav"});

    loadExtracted("AACG");
    m_main->SBCompClick();  // the Complement page
    QCOMPARE(m_main->activePage(), TFmStrandly::Complement);
    m_sounds.clear();
    QTest::mouseClick(read.findChild<QToolButton*>("SpeedButton3"), Qt::LeftButton);
    QVERIFY(read.isRunning());
    QCOMPARE(m_sounds.takeFileNames(), QStringList{"c.wav"});
    QVERIFY(m_main->requestPage(TFmStrandly::DNA));
    QVERIFY(!read.isRunning());
    QVERIFY(read.findChild<QLabel*>("Label1")->text().isEmpty());

    // Forward from the last letter: the caret goes after it at once, the letter stays.
    dna()->setSelection(3, 0);
    QString positionDuringWait;
    QTimer::singleShot(100, this, [&] { positionDuringWait = m_main->statusPanel(1)->text(); });
    QTest::mouseClick(read.findChild<QToolButton*>("SpeedButton3"), Qt::LeftButton);
    QTRY_VERIFY(!read.isRunning());
    QCOMPARE(positionDuringWait, QString("4"));

    // A move of the caret while nothing runs clears the letter.
    QTest::mouseClick(read.findChild<QToolButton*>("SpeedButton3"), Qt::LeftButton);
    QTest::mouseClick(read.findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
    dna()->setSelection(0, 0);
    QVERIFY(read.findChild<QLabel*>("Label1")->text().isEmpty());

    QVERIFY(read.close());
    QVERIFY(command->isEnabled());
  }

  // The restriction map page lives in the main window: its command fills the page and
  // marks it built; Copy there copies the selected map; the window's size and display font
  // reach the picture; an edit of the DNA text clears it. The plasmid commands stand in the
  // main window's menus.
  void restrictionMapPageIsHostedByTheMainWindow() {
    auto& map = m_tools->restrictionMap();
    m_main->resize(700, 500);
    loadExtracted("AAGAATTCGAGCTCGGTACCCGGGGATCCTCTAGAGTCGAC");
    strandly::widgets::MessageBox::takeShownTexts();
    m_main->command("SBReMap")->trigger();
    QCOMPARE(m_main->activePage(), TFmStrandly::RestrictionMap);
    QVERIFY(m_main->restrictionMapped());
    QVERIFY(!m_main->command("SBReMap")->isEnabled());
    QVERIFY(!map.mapImage().isNull());

    map.Img_REMapClick();
    QApplication::clipboard()->clear();
    m_main->Copy1Click();
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             map.mapImage());

    const int width = map.mapImage().width();
    m_main->resize(900, 500);
    QTRY_VERIFY(map.mapImage().width() > width + 100);
    QTRY_COMPARE(map.mapImage().width(),
                 map.findChild<QScrollArea*>("ScrBx_REMap")->viewport()->width());

    const QImage before = map.mapImage();
    QFont big = m_main->displayFont();
    big.setPointSize(big.pointSize() * 2);
    m_main->applyFont(big);
    QVERIFY(map.mapImage() != before);

    QVERIFY(m_main->requestPage(TFmStrandly::DNA));
    dna()->setText("ACGT");
    QVERIFY(map.mapImage().isNull());
    QCOMPARE(m_main->pageBox(TFmStrandly::RestrictionMap)->length(), 0);

    QVERIFY(m_main->findChild<QAction*>("MnuCircular"));
    QVERIFY(m_main->findChild<QAction*>("MnuPlasmidMap"));
  }

  // The plasmid map window follows the main window's document while it is shown: pUC18
  // (2,686 bp, linear, one HindIII site) loses three bases and is extracted again; the
  // caption and the HindIII lane give the new length. Another file opened replaces it.
  void thePlasmidMapFollowsEditsExtractionAndOpen() {
    QVERIFY(m_main->openFile(STRANDLY_PUC18));
    m_main->SBBASEClick();
    m_main->command("MnuPlasmidMap")->trigger();
    strandly::restriction::PlasmidMapWindow& plasmid = m_tools->plasmidTools().window();
    QVERIFY(plasmid.addLane({"HindIII"}));
    auto mapStatus = [&plasmid] { return plasmid.findChild<QLabel*>("MapStatus")->text(); };
    auto lengths = [&plasmid] {
      auto* list = plasmid.findChild<QTreeWidget*>("FragmentList");
      QStringList shown;
      for (int k = 0; k < list->topLevelItemCount(); ++k)
        shown << list->topLevelItem(k)->text(3);
      return shown;
    };
    const QLocale locale;
    QVERIFY2(mapStatus().startsWith("Linear, " + locale.toString(2686) + " bp"),
             qPrintable(mapStatus()));
    QCOMPARE(lengths(), (QStringList{locale.toString(2283), locale.toString(403)}));

    dna()->setFocus();
    dna()->setSelection(0, 3);
    QTest::keyClick(dna(), Qt::Key_Delete);
    QVERIFY(!mapStatus().contains(locale.toString(2686)));
    QVERIFY(lengths().isEmpty());
    m_main->SBBASEClick();
    QVERIFY2(mapStatus().startsWith("Linear, " + locale.toString(2683) + " bp"),
             qPrintable(mapStatus()));
    QCOMPARE(lengths(), (QStringList{locale.toString(2280), locale.toString(403)}));

    QVERIFY(m_main->openFile(STRANDLY_PPCP1));
    QVERIFY(!mapStatus().contains(locale.toString(2683)));
    QVERIFY(lengths().isEmpty());
    m_main->SBBASEClick();
    QVERIFY2(mapStatus().startsWith("Circular, " + locale.toString(9609) + " bp, 30 features"),
             qPrintable(mapStatus()));
    QCOMPARE(lengths(), QStringList{locale.toString(9609)});
  }

  // Tools > Circular is the document's: saving in either format and typing keep it; the
  // plasmid map and its digest stay circular; a GenBank file saved circular says so in its
  // LOCUS line and, opened again, is mapped with the sites across its origin.
  void circularSurvivesSavingTypingAndReopening() {
    QTemporaryDir dir;
    // EcoRI's site G!AATTC split by the origin: GA at the end, ATTC at the start.
    loadExtracted("ATTCTTTTTTTTTTGA");
    QAction* circular = m_main->command("MnuCircular");
    circular->trigger();
    QVERIFY(circular->isChecked());
    m_main->command("MnuPlasmidMap")->trigger();
    strandly::restriction::PlasmidMapWindow& plasmid = m_tools->plasmidTools().window();
    QVERIFY(plasmid.isVisible());
    QVERIFY(plasmid.addLane({"EcoRI"}));
    auto mapStatus = [&plasmid] { return plasmid.findChild<QLabel*>("MapStatus")->text(); };
    auto* fragments = plasmid.findChild<QTreeWidget*>("FragmentList");
    // One cut opens the circle into one fragment through the origin: from 16 to 15.
    auto throughOrigin = [fragments](const char* start, const char* end) {
      return fragments->topLevelItemCount() == 1 && fragments->topLevelItem(0)->text(1) == start &&
             fragments->topLevelItem(0)->text(2) == end;
    };
    QVERIFY2(mapStatus().startsWith("Circular, 16 bp"), qPrintable(mapStatus()));
    QVERIFY(throughOrigin("16", "15"));

    const QString gb = dir.filePath("ring.gb");
    strandly::widgets::AnswerNextFileDialog(gb);
    QVERIFY(m_main->saveAs());
    QFile saved(gb);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray locus = saved.readLine();
    QVERIFY2(locus.startsWith("LOCUS") && locus.simplified().split(' ').contains("circular"),
             locus.constData());
    QVERIFY(circular->isChecked());
    strandly::widgets::AnswerNextFileDialog(dir.filePath("ring.fasta"));
    QVERIFY(m_main->saveAs());
    QVERIFY(circular->isChecked());

    // One letter typed in the middle: the sequence is still the circle.
    dna()->setFocus();
    dna()->setSelection(8, 0);
    QTest::keyClicks(dna(), "T");
    QVERIFY(circular->isChecked());
    m_main->SBBASEClick();
    QVERIFY2(mapStatus().startsWith("Circular, 17 bp"), qPrintable(mapStatus()));
    QVERIFY(throughOrigin("17", "16"));

    strandly::widgets::AnswerNextFileDialog(dir.filePath("ring.fasta"));
    strandly::widgets::MessageBox::presetAnswers({strandly::widgets::MessageBox::Answer::Yes});
    QVERIFY(m_main->saveAs());
    circular->trigger();
    QVERIFY(!circular->isChecked());
    QVERIFY(mapStatus().startsWith("Linear, 17 bp"));
    // The GenBank file brings its own topology back, and the restriction map finds the
    // site across its origin.
    QVERIFY(m_main->openFile(gb));
    QVERIFY(circular->isChecked());
    m_main->SBBASEClick();
    m_main->command("SBReMap")->trigger();
    const std::string& report = m_main->pageBox(TFmStrandly::RestrictionMap)->text();
    QVERIFY(report.find("EcoRI [G!AATTC]\n15\n") != std::string::npos);
    QVERIFY(throughOrigin("16", "15"));
  }

  // Every key of the main window's commands, the tools' included, starts one command only.
  void noTwoCommandsShareAKey() {
    QMap<QString, QString> owner;
    for (QAction* a : m_main->findChildren<QAction*>()) {
      // The context menu's twins only show their main command's key.
      if (a->shortcutContext() == Qt::WidgetShortcut)
        continue;
      for (const QKeySequence& key : a->shortcuts()) {
        const QString text = key.toString();
        QVERIFY2(!owner.contains(text),
                 qPrintable(text + ": " + owner.value(text) + " and " + a->objectName()));
        owner.insert(text, a->objectName());
      }
    }
    QVERIFY(owner.contains("Ctrl+Shift+R") && owner.contains("F7"));
  }

  // Every control of the main window a keyboard reaches has a name a screen reader can say.
  void everyControlOfTheMainWindowIsNamed() {
    const QStringList unnamed = UnnamedControls(*m_main);
    for (const QString& control : unnamed)
      qWarning("unnamed: %s", qPrintable(control));
    QVERIFY2(unnamed.isEmpty(), "some controls have no accessible name (listed above)");
  }
};

QTEST_MAIN(ToolCouplingsTest)
#include "tool_couplings_window_test.moc"
