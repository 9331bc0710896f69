// A collected report shown with the index its collector built as the pieces came in, against
// the same text indexed by the box itself; and a job that is cancelled after its report was
// collected, indexed and mapped.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "widgets/job_runner.h"
#include "widgets/mapped_text.h"
#include "widgets/report_collector.h"
#include "widgets/sequence_edit.h"
#include "widgets/text_index.h"

using strandly::widgets::JobRunner;
using strandly::widgets::ReportCollector;
using strandly::widgets::SequenceEdit;
using strandly::widgets::TextIndex;
using WrapMode = SequenceEdit::WrapMode;
using Pieces = std::vector<std::string>;

Q_DECLARE_METATYPE(Pieces)

namespace {

// CR LF and lone CR as '\n', written out plainly.
std::string lfOnly(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back('\n');
    if (i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
  }
  return out;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

// The lines as the box shows them: with no wrapping a row is a line.
std::vector<std::string> shownLines(const SequenceEdit& box) {
  std::vector<std::string> lines;
  for (qsizetype row = 0; row < box.rowCount(); ++row) {
    const qsizetype start = box.offsetAt(row, 0);
    const qsizetype end = box.offsetAt(row, LLONG_MAX);
    lines.emplace_back(
        box.view().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  }
  return lines;
}

// Descriptors and mappings of this process that name a report's temporary file.
int openReportFiles() {
  int found = 0;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
    if (fd.symLinkTarget().contains(QLatin1String("strandly-report-")))
      ++found;
  }
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (maps.open(QIODevice::ReadOnly))
    found += static_cast<int>(maps.readAll().count("strandly-report-"));
  return found;
}

// A report of many lines of random lengths (some empty, some long, CR LF and lone CR breaks),
// cut into pieces at random places, CR LF pairs split between pieces included.
Pieces randomPieces() {
  QRandomGenerator rng(20261213);
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    const int length = rng.bounded(8) == 0 ? 0 : rng.bounded(rng.bounded(20) == 0 ? 2000 : 90);
    for (int i = 0; i < length; ++i)
      text.push_back("ACGT -|0123"[rng.bounded(11)]);
    text += rng.bounded(10) == 0 ? "\r" : "\r\n";
  }
  text += "last line without a break";
  Pieces pieces;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = 1 + static_cast<std::size_t>(rng.bounded(700));
    pieces.push_back(text.substr(at, n));
    at += n;
  }
  return pieces;
}

}  // namespace

class ReportPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void prebuiltIndexShowsTheSameLines_data();
  void prebuiltIndexShowsTheSameLines();
  void indexOfAnotherTextIsNotUsed();
  void cancelAfterIndexLeavesPaneAndRemovesFile_data();
  void cancelAfterIndexLeavesPaneAndRemovesFile();
};

void ReportPaneTest::prebuiltIndexShowsTheSameLines_data() {
  QTest::addColumn<Pieces>("pieces");
  QTest::newRow("CR LF split between pieces, last line without a break")
      << Pieces{"Query  1  ACGT\r", "\nSbjct  1  AC-T\r\n", std::string(100, 'A'), "\r\nend"};
  QTest::newRow("final break: an empty last line") << Pieces{"a\r\nbb", "\r\n"};
  QTest::newRow("lone CR and empty lines") << Pieces{"x\ry\r\r", "z\n\n"};
  QTest::newRow("empty report") << Pieces{};
  QTest::newRow("empty pieces") << Pieces{"", "", ""};
  QTest::newRow("one long line") << Pieces{std::string(5000, 'G'), std::string(3000, 'C')};
  QTest::newRow("random lines and pieces") << randomPieces();
}

// In memory and from a file, unwrapped and wrapped at blanks: the same lines, the same
// longest line (the horizontal bar), the same rows.
void ReportPaneTest::prebuiltIndexShowsTheSameLines() {
  QFETCH(Pieces, pieces);
  std::string written;
  for (const std::string& p : pieces)
    written += p;
  const std::string expected = lfOnly(written);
  const std::vector<std::string> expectedLines = splitLines(expected);

  for (const bool toFile : {false, true}) {
    for (const WrapMode mode : {WrapMode::None, WrapMode::AtBlanks}) {
      ReportCollector collector(toFile ? 0 : 1'000'000);
      for (const std::string& p : pieces)
        QVERIFY(collector.write(p));
      QVERIFY(collector.finish());
      QVERIFY(!collector.write("late"));  // a finished collector takes nothing more

      SequenceEdit prebuilt;
      SequenceEdit own;
      for (SequenceEdit* box : {&prebuilt, &own}) {
        box->setWrapMode(mode);
        box->resize(300, 200);
      }
      // The box's own index: from the same file, or from the text as the writer wrote it.
      if (toFile) {
        QVERIFY(collector.mappedText() != nullptr || expected.empty());
        if (collector.mappedText())
          own.setMappedText(collector.mappedText());
      } else {
        own.setText(std::string_view(written));
      }
      QVERIFY(collector.showIn(prebuilt));
      QCOMPARE(prebuilt.isFileBacked(), toFile && !expected.empty());

      QCOMPARE(std::string(prebuilt.view()), expected);
      QCOMPARE(prebuilt.lineCount(), static_cast<qsizetype>(expectedLines.size()));
      QCOMPARE(prebuilt.lineCount(), own.lineCount());
      QCOMPARE(prebuilt.rowCount(), own.rowCount());
      QCOMPARE(prebuilt.horizontalScrollBar()->maximum(), own.horizontalScrollBar()->maximum());
      if (mode == WrapMode::None) {
        QVERIFY(shownLines(prebuilt) == expectedLines);
        QVERIFY(shownLines(own) == expectedLines);
      }
      for (const qsizetype offset : {qsizetype{0}, prebuilt.length() / 2, prebuilt.length()})
        QCOMPARE(prebuilt.rowColumnOf(offset), own.rowColumnOf(offset));
    }
  }
}

// An index that does not belong to the text (another length) is dropped and the box indexes
// the text itself.
void ReportPaneTest::indexOfAnotherTextIsNotUsed() {
  TextIndex stale;
  stale.lineStarts = {0, 3, 7};
  stale.longestLine = 40;
  stale.size = 12;
  SequenceEdit box;
  box.setWrapMode(WrapMode::None);
  box.setText(std::string("ab\ncd"), std::move(stale));
  QCOMPARE(box.lineCount(), qsizetype{2});
  QCOMPARE(box.rowColumnOf(4), (SequenceEdit::RowColumn{1, 1}));
}

void ReportPaneTest::cancelAfterIndexLeavesPaneAndRemovesFile_data() {
  QTest::addColumn<bool>("jobStillRunning");
  QTest::newRow("cancel while the job still runs") << true;
  QTest::newRow("cancel after the job ended, before its end is delivered") << false;
}

// As the result windows do it: the job collects a report larger than the pane holds, so it
// goes to a file, and finishes it there (index built, file mapped); the window shows it when
// `finished` arrives and drops it on a cancel. A cancel after all of that leaves the pane as it
// was, and nothing of the temporary file remains once the job is gone.
void ReportPaneTest::cancelAfterIndexLeavesPaneAndRemovesFile() {
  QFETCH(bool, jobStillRunning);
  QCOMPARE(openReportFiles(), 0);
  SequenceEdit pane;
  pane.setWrapMode(WrapMode::None);
  pane.setText("the result shown before");
  JobRunner runner;
  struct Outcome {
    ReportCollector Report{64};
  };
  auto outcome = std::make_shared<Outcome>();
  QObject::connect(&runner, &JobRunner::finished, &pane, [&] {
    if (outcome)
      outcome->Report.showIn(pane);
  });
  QObject::connect(&runner, &JobRunner::cancelled, &pane, [&] { outcome.reset(); });
  std::atomic<bool> built{false};
  std::atomic<bool> ended{false};
  QVERIFY(runner.start([outcome, &built, &ended, jobStillRunning](const strandly::ProgressSink&,
                                                                  const std::atomic<bool>& cancel) {
    for (int i = 0; i < 1000; ++i)
      outcome->Report.write("5'-ACGTACGTACGTACGTAC-3',  1-20 nt, sense\r\n");
    outcome->Report.finish();
    built = true;
    while (jobStillRunning && !cancel)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ended = true;
  }));
  // Waited for without handling events: the job's end, once posted, is not delivered.
  const auto waitFor = [](const std::atomic<bool>& flag) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
  };
  QVERIFY(waitFor(built));
  QVERIFY(outcome->Report.mappedText() != nullptr);
  QVERIFY(openReportFiles() > 0);
  if (!jobStillRunning)
    QVERIFY(waitFor(ended));
  QSignalSpy cancelled(&runner, &JobRunner::cancelled);
  QSignalSpy finished(&runner, &JobRunner::finished);
  runner.cancel();
  outcome.reset();  // the window lets go of the outcome as it asks to cancel
  QVERIFY(cancelled.wait(5000));
  QCOMPARE(finished.count(), 0);
  QCOMPARE(pane.text(), std::string("the result shown before"));
  QVERIFY(!pane.isFileBacked());
  QCOMPARE(openReportFiles(), 0);
}

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ReportPaneTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "report_pane_test.moc"
