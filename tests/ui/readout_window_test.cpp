// The read-out window driven on a stand-in context, offscreen, with the sounds recorded
// instead of played.
#include <QAction>
#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMediaDevices>
#include <QSlider>
#include <QSoundEffect>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <vector>

#include "tests/ui/fake_tool_context.h"

#include "readout/ui/read_window.h"
#include "readout/ui/sound_output.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using Page = FakeToolContext::Page;
using strandly::readout::QtSoundOutput;
using strandly::readout::RecordingSoundOutput;
using strandly::readout::TFmRead;
using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;

class ReadOutWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FakeToolContext> m_context;
  RecordingSoundOutput m_sounds;
  std::unique_ptr<TFmRead> m_read;

  TFmRead& read() { return *m_read; }
  SequenceEdit* box(Page page) { return m_context->pageBox(page); }
  SequenceEdit* dna() { return box(Page::DNA); }
  QLabel* letter() { return read().findChild<QLabel*>("Label1"); }
  QSlider* trackBar() { return read().findChild<QSlider*>("TrackBar1"); }
  QTimer* timer1() { return read().findChild<QTimer*>("Timer1"); }
  QTimer* timer2() { return read().findChild<QTimer*>("Timer2"); }
  QAction* sbRead() { return m_context->readOutCommand(); }
  void click(const char* button) {
    QTest::mouseClick(read().findChild<QToolButton*>(button), Qt::LeftButton);
  }
  // The selection of a box as "start+length".
  static QString sel(const SequenceEdit* b) {
    return QStringLiteral("%1+%2").arg(b->selectionStart()).arg(b->selectionLength());
  }
  QString played() { return m_sounds.takeFileNames().join(' '); }

  void setDna(const char* text, qsizetype caret) {
    dna()->setText(text);
    dna()->setSelection(caret, 0);
    m_sounds.clear();
  }
  // Ticks the running timers by hand until reading stops.
  void tickUntilStopped() {
    for (int guard = 0; guard < 50 && read().isRunning(); ++guard) {
      if (timer1()->isActive())
        read().Timer1Timer();
      if (timer2()->isActive())
        read().Timer2Timer();
    }
    QVERIFY(!read().isRunning());
  }

 private slots:
  void initTestCase() { MessageBox::setNonInteractive(true); }
  void init() {
    m_context = std::make_unique<FakeToolContext>();
    m_read = std::make_unique<TFmRead>(*m_context, m_sounds);
    // The main window's couplings with the read-out, as the program's tool set makes them:
    // a page switch stops it, a selection change in the shown page may clear its letter, and
    // the keys typed into the DNA page are sounded.
    m_context->onPageShown = [this](Page) { m_read->stopReading(); };
    for (int i = Page::DNA; i <= Page::AAN; ++i) {
      const auto page = static_cast<Page>(i);
      connect(box(page), &SequenceEdit::selectionChanged, m_read.get(), [this, page] {
        if (page == m_context->activePage())
          m_read->selectionChanged(page == Page::DNA);
      });
    }
    dna()->setKeyPressHook([this](QKeyEvent* event) {
      m_read->echoKey(event);
      return false;
    });
    dna()->show();
    sbRead()->trigger();
    trackBar()->setValue(300);  // the end-of-reading waits stay short
    m_sounds.clear();
    MessageBox::clearPresetAnswers();
    MessageBox::takeShownTexts();
  }
  void cleanup() {
    m_read.reset();
    m_context.reset();
  }

  void windowAsItOpens() {
    QCOMPARE(read().windowTitle(), QString("Read Out"));
    QCOMPARE(read().size(), QSize(215, 112));
    QCOMPARE(read().minimumSize(), read().maximumSize());
    QVERIFY(read().windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(read().windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(read().isVisible());
    QVERIFY(!sbRead()->isEnabled());
    QCOMPARE(letter()->font().pixelSize(), 64);
    QCOMPARE(trackBar()->toolTip(), QString("Speed"));
    QCOMPARE(trackBar()->minimum(), 300);
    QCOMPARE(trackBar()->maximum(), 1100);
    QCOMPARE(trackBar()->singleStep(), 200);
    QCOMPARE(trackBar()->pageStep(), 200);
    QCOMPARE(trackBar()->tickInterval(), 200);
    QCOMPARE(trackBar()->tickPosition(), QSlider::TicksBothSides);
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"}) {
      QVERIFY2(!read().findChild<QToolButton*>(name)->icon().isNull(), name);
    }
    // A fresh window starts at the middle pace with both timers off.
    TFmRead fresh(*m_context, m_sounds);
    QCOMPARE(fresh.findChild<QSlider*>("TrackBar1")->value(), 700);
    QCOMPARE(fresh.findChild<QTimer*>("Timer1")->interval(), 700);
    QCOMPARE(fresh.findChild<QTimer*>("Timer2")->interval(), 700);
    QVERIFY(!fresh.isRunning());
  }

  void forwardReadingOfACGT() {
    setDna("ACGT", 0);
    click("SpeedButton3");  // the first letter at once
    QCOMPARE(played(), QString("a.wav"));
    QCOMPARE(letter()->text(), QString("A"));
    QCOMPARE(sel(dna()), QString("0+1"));
    QVERIFY(timer1()->isActive());
    QVERIFY(!timer2()->isActive());
    const char* letters[] = {"C", "G", "T"};
    for (int i = 0; i < 2; ++i) {
      read().Timer1Timer();
      QCOMPARE(letter()->text(), QString(letters[i]));
      QCOMPARE(sel(dna()), QStringLiteral("%1+1").arg(i + 1));
    }

    // The last tick holds everything up for one interval: the letter stays and the status
    // bar was repainted with the caret after T.
    QString letterDuringWait;
    std::vector<qsizetype> statusDuringWait;
    QTimer::singleShot(100, this, [&] {
      letterDuringWait = letter()->text();
      statusDuringWait = m_context->statusCarets();
    });
    // The wait ends with its own one-interval timer; a watch set for twenty intervals, started
    // before it, can fire only after it (timers fire in the order they fall due), unless the
    // wait runs far past its interval.
    bool waitOverran = false;
    auto watch = std::make_unique<QObject>();
    QTimer::singleShot(20 * timer1()->interval(), watch.get(), [&] { waitOverran = true; });
    QElapsedTimer clock;
    clock.start();
    read().Timer1Timer();
    QVERIFY(clock.elapsed() >= 290);
    QVERIFY(!waitOverran);
    watch.reset();
    QCOMPARE(letterDuringWait, QString("T"));
    QVERIFY(statusDuringWait == std::vector<qsizetype>{4});
    QCOMPARE(played(), QString("c.wav g.wav t.wav"));
    QCOMPARE(sel(dna()), QString("4+0"));
    QVERIFY(!read().isRunning());
    QCOMPARE(letter()->text(), QString());  // the caret moved while nothing runs
    QCOMPARE(m_sounds.paths(), QStringList());
  }

  void soundsComeFromBesideTheProgram() {
    setDna("G", 0);
    click("SpeedButton3");
    QCOMPARE(m_sounds.paths(),
             QStringList{QCoreApplication::applicationDirPath() + "/sounds/g.wav"});
    QCOMPARE(TFmRead::soundFolder(), QCoreApplication::applicationDirPath() + "/sounds/");
  }

  void forwardReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("sounds");
    QTest::newRow("N-A") << "N-A" << 0 << "error.wav error.wav a.wav";
    QTest::newRow("line break") << "AC\nGT" << 0 << "a.wav c.wav g.wav t.wav";
    QTest::newRow("CR LF typed") << "ac\r\ngt" << 0 << "a.wav c.wav g.wav t.wav";
    QTest::newRow("blank line") << "AC\n\nGT" << 0 << "a.wav c.wav error.wav g.wav t.wav";
    QTest::newRow("break at the end") << "AC\n" << 0 << "a.wav c.wav error.wav";
    QTest::newRow("from the middle") << "ACGT" << 2 << "g.wav t.wav";
    QTest::newRow("from the last") << "ACGT" << 3 << "t.wav";
    QTest::newRow("from the end") << "ACGT" << 4 << "";
    QTest::newRow("empty") << "" << 0 << "";
  }
  void forwardReading() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, sounds);
    setDna(text.toLatin1().constData(), caret);
    click("SpeedButton3");
    tickUntilStopped();
    QCOMPARE(played(), sounds);
    QCOMPARE(sel(dna()), QStringLiteral("%1+0").arg(dna()->length()));
  }

  void backwardReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("sounds");
    QTest::newRow("ACGT") << "ACGT" << 4 << "t.wav g.wav c.wav a.wav";
    QTest::newRow("line break") << "AC\nGT" << 5 << "t.wav g.wav c.wav a.wav";
    // The button itself steps onto the break; the ticks pass over breaks.
    QTest::newRow("button onto a break") << "AC\nGT" << 3 << "error.wav c.wav a.wav";
    QTest::newRow("N-A") << "N-A" << 3 << "a.wav error.wav error.wav";
    QTest::newRow("at the start") << "ACGT" << 0 << "";
  }
  void backwardReading() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, sounds);
    setDna(text.toLatin1().constData(), caret);
    click("SpeedButton1");
    QCOMPARE(timer2()->isActive(), caret > 0);
    QVERIFY(!timer1()->isActive());
    tickUntilStopped();
    QCOMPARE(played(), sounds);
    QCOMPARE(sel(dna()), QString("0+0"));
  }

  void startButtonsWhileTheOtherDirectionRuns() {
    setDna("ACGTAC", 0);
    click("SpeedButton3");
    read().Timer1Timer();
    read().Timer1Timer();  // G at 2
    m_sounds.clear();
    click("SpeedButton1");  // one step back; forward reading goes on from there
    QCOMPARE(played(), QString("c.wav"));
    QCOMPARE(sel(dna()), QString("1+1"));
    QVERIFY(timer1()->isActive());
    QVERIFY(!timer2()->isActive());
    read().Timer1Timer();
    QCOMPARE(played(), QString("g.wav"));

    click("SpeedButton2");
    dna()->setSelection(6, 0);
    click("SpeedButton1");  // C at 5, backward reading
    read().Timer2Timer();   // A at 4
    m_sounds.clear();
    click("SpeedButton3");  // re-reads; backward reading goes on
    QCOMPARE(played(), QString("a.wav"));
    QCOMPARE(sel(dna()), QString("4+1"));
    QVERIFY(timer2()->isActive());
    QVERIFY(!timer1()->isActive());
    read().Timer2Timer();
    QCOMPARE(played(), QString("t.wav"));
  }

  void pauseKeepsTheLetterSelected() {
    setDna("ACGT", 0);
    click("SpeedButton3");
    read().Timer1Timer();
    click("SpeedButton2");
    QVERIFY(!read().isRunning());
    QCOMPARE(sel(dna()), QString("1+1"));
    QCOMPARE(letter()->text(), QString("C"));
    m_sounds.clear();
    click("SpeedButton3");  // continues from the selected letter
    QCOMPARE(played(), QString("c.wav"));
    QVERIFY(timer1()->isActive());
    read().Timer1Timer();
    QCOMPARE(played(), QString("g.wav"));
  }

  void trackBarSetsThePace() {
    trackBar()->setValue(1100);
    QCOMPARE(timer1()->interval(), 1100);
    QCOMPARE(timer2()->interval(), 1100);
    // The top end is the fastest: Up moves towards it.
    trackBar()->setFocus();
    QTest::keyClick(trackBar(), Qt::Key_Up);
    QCOMPARE(trackBar()->value(), 900);
    QCOMPARE(trackBar()->sliderPosition(), 900);

    setDna("ACGTACGT", 0);
    click("SpeedButton3");
    trackBar()->setValue(300);  // during reading: the timer runs on at the new pace
    QVERIFY(timer1()->isActive());
    QCOMPARE(timer1()->interval(), 300);
    // The real timer reads the rest and stops at the end.
    QTRY_COMPARE_WITH_TIMEOUT(m_sounds.fileNames().size(), 8, 10000);
    QTRY_VERIFY(!read().isRunning());
    QCOMPARE(played(), QString("a.wav c.wav g.wav t.wav a.wav c.wav g.wav t.wav"));
    QCOMPARE(sel(dna()), QString("8+0"));
  }

  void ticksDueDuringTheEndWaitComeAfterIt() {
    setDna("ACGT", 4);
    click("SpeedButton1");  // T at 3, backward reading every 300 ms
    QVERIFY(timer2()->isActive());
    // Forward from the last letter: read it, then hold everything up for one interval,
    // in which a backward tick falls due.
    click("SpeedButton3");
    QCOMPARE(played(), QString("t.wav t.wav"));
    QCOMPARE(sel(dna()), QString("4+0"));
    QVERIFY(timer2()->isActive());
    QCoreApplication::processEvents();  // the held tick: backward reading goes on from the end
    QCOMPARE(played(), QString("t.wav"));
    QCOMPARE(sel(dna()), QString("3+1"));
    click("SpeedButton2");
  }

  void closingDuringReading() {
    setDna("ACGTACGT", 0);
    click("SpeedButton3");
    read().Timer1Timer();
    QVERIFY(read().close());
    QVERIFY(!read().isVisible());
    QVERIFY(!read().isRunning());
    QCOMPARE(sel(dna()), QString("1+0"));
    QVERIFY(sbRead()->isEnabled());

    // Opening again clears the letter and disables the button once more.
    QVERIFY(!letter()->text().isEmpty());
    sbRead()->trigger();
    QVERIFY(read().isVisible());
    QVERIFY(letter()->text().isEmpty());
    QVERIFY(!sbRead()->isEnabled());
  }

  void typedKeysAreEchoed() {
    dna()->setText("");
    QTest::keyClicks(dna(), "xg");
    QCOMPARE(played(), QString("error.wav g.wav"));
    QCOMPARE(letter()->text(), QString("g"));
    QCOMPARE(dna()->text(), std::string("xg"));  // the keys still go into the page
    QTest::keyClicks(dna(), "T");
    QCOMPARE(played(), QString("t.wav"));
    QCOMPARE(letter()->text(), QString("T"));
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Space}) {
      QTest::keyClick(dna(), key);
      QCOMPARE(played(), QString("error.wav"));
      QCOMPARE(letter()->text(), QString("T"));
    }
    // Keys that type nothing are not sounded.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Shift, Qt::Key_Delete, Qt::Key_F5}) {
      QTest::keyClick(dna(), key);
      QCOMPARE(played(), QString());
    }
    // Only while the window is shown.
    read().close();
    QTest::keyClicks(dna(), "a");
    QCOMPARE(played(), QString());
    QCOMPARE(dna()->text(), std::string("xg\na"));  // Delete took the blank
  }

  void selectionChangesClearTheLetter() {
    struct Case {
      const char* name;
      bool onDna, forward, backward, cleared;
    };
    const Case cases[] = {
        {"DNA, idle", true, false, false, true},
        {"DNA, forward", true, true, false, false},
        {"DNA, backward", true, false, true, false},
        {"other page, idle", false, false, false, true},
        {"other page, forward", false, true, false, false},
        {"other page, backward", false, false, true, true},
    };
    for (const Case& c : cases) {
      setDna("ACGTACGT", 4);
      click(c.backward ? "SpeedButton1" : "SpeedButton3");
      if (!c.forward && !c.backward)
        click("SpeedButton2");
      QVERIFY(!letter()->text().isEmpty());
      read().selectionChanged(c.onDna);
      QVERIFY2(letter()->text().isEmpty() == c.cleared, c.name);
      click("SpeedButton2");
    }
    // Through the main window: the user moving the caret while nothing runs.
    setDna("ACGT", 0);
    click("SpeedButton3");
    click("SpeedButton2");
    dna()->setSelection(2, 0);
    QVERIFY(letter()->text().isEmpty());
  }

  void readsTheActivePageAndStopsWhenItChanges() {
    m_context->setDna("AACG");
    m_context->fillPage(Page::Complement, "CGTT");
    QVERIFY(m_context->requestPage(Page::Complement));
    m_sounds.clear();
    click("SpeedButton3");
    read().Timer1Timer();
    QCOMPARE(played(), QString("c.wav g.wav"));
    QCOMPARE(sel(box(Page::Complement)), QString("1+1"));
    QCOMPARE(sel(dna()), QString("0+0"));
    QCOMPARE(letter()->text(), QString("G"));
    QVERIFY(m_context->requestPage(Page::DNA));
    QVERIFY(!read().isRunning());
    QVERIFY(letter()->text().isEmpty());

    click("SpeedButton3");
    read().stopReading();
    QVERIFY(!read().isRunning());
    QVERIFY(letter()->text().isEmpty());
  }

  void realOutputIsSilentWithoutFileOrDevice() {
    // Without an audio output nothing is loaded or played; with one, the five sounds are
    // loaded once and a missing file gets no player. Either way nothing crashes or hangs.
    const bool device = !QMediaDevices::audioOutputs().isEmpty();
    // The sounds the build copies beside the program, whatever the build folder.
    const QString folder = TFmRead::soundFolder();
    QVERIFY2(QFile::exists(folder + "a.wav"), qPrintable(folder));
    QtSoundOutput output(folder);
    QCOMPARE(output.findChildren<QSoundEffect*>().size(), device ? 5 : 0);
    for (const char* name : {"a.wav", "t.wav", "g.wav", "c.wav", "error.wav", "none.wav"}) {
      output.play(folder + name);
    }
    QCOMPARE(output.findChildren<QSoundEffect*>().size(), device ? 5 : 0);
    QtSoundOutput missing(QDir::temp().filePath("no-such-folder"));
    missing.play(QDir::temp().filePath("no-such-folder/a.wav"));
    QCOMPARE(missing.findChildren<QSoundEffect*>().size(), 0);
    QTest::qWait(50);
  }
};

QTEST_MAIN(ReadOutWindowTest)
#include "readout_window_test.moc"
