// The main window's long commands as jobs: each one cancelled midway (Esc or the Cancel
// button) leaves the window as it was before the command, the same command left alone fills
// its page, and a job whose text changes meanwhile is dropped.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <array>
#include <functional>
#include <string>

#include "tests/ui/window_fixture.h"

#include "app/tool_set.h"
#include "mainwindow/ui/main_window.h"
#include "restriction/ui/map_view.h"
#include "widgets/file_dialogs.h"
#include "widgets/job_bar.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using strandly::mainwindow::TFmStrandly;
using strandly::widgets::AnswerNextFileDialog;
using strandly::widgets::MessageBox;

namespace {

// Bases in a fixed pseudo-random order, with a few blanks and digits for extraction to drop.
std::string randomDna(std::size_t length) {
  std::string text(length, 'A');
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < length; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    text[i] = "ACGTacgt 1"[x % 10];
  }
  return text;
}

// What a cancelled command must leave unchanged.
struct Snapshot {
  TFmStrandly::Page page;
  std::array<std::string, TFmStrandly::PageCount> texts;
  bool extracted, translated, mapped, complemented, reversed;
  QImage map;
};

}  // namespace

class JobsWindowTest : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  strandly::restriction::RestrictionMapView& map() { return m_tools->restrictionMap(); }
  strandly::widgets::JobBar& jobs() { return m_main->jobs(); }
  strandly::widgets::SequenceEdit* box(TFmStrandly::Page page) { return m_main->pageBox(page); }

  Snapshot snapshot() {
    Snapshot s{m_main->activePage(),        {},
               m_main->basesExtracted(),    m_main->translated(),
               m_main->restrictionMapped(), m_main->complemented(),
               m_main->reversed(),          map().mapImage()};
    for (int p = 0; p < TFmStrandly::PageCount; ++p)
      s.texts[std::size_t(p)] = box(TFmStrandly::Page(p))->text();
    return s;
  }
  void verifyUnchanged(const Snapshot& before) {
    const Snapshot now = snapshot();
    QCOMPARE(now.page, before.page);
    for (int p = 0; p < TFmStrandly::PageCount; ++p)
      QVERIFY2(now.texts[std::size_t(p)] == before.texts[std::size_t(p)],
               qPrintable(QString::number(p)));
    QCOMPARE(now.extracted, before.extracted);
    QCOMPARE(now.translated, before.translated);
    QCOMPARE(now.mapped, before.mapped);
    QCOMPARE(now.complemented, before.complemented);
    QCOMPARE(now.reversed, before.reversed);
    QCOMPARE(now.map.isNull(), before.map.isNull());
  }
  QToolButton* cancelButton() { return m_main->findChild<QToolButton*>("JobCancel"); }

 private slots:
  void init() {
    startWindows();
    m_main->resize(800, 600);
    // Esc reaches the window's shortcuts only while it is the active window.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    MessageBox::takeShownTexts();
  }
  void cleanup() { stopWindows(); }

  // Each command on a text large enough that it is still running when it is cancelled.
  void cancelledCommandLeavesStateAsBefore_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("extractFirst");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("extraction") << "SBBASE" << false << int(TFmStrandly::DNA)
                                << int(TFmStrandly::DNAN) << true;
    QTest::newRow("complement") << "SBComp" << true << int(TFmStrandly::Complement)
                                << int(TFmStrandly::Complement) << false;
    QTest::newRow("reverse") << "SBReverse" << true << int(TFmStrandly::Reverse)
                             << int(TFmStrandly::Reverse) << true;
    QTest::newRow("translation") << "SBTranslation" << true << int(TFmStrandly::DNAA)
                                 << int(TFmStrandly::AAN) << false;
    QTest::newRow("map") << "SBReMap" << true << int(TFmStrandly::RestrictionMap)
                         << int(TFmStrandly::RestrictionMap) << true;
  }
  void cancelledCommandLeavesStateAsBefore() {
    QFETCH(QString, command);
    QFETCH(bool, extractFirst);
    QFETCH(int, shown);
    QFETCH(int, filled);
    QFETCH(bool, byEsc);
    const bool isMap = command == "SBReMap";
    box(TFmStrandly::DNA)->setText(randomDna(3'000'000));
    jobs().setBackgroundFrom(SIZE_MAX);  // the preparation at once
    if (extractFirst)
      m_main->SBBASEClick();
    QVERIFY(!jobs().running());
    jobs().setBackgroundFrom(1);
    const Snapshot before = snapshot();

    QAction* action = m_main->command(command.toLatin1().constData());
    QVERIFY(action->isEnabled());
    // The quick commands wait for the cancel; the map is cancelled once its scan is under way.
    jobs().setStartDelay(isMap ? 0 : 10000);
    action->trigger();
    QVERIFY(jobs().running());
    if (isMap)
      QTRY_VERIFY(m_main->progressValue() > 0);
    QVERIFY(cancelButton()->isVisible());
    // One command at a time: the others wait while it runs.
    QVERIFY(!m_main->command("SBComp")->isEnabled());
    QVERIFY(!m_main->command("SBReMap")->isEnabled());
    if (byEsc) {
      QTest::keyClick(m_main.get(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(cancelButton(), Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!jobs().running(), 20000);
    QVERIFY(!cancelButton()->isVisible());
    verifyUnchanged(before);
    QCOMPARE(MessageBox::takeShownTexts(), QStringList());
    QVERIFY(action->isEnabled());

    // Left alone, the same command fills its page.
    jobs().setStartDelay(0);
    action->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!jobs().running(), 60000);
    QCOMPARE(int(m_main->activePage()), shown);
    QVERIFY(box(TFmStrandly::Page(filled))->length() > 0);
    if (isMap) {
      QVERIFY(m_main->restrictionMapped());
      QVERIFY(!map().mapImage().isNull());
    }
  }

  void jobOnATextThatChangesIsDropped() {
    box(TFmStrandly::DNA)->setText(randomDna(3'000'000));
    jobs().setBackgroundFrom(SIZE_MAX);
    m_main->SBBASEClick();
    jobs().setBackgroundFrom(1);
    jobs().setStartDelay(10000);
    m_main->SBCompClick();
    QVERIFY(jobs().running());
    box(TFmStrandly::DNA)->replaceSelection("ACGT");
    QTRY_VERIFY_WITH_TIMEOUT(!jobs().running(), 20000);
    QCOMPARE(m_main->activePage(), TFmStrandly::DNA);
    QVERIFY(!m_main->complemented());
    QCOMPARE(box(TFmStrandly::Complement)->length(), 0);
  }

  // A print cancelled from its first page report leaves no file behind, or the old one whole.
  void printingToPdfCancelledLeavesTheOldFile_data() {
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("new file, Esc") << false << true;
    QTest::newRow("old file, Cancel button") << true << false;
  }
  void printingToPdfCancelledLeavesTheOldFile() {
    QFETCH(bool, oldFile);
    QFETCH(bool, byEsc);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    if (oldFile) {
      QFile old(pdf);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("old contents");
    }
    box(TFmStrandly::DNA)->setText(randomDna(1'000'000));
    const Snapshot before = snapshot();
    int reports = 0;
    const QMetaObject::Connection cancelAtFirstPage =
        connect(&jobs(), &strandly::widgets::JobBar::progress, this, [&](int) {
          if (++reports > 1)
            return;
          QVERIFY(cancelButton()->isVisible());
          QVERIFY(!m_main->command("Print1")->isEnabled());
          if (byEsc) {
            QTest::keyClick(m_main.get(), Qt::Key_Escape);
          } else {
            QTest::mouseClick(cancelButton(), Qt::LeftButton);
          }
        });
    AnswerNextFileDialog(pdf);
    m_main->Print1Click();
    QVERIFY(jobs().running());
    QTRY_VERIFY_WITH_TIMEOUT(!jobs().running(), 60000);
    disconnect(cancelAtFirstPage);
    QVERIFY(reports > 0);
    const QStringList expected = oldFile ? QStringList{"out.pdf"} : QStringList{};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expected);
    QFile file(pdf);
    if (oldFile) {
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), QByteArray("old contents"));
      file.close();
    }
    verifyUnchanged(before);
    QCOMPARE(MessageBox::takeShownTexts(), QStringList());
    QVERIFY(m_main->command("Print1")->isEnabled());

    // Left alone, the same print replaces the file.
    AnswerNextFileDialog(pdf);
    m_main->Print1Click();
    QTRY_VERIFY_WITH_TIMEOUT(!jobs().running(), 120000);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(4) == "%PDF");
    QVERIFY(file.size() > 100000);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
  }

  // A job whose text is laid out by an option is cancelled when that option changes while it
  // runs, from its first progress report; a job that no option lays out goes on.
  void layoutOptionChangeCancelsTheJobItShapes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("extractFirst");
    QTest::addColumn<int>("option");  // 0 codons, 1 DNA, 2 amino acids per line
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("translation, amino acids") << "SBTranslation" << true << 2 << true;
    QTest::newRow("translation, codons") << "SBTranslation" << true << 0 << true;
    QTest::newRow("extraction, DNA") << "SBBASE" << false << 1 << true;
    QTest::newRow("translation, DNA") << "SBTranslation" << true << 1 << false;
    QTest::newRow("complement, amino acids") << "SBComp" << true << 2 << false;
  }
  void layoutOptionChangeCancelsTheJobItShapes() {
    QFETCH(QString, command);
    QFETCH(bool, extractFirst);
    QFETCH(int, option);
    QFETCH(bool, cancelled);
    box(TFmStrandly::DNA)->setText(randomDna(3'000'000));
    jobs().setBackgroundFrom(SIZE_MAX);
    if (extractFirst)
      m_main->SBBASEClick();
    jobs().setBackgroundFrom(1);
    const Snapshot before = snapshot();
    auto& settings = m_main->settings();
    int reports = 0;
    const QMetaObject::Connection changeAtFirstReport =
        connect(&jobs(), &strandly::widgets::JobBar::progress, this, [&](int) {
          if (++reports > 1)
            return;
          const int codons = settings.codonsPerLine;
          const int dna = settings.dnaPerLine;
          const int aa = settings.aaPerLine;
          int& changed = option == 0   ? settings.codonsPerLine
                         : option == 1 ? settings.dnaPerLine
                                       : settings.aaPerLine;
          changed += option == 0 ? 1 : 10;
          m_main->relayout(codons, dna, aa);
        });
    m_main->command(command.toLatin1().constData())->trigger();
    QVERIFY(jobs().running());
    QTRY_VERIFY_WITH_TIMEOUT(!jobs().running(), 60000);
    disconnect(changeAtFirstReport);
    QVERIFY(reports > 0);
    if (cancelled) {
      // The pages an option lays out are laid out again only where they were filled before.
      verifyUnchanged(before);
    } else {
      QVERIFY(m_main->translated() || m_main->complemented());
      QVERIFY(m_main->activePage() != before.page);
    }
  }

  // Printing a layout page is cancelled by a change of its own count only.
  void layoutOptionChangeCancelsPrintingItsPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("DNA/Number page") << int(TFmStrandly::DNAN) << true;
    QTest::newRow("DNA page") << int(TFmStrandly::DNA) << false;
  }
  void layoutOptionChangeCancelsPrintingItsPage() {
    QFETCH(int, page);
    QFETCH(bool, cancelled);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    box(TFmStrandly::DNA)->setText(randomDna(500'000));
    jobs().setBackgroundFrom(SIZE_MAX);
    m_main->SBBASEClick();
    QVERIFY(m_main->requestPage(TFmStrandly::Page(page)));
    jobs().setBackgroundFrom(1);
    auto& settings = m_main->settings();
    int reports = 0;
    const QMetaObject::Connection changeAtFirstReport =
        connect(&jobs(), &strandly::widgets::JobBar::progress, this, [&](int) {
          if (++reports > 1)
            return;
          const int dna = settings.dnaPerLine;
          settings.dnaPerLine += 10;
          m_main->relayout(settings.codonsPerLine, dna, settings.aaPerLine);
        });
    AnswerNextFileDialog(pdf);
    m_main->Print1Click();
    QVERIFY(jobs().running());
    QTRY_VERIFY_WITH_TIMEOUT(!jobs().running(), 120000);
    disconnect(changeAtFirstReport);
    QVERIFY(reports > 0);
    QCOMPARE(QFileInfo::exists(pdf), !cancelled);
    QCOMPARE(MessageBox::takeShownTexts(), QStringList());
  }
};

QTEST_MAIN(JobsWindowTest)
#include "jobs_window_test.moc"
