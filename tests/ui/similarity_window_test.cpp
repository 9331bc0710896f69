// The similarity search window on a stand-in context, offscreen.
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "tests/ui/fake_tool_context.h"

#include "similarity/engine.h"
#include "similarity/report.h"
#include "similarity/ui/blastn_window.h"
#include "widgets/job_runner.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;

class SimilarityWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FakeToolContext> m_context;
  std::unique_ptr<strandly::similarity::TFmBlastn> m_window;

  strandly::similarity::TFmBlastn& window() { return *m_window; }
  SequenceEdit* dnaPage() { return m_context->pageBox(FakeToolContext::DNA); }
  SequenceEdit* query() { return window().findChild<SequenceEdit*>("REBlastn"); }
  SequenceEdit* result() { return window().findChild<SequenceEdit*>("REBlastnResult"); }
  QSpinBox* wordSize() { return window().findChild<QSpinBox*>("SEWordSize"); }
  QPushButton* execute() { return window().findChild<QPushButton*>("BtnExe"); }
  strandly::widgets::JobRunner* jobs() {
    return window().findChild<strandly::widgets::JobRunner*>();
  }
  // Clicks Execute and waits until the search on its worker thread has ended.
  void search() {
    window().BtnExeClick();
    QTRY_VERIFY_WITH_TIMEOUT(!window().searching(), 120000);
  }
  // A DNA page of many copies of one block and a query from inside it: thousands of
  // alignments.
  void loadRepetitiveInput(int copies) {
    std::string block;
    std::uint32_t x = 12345;
    for (int i = 0; i < 400; ++i) {
      x = x * 1103515245u + 12345u;
      block += "ACGT"[(x >> 16) & 3];
    }
    std::string dna;
    for (int i = 0; i < copies; ++i)
      dna += block;
    m_context->setDna(dna);
    query()->setText(block.substr(50, 300).c_str());
    window().SBBASEClick(true);
  }

 private slots:
  void initTestCase() { MessageBox::setNonInteractive(true); }
  void init() {
    m_context = std::make_unique<FakeToolContext>();
    m_window = std::make_unique<strandly::similarity::TFmBlastn>(*m_context);
    // A new DNA text resets the window, as the main window asks through the tool set.
    connect(m_context.get(), &FakeToolContext::dnaTextChanged, m_window.get(),
            [this] { m_window->resetForNewDna(); });
    m_context->setDna(
        "TTGACAGCTAGCTCAGTCCTAGGTATAATGCTAGCATGCAAGGAGGTTTACATATGGCTAGCAAAGGAGAAGAACTTTTCACTG"
        "G");
    window().showOrRaise();
    MessageBox::clearPresetAnswers();
    MessageBox::takeShownTexts();
  }
  void cleanup() {
    m_window.reset();
    m_context.reset();
  }

  void executeNeedsAnExtractedQuery() {
    query()->setText("gctagcaaagg agaagaac");
    QVERIFY(!execute()->isEnabled());
    window().SBBASEClick(true);
    QCOMPARE(query()->text(), std::string("GCTAGCAAAGGAGAAGAAC"));
    QVERIFY(execute()->isEnabled());
    search();
    QVERIFY(result()->text().rfind("Score = ", 0) == 0);
    QVERIFY(result()->text().find("Strand = Plus / Plus") != std::string::npos);

    // An edit of the query: Execute off, word size back to 11, result emptied.
    wordSize()->setValue(8);
    query()->setFocus();
    query()->setSelection(query()->length(), 0);
    QTest::keyClick(query(), Qt::Key_A);
    QVERIFY(!execute()->isEnabled());
    QCOMPARE(wordSize()->value(), 11);
    QCOMPARE(result()->length(), 0);
  }

  void fallbackShowsTheLoweredWordSize() {
    // Six bases hold no word of 11..7; ATGGCT itself lies in the DNA, so 6 is the last try.
    query()->setText("ATGGCT");
    window().SBBASEClick(true);
    QSignalSpy tried(wordSize(), &QSpinBox::valueChanged);
    search();
    QCOMPARE(wordSize()->value(), 6);
    QList<int> sizes;
    for (const QList<QVariant>& change : tried)
      sizes.append(change.at(0).toInt());
    QCOMPARE(sizes, (QList<int>{10, 9, 8, 7, 6}));
    QVERIFY(result()->text().rfind("Score = ", 0) == 0);
  }

  void dustMasksALowComplexityQuery() {
    m_context->setDna(std::string(300, 'A'));
    query()->setText(std::string(80, 'A').c_str());
    window().SBBASEClick(true);
    auto* dust = window().findChild<QCheckBox*>("CBDust");
    QVERIFY(dust != nullptr && !dust->isChecked());
    search();
    QVERIFY(result()->text().rfind("Score = ", 0) == 0);
    dust->setChecked(true);
    QCOMPARE(result()->length(), 0);  // a changed parameter empties the result
    search();
    QVERIFY(result()->text().rfind("Not Found.", 0) == 0);
  }

  void wordSizeZeroFindsNothing() {
    query()->setText("ATGGCTAGCAAAGG");
    window().SBBASEClick(true);
    wordSize()->setValue(0);
    search();
    QVERIFY(result()->text().rfind("Not Found.\n\n------------------------------\nQuery: \n", 0) ==
            0);
  }

  void finishedSearchShowsTheEngineReport() {
    loadRepetitiveInput(30);
    QSignalSpy finished(jobs(), &strandly::widgets::JobRunner::finished);
    QSignalSpy progress(jobs(), &strandly::widgets::JobRunner::progress);
    search();
    QCOMPARE(finished.count(), 1);
    QVERIFY(!progress.isEmpty());
    const std::string subject = m_context->dnaText();
    const auto run = strandly::similarity::SearchSimilarity(query()->text(), subject, {});
    QVERIFY(run.ok());
    std::string expected;
    strandly::similarity::WriteSimilarityReport(
        *run, subject, m_context->settings().dnaPerLine,
        [&expected](std::string_view piece) { expected.append(piece); });
    // The box keeps its lines with a bare line feed.
    std::erase(expected, '\r');
    QVERIFY(result()->text() == expected);
    QCOMPARE(execute()->text(), QString("Execute"));
  }

  // The result pane does not wrap: in a narrow window the letters of one alignment column
  // stand at one x in the Query, match and Sbjct rows, which follow each other.
  void alignmentRowsStayUnderEachOther() {
    loadRepetitiveInput(3);
    window().resize(420, 500);
    search();
    SequenceEdit* pane = result();
    QCOMPARE(pane->wrapMode(), SequenceEdit::WrapMode::None);
    const std::string_view text = pane->view();
    const auto query = static_cast<qsizetype>(text.find("\nQuery") + 1);
    QVERIFY(query > 0);
    const auto match = static_cast<qsizetype>(text.find('\n', query) + 1);
    const auto sbjct = static_cast<qsizetype>(text.find('\n', match) + 1);
    QVERIFY(text.substr(sbjct, 5) == "Sbjct");
    const qsizetype queryWidth = match - query - 1;
    QVERIFY(queryWidth * pane->cellSize().width() >
            pane->viewport()->width());                               // wider than the pane
    const qsizetype width = std::min(queryWidth, sbjct - match - 1);  // in all three rows
    QScrollBar* hbar = pane->horizontalScrollBar();
    for (const int scroll : {0, hbar->maximum()}) {
      hbar->setValue(scroll);
      for (const qsizetype column : {qsizetype{0}, qsizetype{14}, width / 2, width - 1}) {
        const QPoint q = pane->pointOf(query + column);
        QCOMPARE(pane->pointOf(match + column).x(), q.x());
        QCOMPARE(pane->pointOf(sbjct + column).x(), q.x());
        QCOMPARE(pane->pointOf(sbjct + column).y(), q.y() + 2 * pane->cellSize().height());
      }
    }
  }

  void cancelLeavesEverythingAsBefore() {
    loadRepetitiveInput(30);
    search();
    const std::string before = result()->text();
    QVERIFY(before.rfind("Score = ", 0) == 0);
    auto* bar = window().findChild<QProgressBar*>("PBBlastn");

    // The Cancel button stops the search (twice: the window is ready again after a cancel).
    // The job's end reaches the window only through its event loop, so a cancel given at
    // once always wins.
    for (int round = 0; round < 2; ++round) {
      QSignalSpy cancelled(jobs(), &strandly::widgets::JobRunner::cancelled);
      QSignalSpy finished(jobs(), &strandly::widgets::JobRunner::finished);
      window().BtnExeClick();
      QVERIFY(window().searching());
      QCOMPARE(execute()->text(), QString("Cancel"));
      execute()->click();
      QTRY_VERIFY_WITH_TIMEOUT(!window().searching(), 60000);
      QCOMPARE(cancelled.count(), 1);
      QCOMPARE(finished.count(), 0);
      QCOMPARE(result()->text(), before);
      QCOMPARE(wordSize()->value(), 11);
      QCOMPARE(bar->value(), 0);
      QCOMPARE(execute()->text(), QString("Execute"));
      QVERIFY(execute()->isEnabled());
    }
  }

  void cancelStopsARepetitiveSearchPromptly() {
    // Poly-A against poly-A: every query position seeds at every subject position, so the
    // search makes millions of seeds between two progress reports and, left alone, ends in
    // the alignment limit. Cancel must stop it from inside that stretch.
    m_context->setDna(std::string(300000, 'A'));
    query()->setText(std::string(3000, 'A').c_str());
    window().SBBASEClick(true);
    const std::string before = result()->text();
    QSignalSpy cancelled(jobs(), &strandly::widgets::JobRunner::cancelled);
    QSignalSpy failed(jobs(), &strandly::widgets::JobRunner::failed);
    QSignalSpy finished(jobs(), &strandly::widgets::JobRunner::finished);
    window().BtnExeClick();
    QVERIFY(window().searching());
    QTest::qWait(300);  // let the worker get into the seeds
    execute()->click();
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 60000);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!window().searching());
    QCOMPARE(result()->text(), before);
    QCOMPARE(wordSize()->value(), 11);
    QCOMPARE(execute()->text(), QString("Execute"));
  }

  void newDnaTextCancelsTheSearch() {
    loadRepetitiveInput(30);
    QSignalSpy cancelled(jobs(), &strandly::widgets::JobRunner::cancelled);
    window().BtnExeClick();
    QVERIFY(window().searching());
    dnaPage()->setText("ACGT");
    QTRY_VERIFY_WITH_TIMEOUT(!window().searching(), 60000);
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(result()->length(), 0);
  }

  void newDnaTextRestoresDefaults() {
    wordSize()->setValue(7);
    dnaPage()->setText("ACGT");
    QCOMPARE(wordSize()->value(), 11);
  }
};

QTEST_MAIN(SimilarityWindowTest)
#include "similarity_window_test.moc"
