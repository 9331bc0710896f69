// The main window's document: unsaved changes, saving in each format and encoding, failed
// saves, record files, and the window faults that lost work or hid the program.
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <deque>

#include "tests/ui/modal_answers.h"

#include "mainwindow/ui/main_window.h"
#include "records/record.h"
#include "settings/settings.h"
#include "widgets/elided_label.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using strandly::mainwindow::TFmStrandly;
using strandly::records::Location;
using strandly::settings::AppSettings;
using strandly::settings::Rect;
using strandly::widgets::AnswerNextFileDialog;
using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;
using Answer = MessageBox::Answer;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

// A small GenBank record with two features, as the public databases write them.
const QByteArray kGenBank =
    "LOCUS       TESTSEQ                   24 bp    DNA     circular SYN 01-JAN-2024\n"
    "DEFINITION  A test plasmid.\n"
    "ACCESSION   TESTSEQ\n"
    "FEATURES             Location/Qualifiers\n"
    "     source          1..24\n"
    "                     /organism=\"synthetic construct\"\n"
    "     gene            complement(4..12)\n"
    "                     /gene=\"abc\"\n"
    "ORIGIN\n"
    "        1 atgaaacccg ggttttaaac gtac\n"
    "//\n";

// A small EMBL entry with one feature.
const QByteArray kEmbl =
    "ID   TE000001; SV 1; linear; genomic DNA; STD; SYN; 24 BP.\n"
    "XX\n"
    "FH   Key             Location/Qualifiers\n"
    "FT   gene            4..12\n"
    "XX\n"
    "SQ   Sequence 24 BP; 8 A; 5 C; 5 G; 6 T; 0 other;\n"
    "     atgaaacccg ggttttaaac gtac                                         24\n"
    "//\n";

// Makes writes beyond `bytes` fail with "File too large" while it lives, as a full disk
// would, even for a user whom file permissions do not stop.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

}  // namespace

class DocumentWindowTest : public QObject {
  Q_OBJECT

 private:
  AppSettings m_settings;
  std::unique_ptr<TFmStrandly> m_window;
  std::unique_ptr<QTemporaryDir> m_dir;

  QAction* action(const char* name) { return m_window->findChild<QAction*>(name); }
  SequenceEdit* dna() { return m_window->findChild<SequenceEdit*>("REDNA"); }
  QString panel(int i) { return m_window->statusPanel(i)->text(); }
  QString path(const char* name) { return m_dir->filePath(name); }
  // A copy of pPCP1 (9,609 bases, circular, 41 features) opened and its bases extracted.
  void openPpcp1(const QString& copy) {
    QVERIFY(QFile::copy(STRANDLY_PPCP1, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(m_window->openFile(copy));
    m_window->SBBASEClick();
    QCOMPARE(dna()->length(), qsizetype{9609});
    QVERIFY(m_window->document().featuresHold());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    dna()->setFocus();
  }
  std::vector<Location> placed() {
    std::vector<Location> out;
    for (const strandly::records::PlacedFeature& p : m_window->document().placedFeatures())
      out.push_back(p.location);
    return out;
  }
  // The placed feature whose only part is start..end.
  static const Location* find(const std::vector<Location>& in, std::int64_t start,
                              std::int64_t end) {
    for (const Location& l : in) {
      if (l.parts.size() == 1 && l.parts[0].start == start && l.parts[0].end == end)
        return &l;
    }
    return nullptr;
  }
  void press(const QKeySequence& key) { QTest::keySequence(dna(), key); }

  // The DNA page's context menu as the right mouse button opens it: its sequence commands.
  QStringList popupCommands() {
    QStringList commands;
    QTimer::singleShot(0, [&commands] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr)
        return;
      for (QAction* a : menu->actions()) {
        if (a->objectName().startsWith("Mnu"))
          commands << a->text();
      }
      menu->close();
    });
    SequenceEdit* box = m_window->activeBox();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            box->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box->viewport(), &event);
    return commands;
  }
  void typeDna(const char* text) {
    dna()->setFocus();
    dna()->setSelection(dna()->length(), 0);
    QTest::keyClicks(dna(), text);
  }
  // A file of the document's own, saved, then changed by typing.
  QString savedThenChanged() {
    const QString file = path("saved.txt");
    typeDna("ACGT");
    AnswerNextFileDialog(file);
    if (!m_window->saveAs())
      return {};
    typeDna("GG");
    MessageBox::takeShownTexts();
    return file;
  }

 private slots:
  void initTestCase() { MessageBox::setNonInteractive(true); }

  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = AppSettings{};
    m_settings.initDir = "/start/";
    m_window = std::make_unique<TFmStrandly>(m_settings, nullptr);
    m_window->show();
    MessageBox::clearPresetAnswers();
    MessageBox::takeShownTexts();
  }
  void cleanup() {
    MessageBox::clearPresetAnswers();
    strandly::widgets::ClearFileDialogAnswers();
    m_window.reset();
    m_dir.reset();
  }

  // Open, Reset and closing the window each ask about unsaved changes, and do what the
  // answer says.
  void unsavedChangesAreAskedAbout_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    for (const char* command : {"open", "reset", "close"}) {
      QTest::addRow("%s save", command) << command << int(Answer::Save);
      QTest::addRow("%s discard", command) << command << int(Answer::Discard);
      QTest::addRow("%s cancel", command) << command << int(Answer::Cancel);
    }
  }
  void unsavedChangesAreAskedAbout() {
    QFETCH(QString, command);
    QFETCH(int, answer);
    const QString file = savedThenChanged();
    QVERIFY(!file.isEmpty());
    const QString other = path("other.txt");
    writeAll(other, "TTTT");
    // Save writes over the document's own file, which asks the overwrite question.
    MessageBox::presetAnswers({Answer(answer), Answer::Yes});
    bool done = false;
    if (command == "open") {
      AnswerNextFileDialog(other);
      m_window->MnuOpenClick();
      strandly::widgets::ClearFileDialogAnswers();
      done = dna()->text() == "TTTT";
    } else if (command == "reset") {
      m_window->SBResetClick();
      done = dna()->length() == 0;
    } else {
      done = m_window->close();
    }
    const QStringList asked = MessageBox::takeShownTexts();
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.constFirst(), QString("Save the changes to saved.txt?"));
    QCOMPARE(done, Answer(answer) != Answer::Cancel);
    QCOMPARE(readAll(file), Answer(answer) == Answer::Save ? QByteArray("ACGTGG") : "ACGT");
    if (!done)
      QCOMPARE(dna()->text(), std::string("ACGTGG"));
  }

  // With nothing unsaved, Reset and Exit ask their usual questions.
  void savedDocumentAsksTheUsualQuestions() {
    const QString file = path("seq.txt");
    writeAll(file, "ACGT");
    QVERIFY(m_window->openFile(file));
    QVERIFY(!m_window->document().isModified());
    MessageBox::presetAnswers({Answer::No, Answer::No});
    m_window->SBResetClick();
    QVERIFY(!m_window->close());
    QCOMPARE(MessageBox::takeShownTexts(),
             (QStringList{"Do you really want to reset?", "Do you really want to exit?"}));
    // Extraction changes the text: now it is unsaved.
    m_window->SBBASEClick();
    QVERIFY(m_window->document().isModified());
    MessageBox::presetAnswers({Answer::Cancel});
    QVERIFY(!m_window->close());
    QCOMPARE(MessageBox::takeShownTexts(), QStringList{"Save the changes to seq.txt?"});
  }

  void saveOnANewDocumentRunsSaveAs() {
    const QString file = path("new.txt");
    typeDna("ACGT");
    // Cancel in the dialog: nothing is written and the document still has no file.
    AnswerNextFileDialog({});
    m_window->mnuSaveClick();
    QVERIFY(!m_window->document().hasFile());
    QVERIFY(m_window->document().isModified());
    AnswerNextFileDialog(file);
    m_window->mnuSaveClick();
    QCOMPARE(readAll(file), QByteArray("ACGT"));
    QCOMPARE(m_window->windowTitle(), file);
    QCOMPARE(m_window->windowFilePath(), file);
    QVERIFY(MessageBox::takeShownTexts().isEmpty());  // a new file: no question
    QVERIFY(!m_window->document().isModified());
    QCOMPARE(QString::fromStdString(m_settings.initDir), m_dir->path() + "/");
  }

  void yesToTheOverwriteQuestionWrites() {
    const QString file = path("seq.txt");
    writeAll(file, "ACGT");
    QVERIFY(m_window->openFile(file));
    typeDna("TT");
    MessageBox::presetAnswers({Answer::No});
    m_window->mnuSaveClick();
    QCOMPARE(readAll(file), QByteArray("ACGT"));
    MessageBox::presetAnswers({Answer::Yes});
    m_window->mnuSaveClick();
    QCOMPARE(MessageBox::takeShownTexts(),
             QStringList(2, "Same file exist.\nDo you want to overwrite the existing file?"));
    QCOMPARE(readAll(file), QByteArray("ACGTTT"));
  }

  // Another program saved over the document's file after it was opened here. Ctrl+S says
  // so and does what the answer says; Save As onto the same file asks again. A new time
  // alone is no change, and a file deleted meanwhile is simply written.
  void fileChangedBehindTheWindowIsAskedAbout_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("saveAsName");
    QTest::addColumn<QStringList>("asked");  // the start of each question's text
    QTest::addColumn<QByteArray>("fileAfter");
    const QString changed = "seq.txt was changed by another program since you opened it.";
    const QString same = "Same file exist.";
    QTest::newRow("cancel") << "bytes" << QList<int>{int(Answer::Cancel)} << QString()
                            << QStringList{changed} << QByteArray("TTTT");
    QTest::newRow("overwrite") << "bytes" << QList<int>{int(Answer::Overwrite)} << QString()
                               << QStringList{changed} << QByteArray("ACGTGG");
    QTest::newRow("save as another file")
        << "bytes" << QList<int>{int(Answer::SaveAs)} << "mine.txt" << QStringList{changed}
        << QByteArray("TTTT");
    QTest::newRow("save as onto the same file")
        << "bytes" << QList<int>{int(Answer::SaveAs), int(Answer::Cancel)} << "seq.txt"
        << QStringList{changed, changed} << QByteArray("TTTT");
    QTest::newRow("touched only") << "touched" << QList<int>{int(Answer::Yes)} << QString()
                                  << QStringList{same} << QByteArray("ACGTGG");
    QTest::newRow("deleted") << "deleted" << QList<int>{} << QString() << QStringList{}
                             << QByteArray("ACGTGG");
  }
  void fileChangedBehindTheWindowIsAskedAbout() {
    QFETCH(QString, change);
    QFETCH(QList<int>, answers);
    QFETCH(QString, saveAsName);
    QFETCH(QStringList, asked);
    QFETCH(QByteArray, fileAfter);
    const QString file = path("seq.txt");
    writeAll(file, "ACGT");
    QVERIFY(m_window->openFile(file));
    typeDna("GG");
    if (change == "bytes") {
      writeAll(file, "TTTT");  // the same size: only the bytes tell
    } else if (change == "touched") {
      QFile f(file);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60),
                            QFileDevice::FileModificationTime));
    } else {
      QVERIFY(QFile::remove(file));
    }
    std::deque<Answer> preset;
    for (int a : answers)
      preset.push_back(Answer(a));
    MessageBox::presetAnswers(preset);
    if (!saveAsName.isEmpty())
      AnswerNextFileDialog(path(qPrintable(saveAsName)));
    QCOMPARE(action("mnuSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    action("mnuSave")->trigger();

    const QStringList shown = MessageBox::takeShownTexts();
    QCOMPARE(shown.size(), asked.size());
    for (int k = 0; k < shown.size(); ++k)
      QVERIFY2(shown[k].startsWith(asked[k]), qPrintable(shown[k]));
    QCOMPARE(readAll(file), fileAfter);
    const bool savedElsewhere = !saveAsName.isEmpty() && saveAsName != "seq.txt";
    if (savedElsewhere)
      QCOMPARE(readAll(path(qPrintable(saveAsName))), QByteArray("ACGTGG"));
    QCOMPARE(m_window->document().isModified(), fileAfter != "ACGTGG" && !savedElsewhere);
  }

  // Enter in the question keeps the other program's file: Cancel is the default.
  void changedFileQuestionDefaultsToCancel() {
    const QString file = path("seq.txt");
    writeAll(file, "ACGT");
    QVERIFY(m_window->openFile(file));
    typeDna("GG");
    writeAll(file, "TTTTTT");
    QList<EnterInBox> boxes;
    {
      ModalAnswers enter([&boxes](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
          boxes << PressEnter(box);
        else
          QTest::keyClick(w, Qt::Key_Escape);
      });
      m_window->mnuSaveClick();
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].text.startsWith("seq.txt was changed by another program"));
    QCOMPARE(boxes[0].defaultAnswer, int(Answer::Cancel));
    QCOMPARE(boxes[0].answer, int(Answer::Cancel));
    QCOMPARE(readAll(file), QByteArray("TTTTTT"));
  }

  // The file as this window last wrote it is the one compared with: saving twice asks
  // nothing new, a change after the save is noticed.
  void eachSaveIsTheNewStartingPoint() {
    const QString file = path("seq.txt");
    writeAll(file, "ACGT");
    QVERIFY(m_window->openFile(file));
    for (const char* typed : {"GG", "CC"}) {
      typeDna(typed);
      MessageBox::presetAnswers({Answer::Yes});
      m_window->mnuSaveClick();
      QCOMPARE(MessageBox::takeShownTexts(),
               QStringList{"Same file exist.\nDo you want to overwrite the existing file?"});
    }
    QCOMPARE(readAll(file), QByteArray("ACGTGGCC"));
    writeAll(file, "TTTTTTTT");
    typeDna("A");
    MessageBox::presetAnswers({Answer::Cancel});
    m_window->mnuSaveClick();
    const QStringList shown = MessageBox::takeShownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].startsWith("seq.txt was changed by another program"));
    QCOMPARE(readAll(file), QByteArray("TTTTTTTT"));
  }

  void initDirFollowsOpenAndSaveOnly() {
    QVERIFY(QDir(m_dir->path()).mkpath("a") && QDir(m_dir->path()).mkpath("b"));
    const QString inA = path("a/seq.txt");
    writeAll(inA, "ACGT");
    AnswerNextFileDialog(path("a/missing.txt"));
    m_window->MnuOpenClick();  // cannot be read: the start folder stays
    QCOMPARE(m_settings.initDir, std::string("/start/"));
    AnswerNextFileDialog(inA);
    m_window->MnuOpenClick();
    QCOMPARE(QString::fromStdString(m_settings.initDir), m_dir->path() + "/a/");
    AnswerNextFileDialog(path("b/copy.txt"));
    QVERIFY(m_window->saveAs());
    QCOMPARE(QString::fromStdString(m_settings.initDir), m_dir->path() + "/b/");
    QCOMPARE(m_window->windowTitle(), path("b/copy.txt"));
  }

  // A save that fails after the file exists (here: the file system refuses to grow it)
  // leaves the old file whole, and the caption, the document's file and InitDir as they were.
  void failedSaveChangesNothing() {
    const QString file = path("seq.txt");
    writeAll(file, "OLD CONTENT");
    QVERIFY(m_window->openFile(file));
    m_settings.initDir = "/start/";
    typeDna(std::string(200, 'A').c_str());
    {
      FileSizeLimit limit(64);
      MessageBox::presetAnswers({Answer::Yes});
      QVERIFY(!m_window->save());
      AnswerNextFileDialog(path("elsewhere.txt"));
      QVERIFY(!m_window->saveAs());
    }
    const QStringList shown = MessageBox::takeShownTexts();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(1), "Cannot save " + file + ":\nFile too large");
    QCOMPARE(shown.at(2), "Cannot save " + path("elsewhere.txt") + ":\nFile too large");
    QCOMPARE(readAll(file), QByteArray("OLD CONTENT"));
    QVERIFY(!QFile::exists(path("elsewhere.txt")));
    QCOMPARE(m_window->windowTitle(), file);
    QCOMPARE(m_settings.initDir, std::string("/start/"));
    QVERIFY(m_window->document().isModified());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"seq.txt"});
  }

  // Saving writes the encoding the file came in: UTF-8 stays UTF-8, its mark kept.
  void savingKeepsTheFilesEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("latin-1") << QByteArray(">caf\xE9\r\nACGT");
    QTest::addRow("utf-8") << QByteArray(">caf\xC3\xA9 \xC2\xB5g\r\nACGT");
    QTest::addRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF>caf\xC3\xA9\r\nACGT");
  }
  void savingKeepsTheFilesEncoding() {
    QFETCH(QByteArray, bytes);
    const QString file = path("seq.txt");
    writeAll(file, bytes);
    QVERIFY(m_window->openFile(file));
    typeDna("TT");
    MessageBox::presetAnswers({Answer::Yes});
    QVERIFY(m_window->save());
    QCOMPARE(readAll(file), bytes + "TT");
  }

  // Characters the 8-bit box cannot hold are never changed without a word: a line left
  // alone is written back as it was read, an edited one is asked about.
  void unshowableCharactersSurviveOrAreAskedAbout() {
    const QString file = path("primer.txt");
    const QByteArray header =
        ">primer 5\xE2\x80\xB2\xE2\x86\x92"
        "3\xE2\x80\xB2 \xCE\x94lacZ \xF0\x9F\xA7\xAC";
    writeAll(file, header + "\r\nACGT");
    QVERIFY(m_window->openFile(file));
    QCOMPARE(dna()->text(), std::string(">primer 5??3? ?lacZ ?\nACGT"));
    typeDna("TT");
    MessageBox::presetAnswers({Answer::Yes});
    QVERIFY(m_window->save());
    QCOMPARE(readAll(file), header + "\r\nACGTTT");
    QCOMPARE(MessageBox::takeShownTexts().size(), 1);  // the overwrite question only

    dna()->setSelection(1, 0);
    QTest::keyClicks(dna(), "x");  // the header line is edited now
    MessageBox::presetAnswers({Answer::Yes, Answer::No});
    QVERIFY(!m_window->save());
    QVERIFY(MessageBox::takeShownTexts().at(1).startsWith(
        "primer.txt held 5 characters that the sequence box cannot show"));
    QCOMPARE(readAll(file), header + "\r\nACGTTT");
  }

  // A record file: only its sequence lines are extracted; several records are counted.
  void recordFilesExtractTheirSequenceOnly() {
    const QString file = path("two.fasta");
    writeAll(file, ">one first record ACGT\nACGTN\n; a comment TTTT\n>two\nGGCC\n");
    QVERIFY(m_window->openFile(file));
    m_window->SBBASEClick();
    QCOMPARE(dna()->text(), std::string("ACGTNGGCC"));
    QCOMPARE(panel(0), QString("9 bases (A:1 C:3 G:3 T:1 X:1), 2 records"));

    const QString gb = path("test.gb");
    writeAll(gb, kGenBank);
    QVERIFY(m_window->openFile(gb));
    m_window->SBBASEClick();
    QCOMPARE(dna()->text(), std::string("ATGAAACCCGGGTTTTAAACGTAC"));
    QCOMPARE(panel(0), QString("24 bases (A:8 C:5 G:5 T:6 X:0)"));
  }

  // Plain text over a record asks whether to lose it, and offers Save As. Before base
  // extraction Save writes the file's text as it stands: plain text.
  void recordOverwriteQuestionOffersSaveAs() {
    const QString gb = path("test.gb");
    writeAll(gb, kGenBank);
    QVERIFY(m_window->openFile(gb));
    MessageBox::presetAnswers({Answer::No});
    QVERIFY(!m_window->save());
    const QStringList asked = MessageBox::takeShownTexts();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.constFirst().contains("test.gb holds a GenBank record of 2 features."),
             qPrintable(asked.constFirst()));
    QCOMPARE(readAll(gb), kGenBank);

    AnswerNextFileDialog(path("copy.gb"));
    MessageBox::presetAnswers({Answer::SaveAs});
    QVERIFY(m_window->save());
    QCOMPARE(readAll(gb), kGenBank);
    QVERIFY(readAll(path("copy.gb")).startsWith("LOCUS"));
    QCOMPARE(m_window->windowTitle(), path("copy.gb"));

    QVERIFY(m_window->openFile(gb));
    MessageBox::presetAnswers({Answer::Yes});
    QVERIFY(m_window->save());
    QCOMPARE(readAll(gb), QByteArray(kGenBank).replace("\n", "\r\n"));  // the same text, now plain
  }

  void saveAsWritesThreeFormats() {
    const QString fasta = path("in.fasta");
    writeAll(fasta, ">pX test plasmid\n" + QByteArray(100, 'a') + "\n");
    QVERIFY(m_window->openFile(fasta));
    m_window->SBBASEClick();
    AnswerNextFileDialog(path("out.fa"));
    QVERIFY(m_window->saveAs());
    QCOMPARE(readAll(path("out.fa")),
             ">pX test plasmid\n" + QByteArray(70, 'A') + "\n" + QByteArray(30, 'A') + "\n");
    // Save goes on in the format chosen.
    typeDna("C");
    MessageBox::presetAnswers({Answer::Yes});
    QVERIFY(m_window->save());
    QVERIFY(readAll(path("out.fa")).endsWith(QByteArray(30, 'A') + "C\n"));

    AnswerNextFileDialog(path("out.gb"));
    QVERIFY(m_window->saveAs());
    const QByteArray gb = readAll(path("out.gb"));
    QVERIFY2(gb.startsWith("LOCUS       pX"), gb.constData());
    QVERIFY(gb.contains("\nORIGIN"));
    QVERIFY(gb.endsWith("//\n"));

    AnswerNextFileDialog(path("out.txt"));
    QVERIFY(m_window->saveAs());
    QCOMPARE(readAll(path("out.txt")), QByteArray(100, 'A') + "C");
  }

  // A GenBank file opened and saved as GenBank keeps its header and features; once the
  // length changed, it gets a fresh LOCUS line and the user is told.
  void genBankRoundTrip() {
    const QString gb = path("test.gb");
    writeAll(gb, kGenBank);
    QVERIFY(m_window->openFile(gb));
    m_window->SBbaseLClick();
    AnswerNextFileDialog(path("again.gb"));
    QVERIFY(m_window->saveAs());
    QVERIFY(MessageBox::takeShownTexts().isEmpty());
    QVERIFY(m_window->openFile(path("again.gb")));
    QCOMPARE(m_window->document().records().size(), std::size_t(1));
    const auto& record = m_window->document().records().front();
    QCOMPARE(record.features.size(), std::size_t(2));
    QCOMPARE(record.features[1].locationText, std::string("complement(4..12)"));
    QCOMPARE(record.features[1].qualifiers.at(0).value, std::string("abc"));
    QCOMPARE(record.sequence, std::string("atgaaacccgggttttaaacgtac"));

    // A letter typed into the file's text before extraction: the extracted bases are no
    // longer the record's, so its features cannot be placed in them.
    const auto origin = static_cast<qsizetype>(dna()->text().find("        1 ") + 10);
    dna()->setFocus();
    dna()->setSelection(origin, 0);
    QTest::keyClicks(dna(), "a");
    m_window->SBBASEClick();
    QVERIFY(!m_window->document().featuresHold());
    AnswerNextFileDialog(path("longer.gb"));
    QVERIFY(m_window->saveAs());
    QVERIFY(MessageBox::takeShownTexts().constFirst().contains("without the features"));
    QVERIFY(!readAll(path("longer.gb")).contains("FEATURES"));
  }

  void openRefusesFilesThatAreNotRegular() {
    const QString fifo = path("pipe");
    QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    typeDna("ACGT");
    QVERIFY(!m_window->openFile(fifo));
    QVERIFY(!m_window->openFile(m_dir->path()));
    const QStringList shown = MessageBox::takeShownTexts();
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.constFirst().contains("not a regular file"));
    QCOMPARE(dna()->text(), std::string("ACGT"));
  }

  // Enter in each question on the way to a save presses the button that keeps what the
  // file holds: over a record, plain text is written only on a click on Yes. Open over a
  // GenBank file whose text was edited, Enter, Enter: the record is still whole.
  void enterInTheQuestionsKeepsTheRecord_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("asked");  // the start of each question's text
    QTest::addColumn<QList<int>>("defaults");
    QTest::addColumn<bool>("fileKept");
    QTest::newRow("open over a GenBank file edited before extraction")
        << "open" << QStringList{"Save the changes to test.gb?", "Same file exist.\ntest.gb holds"}
        << QList<int>{int(Answer::Save), int(Answer::SaveAs)} << true;
    QTest::newRow("save a GenBank file edited before extraction")
        << "save" << QStringList{"Same file exist.\ntest.gb holds"}
        << QList<int>{int(Answer::SaveAs)} << true;
    QTest::newRow("save a plain text file")
        << "save plain" << QStringList{"Same file exist.\nDo you want"}
        << QList<int>{int(Answer::Yes)} << false;
    QTest::newRow("save over characters the box cannot show")
        << "save unshowable"
        << QStringList{"Same file exist.\nDo you want", "primer.txt held 1 character"}
        << QList<int>{int(Answer::Yes), int(Answer::No)} << true;
  }
  void enterInTheQuestionsKeepsTheRecord() {
    QFETCH(QString, command);
    QFETCH(QStringList, asked);
    QFETCH(QList<int>, defaults);
    QFETCH(bool, fileKept);
    QString file;
    QByteArray bytes;
    if (command == "save plain") {
      file = path("seq.txt");
      bytes = "ACGT";
      writeAll(file, bytes);
      QVERIFY(m_window->openFile(file));
      typeDna("TT");
    } else if (command == "save unshowable") {
      file = path("primer.txt");
      bytes = "5\xE2\x80\xB2 end\r\nACGT";
      writeAll(file, bytes);
      QVERIFY(m_window->openFile(file));
      dna()->setSelection(1, 0);
      QTest::keyClicks(dna(), "x");  // the line with the unshowable character is edited
    } else {
      file = path("test.gb");
      bytes = kGenBank;
      writeAll(file, bytes);
      QVERIFY(m_window->openFile(file));
      typeDna("x");  // the file's text, not yet its bases: Save writes it as it stands
    }
    const std::string before = dna()->text();
    // Save As, where Enter leads to it, is cancelled; Open would read another file.
    AnswerNextFileDialog({});
    AnswerNextFileDialog(path("other.txt"));
    writeAll(path("other.txt"), "TTTT");
    QList<EnterInBox> boxes;
    {
      ModalAnswers enter([&boxes](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
          boxes << PressEnter(box);
        else
          QTest::keyClick(w, Qt::Key_Escape);
      });
      if (command == "open")
        m_window->MnuOpenClick();
      else
        m_window->mnuSaveClick();
    }
    QCOMPARE(boxes.size(), asked.size());
    for (int k = 0; k < boxes.size(); ++k) {
      QVERIFY2(boxes[k].text.startsWith(asked[k]), qPrintable(boxes[k].text));
      QCOMPARE(boxes[k].defaultAnswer, defaults[k]);
      QCOMPARE(boxes[k].answer, defaults[k]);  // Enter pressed the default button
    }
    QCOMPARE(readAll(file) == bytes, fileKept);
    if (fileKept)
      QCOMPARE(dna()->text(), before);
  }

  // Save As proposes the document's own file in its own format, that format's filter first.
  void saveAsProposesTheDocumentsOwnNameAndFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("filter");
    QTest::newRow("GenBank") << "test.gb" << kGenBank << "GenBank (*.gb *.gbk *.genbank)";
    QTest::newRow("FASTA") << "two.fasta" << QByteArray(">one\nACGT\n")
                           << "FASTA (*.fasta *.fa *.fna *.ffn)";
    QTest::newRow("plain text") << "seq.txt" << QByteArray("ACGT") << "Plain text (*.txt)";
    QTest::newRow("EMBL") << "entry.embl" << kEmbl << "EMBL files (*.embl)";
  }
  void saveAsProposesTheDocumentsOwnNameAndFormat() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, filter);
    const QString file = path(name.toLatin1().constData());
    writeAll(file, bytes);
    QVERIFY(m_window->openFile(file));
    m_window->SBBASEClick();
    QStringList filters;
    QString selectedFilter;
    QStringList selected;
    {
      ModalAnswers look([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        selected = dialog->selectedFiles();
        dialog->reject();
      });
      QVERIFY(!m_window->saveAs());
    }
    QVERIFY(!filters.isEmpty());
    QCOMPARE(filters.constFirst(), filter);
    QCOMPARE(selectedFilter, filter);
    QCOMPARE(selected, QStringList{file});
  }

  void questionsComeAboveEveryWindow() {
    const auto box =
        MessageBox::makeBox(m_window.get(), QMessageBox::Question, "?",
                            {Answer::Save, Answer::Discard, Answer::Cancel}, Answer::Save);
    QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(box->buttons().size(), 3);
  }

  void exitClosesTheToolWindows() {
    m_window->MnuCodonClick();
    QWidget* codon = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle() == "Codon Table")
        codon = w;
    }
    QVERIFY(codon != nullptr);
    MessageBox::presetAnswers({Answer::Yes});
    QVERIFY(m_window->close());
    QVERIFY(!codon->isVisible());
  }

  void storedPlaceIsBroughtOntoTheScreen() {
    m_settings.mainBounds = Rect{99999, -5000, 100000, 100000};
    TFmStrandly window(m_settings, nullptr);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(window.width() <= avail.width());
    QVERIFY(window.height() <= avail.height());
    QVERIFY(avail.contains(window.pos()));
  }

  void longStatusTextsStayReadable() {
    std::string genome;
    for (int i = 0; i < 3000000; ++i)
      genome += "ACGT";
    dna()->setText(std::move(genome));
    m_window->SBBASEClick();
    const QString full = "12000000 bases (A:3000000 C:3000000 G:3000000 T:3000000 X:0)";
    QCOMPARE(panel(0), full);
    auto* label = static_cast<strandly::widgets::ElidedLabel*>(m_window->statusPanel(0));
    QCOMPARE(label->toolTip(), full);
    const QString shown = label->shownText();
    QVERIFY2(shown == full || (shown.contains(QChar(0x2026)) && shown.startsWith("12") &&
                               shown.endsWith("X:0)")),
             qPrintable(shown));
    m_window->resize(300, m_window->height());
    QVERIFY(label->shownText().endsWith(")"));
    dna()->setSelection(11999900, 50);
    QCOMPARE(panel(1), QString("11999901-11999950"));
  }

  void extractionThatKeepsNothingEmptiesTheDocument() {
    typeDna("12345 xzu eiq");
    m_window->SBBASEClick();
    QCOMPARE(dna()->length(), 0);
    for (const char* name :
         {"SBBASE", "SBComp", "SBTranslation", "SBReverse", "SBReMap", "mnuSave", "Find1"}) {
      QVERIFY2(!action(name)->isEnabled(), name);
    }
    QVERIFY(!m_window->basesExtracted());
    QCOMPARE(panel(0), QString());
  }

  void derivedPagesShowTheirPosition() {
    typeDna("ATGGCCTAA");
    m_window->SBBASEClick();
    m_window->SBCompClick();
    QCOMPARE(panel(1), QString("1"));
    m_window->requestPage(TFmStrandly::DNA);
    m_window->SBReverseClick();
    QCOMPARE(panel(1), QString("1"));
    m_window->requestPage(TFmStrandly::DNA);
    m_window->SBTranslationClick();
    QCOMPARE(panel(1), QString("1"));
  }

  // The sequence commands apply to extracted letters only: Reverse-complement selection
  // to a selection, Set origin here to a circular sequence with the caret past its start.
  // They stand in the Edit menu and the DNA page's context menu.
  void sequenceCommandsApplyToLetters() {
    QAction* revcomp = action("MnuReverseComplement");
    QAction* origin = action("MnuSetOrigin");
    QVERIFY(revcomp && origin);
    QList<QAction*> inMenus;
    for (QMenu* menu : m_window->menuBar()->findChildren<QMenu*>())
      inMenus += menu->actions();
    for (const char* name : {"MnuUndo", "MnuRedo", "MnuReverseComplement", "MnuSetOrigin"})
      QVERIFY2(inMenus.contains(action(name)), name);

    const QString gb = path("ring.gb");
    writeAll(gb, kGenBank);  // circular
    QVERIFY(m_window->openFile(gb));
    dna()->setSelection(3, 5);
    QVERIFY(!revcomp->isEnabled());  // the file's text as it stands
    QVERIFY(!origin->isEnabled());
    m_window->SBBASEClick();
    struct Step {
      const char* what;
      qsizetype start, length;
      bool revcomp, origin;
    };
    const Step steps[] = {
        {"selection", 3, 5, true, true},      {"caret", 5, 0, false, true},
        {"at the start", 0, 0, false, false}, {"at the end", 24, 0, false, false},
        {"backwards", 9, -4, true, true},
    };
    for (const Step& step : steps) {
      dna()->setSelection(step.start, step.length);
      QVERIFY2(revcomp->isEnabled() == step.revcomp, step.what);
      QVERIFY2(origin->isEnabled() == step.origin, step.what);
    }
    QCOMPARE(popupCommands(),
             (QStringList{"Undo", "Redo", "Reverse-complement selection", "Set origin here"}));
    m_window->setTopology(strandly::Topology::Linear);
    QVERIFY(!origin->isEnabled());
    m_window->setTopology(strandly::Topology::Circular);
    QVERIFY(origin->isEnabled());
    // An edited page still holds letters.
    typeDna("A");
    dna()->setSelection(2, 2);
    QVERIFY(revcomp->isEnabled() && origin->isEnabled());
    QVERIFY(action("MnuUndo")->isEnabled());
    m_window->SBBASEClick();
    QVERIFY(m_window->requestPage(TFmStrandly::DNAN));
    QVERIFY(!revcomp->isEnabled() && !origin->isEnabled());
    QVERIFY(popupCommands().isEmpty());
  }

  // Reverse-complement and a new origin are undone and redone with the window's keys, as
  // typing is.
  void sequenceCommandsAreUndoable() {
    typeDna("aaaCGGTtt");
    m_window->SBBASEClick();
    m_window->setTopology(strandly::Topology::Circular);
    QCOMPARE(action("MnuRedo")->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    dna()->setSelection(3, 4);
    action("MnuReverseComplement")->trigger();
    QCOMPARE(dna()->text(), std::string("AAAACCGTT"));
    dna()->setSelection(7, 0);
    action("MnuSetOrigin")->trigger();
    QCOMPARE(dna()->text(), std::string("TTAAAACCG"));
    const std::vector<std::pair<QKeySequence, std::string>> keys = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), "AAAACCGTT"},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), "AAACGGTTT"},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), "AAAACCGTT"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "TTAAAACCG"},
    };
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    dna()->setFocus();
    QSignalSpy undone(action("MnuUndo"), &QAction::triggered);
    QSignalSpy redone(action("MnuRedo"), &QAction::triggered);
    for (const auto& [key, text] : keys) {
      QTest::keySequence(dna(), key);
      QCOMPARE(dna()->text(), text);
    }
    QCOMPARE(undone.count(), 2);
    QCOMPARE(redone.count(), 2);
    QVERIFY(!action("MnuRedo")->isEnabled());
    // Undo acts on the DNA page only.
    m_window->SBCompClick();
    QVERIFY(!action("MnuUndo")->isEnabled());
  }

  // One G typed after base 2,000 of pPCP1: the features after it move by one, those
  // before stay, the source grows; undo puts every location back as it was, redo again.
  void featuresFollowTypingUndoAndRedo() {
    openPpcp1(path("p.gb"));
    const std::string bases = dna()->text();
    const std::vector<Location> opened = placed();
    dna()->setSelection(2000, 0);
    QTest::keyClicks(dna(), "G");
    QCOMPARE(dna()->text().substr(1998, 4), bases.substr(1998, 2) + "G" + bases.substr(2000, 1));
    QVERIFY(m_window->document().featuresHold());
    QVERIFY(m_window->document().singleRecord() != nullptr);
    const std::vector<Location> typed = placed();
    QCOMPARE(typed.size(), opened.size());
    int moved = 0;
    for (std::size_t i = 0; i < opened.size(); ++i) {
      Location expected = opened[i];
      const bool after = std::all_of(expected.parts.begin(), expected.parts.end(),
                                     [](const auto& part) { return part.start > 2000; });
      const bool before = std::all_of(expected.parts.begin(), expected.parts.end(),
                                      [](const auto& part) { return part.end <= 2000; });
      if (!after && !before)
        continue;  // the source and the region around the G
      for (auto& part : expected.parts) {
        part.start += after ? 1 : 0;
        part.end += after ? 1 : 0;
      }
      moved += after ? 1 : 0;
      QVERIFY2(typed[i] == expected, qPrintable(QString::number(i)));
    }
    QVERIFY(moved > 20);
    QVERIFY(find(typed, 2926, 3120) && find(typed, 1, 9610));

    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(dna()->text(), bases);
    QVERIFY(placed() == opened);
    press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(placed() == typed);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));  // nothing more to redo
    QVERIFY(placed() == typed);
  }

  // The gene at 2,925..3,119 inside a reverse-complemented stretch turns round with it; a
  // new origin at base 5,001 moves the gene at 6,005..6,421 to 1,005..1,421. Both are undone
  // and redone with the letters.
  void featuresFollowReverseComplementAndOrigin() {
    openPpcp1(path("p.gb"));
    const std::vector<Location> opened = placed();
    QVERIFY(find(opened, 2925, 3119) && find(opened, 6005, 6421));
    dna()->setSelection(2900, 300);  // bases 2,901..3,200
    action("MnuReverseComplement")->trigger();
    const std::vector<Location> afterTurn = placed();
    const Location* turned = find(afterTurn, 2901 + 3200 - 3119, 2901 + 3200 - 2925);
    QVERIFY(turned != nullptr && turned->parts[0].reverse);
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(placed() == opened);

    dna()->setSelection(5000, 0);
    action("MnuSetOrigin")->trigger();
    QCOMPARE(dna()->cursorPosition(), qsizetype{0});
    const std::vector<Location> rotated = placed();
    QVERIFY(find(rotated, 1005, 1421) && !find(rotated, 6005, 6421));
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(placed() == opened);
    press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(placed() == rotated);
  }

  // Ctrl+S writes a record file in its own format once its bases are extracted, after an
  // edit too: a default answer never turns a record into plain text.
  void saveWritesTheFilesOwnFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("GenBank") << "test.gb" << kGenBank << QByteArray("LOCUS       TESTSEQ ");
    QTest::newRow("EMBL") << "entry.embl" << kEmbl << QByteArray("ID   TE000001; SV 1; ");
    QTest::newRow("FASTA") << "one.fa" << QByteArray(">one the first\nACGT\n")
                           << QByteArray(">one the first\nACGTA\n");
  }
  void saveWritesTheFilesOwnFormat() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, start);
    const QString file = path(qPrintable(name));
    writeAll(file, bytes);
    QVERIFY(m_window->openFile(file));
    m_window->SBBASEClick();
    typeDna("A");
    // Enter in the question: the default answer.
    QList<EnterInBox> boxes;
    {
      ModalAnswers enter([&boxes](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
          boxes << PressEnter(box);
      });
      m_window->mnuSaveClick();
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, "Same file exist.\nDo you want to overwrite the existing file?");
    const QByteArray written = readAll(file);
    QVERIFY2(written.startsWith(start), written.constData());
    QCOMPARE(strandly::records::DetectFormat(std::string_view(written.constData(), written.size())),
             m_window->document().fileFormat());
    QVERIFY(!m_window->document().isModified());
  }

  // Ctrl+S on an extracted GenBank file writes GenBank with its features, after an edit
  // too, without a word of dropping them; after the edit is undone, what it wrote at first.
  void saveKeepsTheRecordThroughEdits() {
    const QString file = path("p.gb");
    openPpcp1(file);
    const QStringList overwrite{"Same file exist.\nDo you want to overwrite the existing file?"};
    const auto save = [&] {
      MessageBox::presetAnswers({Answer::Yes});
      action("mnuSave")->trigger();
      return readAll(file);
    };
    const auto recordIn = [](const QByteArray& bytes) {
      strandly::records::ReadResult read =
          strandly::records::ReadRecords(std::string_view(bytes.constData(), bytes.size()));
      return read.records.empty() ? strandly::records::Record{} : read.records.front();
    };
    const QByteArray first = save();
    QCOMPARE(MessageBox::takeShownTexts(), overwrite);
    QVERIFY(first.startsWith("LOCUS       NC_005816 "));
    QCOMPARE(recordIn(first).features.size(), std::size_t{41});

    dna()->setSelection(2000, 0);
    QTest::keyClicks(dna(), "G");
    const strandly::records::Record edited = recordIn(save());
    QCOMPARE(MessageBox::takeShownTexts(), overwrite);
    QCOMPARE(edited.features.size(), std::size_t{41});
    QCOMPARE(strandly::records::ExtractedLength(edited), std::int64_t{9610});
    QCOMPARE(edited.features[14].locationText, std::string("2926..3120"));

    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(save(), first);
  }

  void helpWithoutABrowserSaysWhereTheGuideIs() {
    QUrl asked;
    m_window->setUrlOpener([&asked](const QUrl& url) {
      asked = url;
      return false;
    });
    m_window->Help1Click();
    QVERIFY(asked.toLocalFile().endsWith("/readme.htm"));
    const QStringList shown = MessageBox::takeShownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.constFirst().contains(asked.toLocalFile()));
  }
};

QTEST_MAIN(DocumentWindowTest)
#include "document_window_test.moc"
