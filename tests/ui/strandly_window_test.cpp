// The main window driven as a user would: controls found by name, answers to message
// boxes given in advance, files in a temporary folder.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "tests/ui/modal_answers.h"

#include "mainwindow/ui/main_window.h"
#include "settings/settings.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using strandly::mainwindow::TFmStrandly;
using strandly::settings::AppSettings;
using strandly::widgets::AnswerNextFileDialog;
using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;

class StrandlyWindowTest : public QObject {
  Q_OBJECT

 private:
  AppSettings m_settings;
  std::unique_ptr<TFmStrandly> m_window;

  QAction* action(const char* name) { return m_window->findChild<QAction*>(name); }
  SequenceEdit* box(const char* name) { return m_window->findChild<SequenceEdit*>(name); }
  QString panel(int i) { return m_window->statusPanel(i)->text(); }
  QTabWidget* pages() { return m_window->findChild<QTabWidget*>("PCStrandly"); }
  void typeDna(const char* text) {
    SequenceEdit* dna = box("REDNA");
    dna->setFocus();
    dna->setSelection(dna->length(), 0);
    QTest::keyClicks(dna, text);
  }
  void clickTab(int index) {
    QTabBar* bar = pages()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

 private slots:
  void initTestCase() { MessageBox::setNonInteractive(true); }

  void init() {
    m_settings = AppSettings{};
    m_window = std::make_unique<TFmStrandly>(m_settings, nullptr);
    m_window->show();
    MessageBox::clearPresetAnswers();
    MessageBox::takeShownTexts();
  }
  void cleanup() {
    MessageBox::presetAnswers({MessageBox::Answer::Yes});
    m_window.reset();
  }

  void startsEmptyWithOnlyResetAndReadOut() {
    QVERIFY(action("SBReset")->isEnabled());
    QVERIFY(action("SBRead")->isEnabled());
    for (const char* name :
         {"SBBASE", "SBbaseL", "SBComp", "SBReverse", "SBTranslation", "SBReMap", "mnuSave",
          "mnuSaveAs", "Find1", "FindNext1", "SelectAll1", "Selecter1", "PrimerSearch1"}) {
      QVERIFY2(!action(name)->isEnabled(), name);
    }
    QCOMPARE(m_window->windowTitle(), QString("Strandly ver.2.7"));
    QCOMPARE(pages()->count(), 8);
  }

  void rawTextCannotLeaveTheDnaPage() {
    typeDna("acgt 12");
    QVERIFY(action("SBBASE")->isEnabled());
    QVERIFY(!action("SBTranslation")->isEnabled());
    clickTab(TFmStrandly::Complement);
    QCOMPARE(pages()->currentIndex(), int(TFmStrandly::DNA));
  }

  void extractionCleansTheTextAndFillsDnaNumber() {
    typeDna("acgtn 12 u");
    m_window->SBBASEClick();
    QCOMPARE(box("REDNA")->text(), std::string("ACGTN"));
    QCOMPARE(panel(0), QString("5 bases (A:1 C:1 G:1 T:1 X:1)"));
    QCOMPARE(box("REDNAN")->text(), "1   ACGTN" + std::string(49, ' ') + "   5\n");
    QVERIFY(!action("SBBASE")->isEnabled());
    for (const char* name : {"SBComp", "SBReverse", "SBTranslation", "SBReMap"}) {
      QVERIFY2(action(name)->isEnabled(), name);
    }
    clickTab(TFmStrandly::DNAN);
    QCOMPARE(pages()->currentIndex(), int(TFmStrandly::DNAN));

    m_window->SBbaseLClick();  // not reachable from here by the buttons, but harmless
    QCOMPARE(box("REDNA")->text(), std::string("acgtn"));
  }

  void typingAfterExtractionDiscardsDerivedPages() {
    typeDna("ATGGCCTAA");
    m_window->SBBASEClick();
    m_window->SBTranslationClick();
    QCOMPARE(pages()->currentIndex(), int(TFmStrandly::DNAA));
    QCOMPARE(box("REAA")->text(), std::string("MA*"));
    QVERIFY(box("REDNAA")->length() > 0);
    QVERIFY(box("REAAN")->length() > 0);
    m_window->requestPage(TFmStrandly::DNA);
    typeDna("G");
    for (const char* name : {"REAA", "REDNAA", "REAAN", "REDNAN", "RECOMP", "REReverse"}) {
      QVERIFY2(box(name)->length() == 0, name);
    }
    QVERIFY(action("SBBASE")->isEnabled());
    QVERIFY(!action("SBTranslation")->isEnabled());
    QVERIFY(!m_window->basesExtracted());
  }

  void complementAndReverseFillTheirPages() {
    typeDna("AACGTN");
    m_window->SBBASEClick();
    m_window->SBCompClick();
    QCOMPARE(pages()->currentIndex(), int(TFmStrandly::Complement));
    QCOMPARE(box("RECOMP")->text(), std::string("NACGTT"));
    QVERIFY(!action("mnuSave")->isEnabled());
    m_window->requestPage(TFmStrandly::DNA);
    QVERIFY(!action("SBComp")->isEnabled());  // its page is current
    QVERIFY(action("SBReverse")->isEnabled());
    m_window->SBReverseClick();
    QCOMPARE(box("REReverse")->text(), std::string("NTGCAA"));
  }

  void pasteTrimsBlanksAndLineBreaks() {
    QApplication::clipboard()->setText("  ACGT\r\n");
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->Paste1Click();
    QCOMPARE(box("REDNA")->text(), std::string("ACGT"));
  }

  void resetAsksFirst() {
    typeDna("ACGT");
    // Typed text is unsaved: that question takes the place of the plain confirmation.
    MessageBox::presetAnswers({MessageBox::Answer::Cancel});
    m_window->SBResetClick();
    QCOMPARE(box("REDNA")->text(), std::string("ACGT"));
    QCOMPARE(MessageBox::takeShownTexts(), QStringList{"Save the changes to Untitled?"});
    MessageBox::presetAnswers({MessageBox::Answer::Discard});
    m_window->SBResetClick();
    QCOMPARE(box("REDNA")->length(), 0);
    QVERIFY(!action("SBBASE")->isEnabled());
    QVERIFY(!action("Find1")->isEnabled());
  }

  void positionTextFollowsTheSelection() {
    typeDna("ACGTACGTAC");
    SequenceEdit* dna = box("REDNA");
    dna->setSelection(2, 5);
    QCOMPARE(panel(1), QString("3-7"));
    dna->setSelection(4, 1);
    QCOMPARE(panel(1), QString("5"));
    dna->setSelection(10, 0);
    QCOMPARE(panel(1), QString("10"));
  }

  void saveAndOpenRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath("seq.txt");
    typeDna("ACGT");
    QTest::keyClick(box("REDNA"), Qt::Key_Return);
    typeDna("TTTT");
    AnswerNextFileDialog(path);
    m_window->mnuSaveAsClick();
    QCOMPARE(m_window->windowTitle(), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("ACGT\r\nTTTT"));
    file.close();

    // Saving again asks about the existing file; No writes nothing.
    typeDna("G");
    m_window->setWindowTitle(path);
    MessageBox::presetAnswers({MessageBox::Answer::No});
    m_window->mnuSaveClick();
    QVERIFY(MessageBox::takeShownTexts().constFirst().startsWith("Same file exist."));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("ACGT\r\nTTTT"));
    file.close();

    MessageBox::presetAnswers({MessageBox::Answer::Yes});  // discard nothing: reset first
    m_window->SBResetClick();
    QVERIFY(m_window->openFile(path));
    QCOMPARE(box("REDNA")->text(), std::string("ACGT\nTTTT"));
    QCOMPARE(m_window->windowTitle(), path);
    QVERIFY(action("SBBASE")->isEnabled());
    QVERIFY(!action("SBTranslation")->isEnabled());
  }

  void failedSaveLeavesTheOldFile() {
    QTemporaryDir dir;
    typeDna("ACGT");
    QVERIFY(!m_window->writeFile(dir.filePath("missing/folder/seq.txt")));
    QVERIFY(MessageBox::takeShownTexts().constFirst().startsWith("Cannot save"));
    QVERIFY(!m_window->openFile(dir.filePath("nothing-here.txt")));
    QVERIFY(MessageBox::takeShownTexts().constFirst().startsWith("Cannot open"));
    QCOMPARE(box("REDNA")->text(), std::string("ACGT"));
  }

  void optionsRelayoutRebuildsChangedPagesOnly() {
    typeDna(std::string(25, 'A').c_str());
    m_window->SBBASEClick();
    const int old = m_settings.dnaPerLine;
    m_settings.dnaPerLine = 20;
    m_window->relayout(m_settings.codonsPerLine, old, m_settings.aaPerLine);
    QVERIFY(box("REDNAN")->text().rfind(" 1   AAAAAAAAAA AAAAAAAAAA   20\n21   AAAAA", 0) == 0);
  }

  void exitAnsweredNoKeepsRunning() {
    typeDna("ACGT");
    MessageBox::presetAnswers({MessageBox::Answer::No});
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QCOMPARE(box("REDNA")->text(), std::string("ACGT"));
  }

  // Without a printer the pages go to a PDF file. A new one gets the permissions of any new
  // file (0666 less the umask), a replaced one keeps its own. The dialog starts in the
  // folder of the last PDF file, under a title short enough for a title bar; replacing a
  // file is asked in a box that says why a PDF is written, No its default.
  void printWithoutPrinterWritesAPdf() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("prints"));
    const QString pdf = dir.filePath("prints/out.pdf");
    const QByteArray name = QFile::encodeName(pdf);
    typeDna("ACGTACGT");
    const mode_t umask = ::umask(022);
    AnswerNextFileDialog(pdf);
    m_window->Print1Click();
    ::umask(umask);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(4) == "%PDF");
    file.close();
    struct stat st {};
    QCOMPARE(::stat(name.constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
    QCOMPARE(::chmod(name.constData(), 0600), 0);
    AnswerNextFileDialog(pdf);
    m_window->Print1Click();
    QCOMPARE(::stat(name.constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QVERIFY(MessageBox::takeShownTexts().isEmpty());

    // The dialog itself: Enter in the question about the existing file keeps it.
    const QByteArray printed = [&] {
      QFile f(pdf);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    int dialogs = 0;
    QString title;
    QStringList proposed;
    QList<EnterInBox> boxes;
    {
      ModalAnswers answers([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
          boxes << PressEnter(box);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && ++dialogs == 1) {
          title = dialog->windowTitle();
          proposed = dialog->selectedFiles();
          dialog->selectFile(pdf);
          static_cast<QDialog*>(dialog)->accept();  // as the Print button does
        } else {
          QTest::keyClick(w, Qt::Key_Escape);  // the dialog again: Cancel
        }
      });
      m_window->Print1Click();
    }
    QCOMPARE(dialogs, 2);
    QCOMPARE(proposed, QStringList{dir.filePath("prints/strandly.pdf")});
    QVERIFY2(title.size() <= 30, qPrintable(title));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QString("No printer is installed, so the pages go to a PDF file.\n"
                                    "out.pdf already exists.\nDo you want to replace it?"));
    QCOMPARE(boxes[0].defaultAnswer, int(MessageBox::Answer::No));
    QCOMPARE(boxes[0].answer, int(MessageBox::Answer::No));
    QFile again(pdf);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), printed);
  }
};

QTEST_MAIN(StrandlyWindowTest)
#include "strandly_window_test.moc"
