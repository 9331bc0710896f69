// The similarity search window against a real main window, offscreen.
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include "tests/ui/window_fixture.h"

#include "mainwindow/settings.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/tool_set.h"
#include "similarity/ui/blastn_window.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using strandly::mainwindow::AppSettings;
using strandly::mainwindow::TFmStrandly;
using strandly::mainwindow::ToolSet;
using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;

class SimilarityWindowTest : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  strandly::similarity::TFmBlastn& window() { return m_tools->similarityWindow(); }
  SequenceEdit* query() { return window().findChild<SequenceEdit*>("REBlastn"); }
  SequenceEdit* result() { return window().findChild<SequenceEdit*>("REBlastnResult"); }
  QSpinBox* wordSize() { return window().findChild<QSpinBox*>("SEWordSize"); }
  QPushButton* execute() { return window().findChild<QPushButton*>("BtnExe"); }

 private slots:
  void init() {
    startWindows();
    m_main->pageBox(TFmStrandly::DNA)
        ->setText(
            "TTGACAGCTAGCTCAGTCCTAGGTATAATGCTAGCATGCAAGGAGGTTTACATATGGCTAGCAAAGGAGAAGAACTTTTCACTG"
            "G");
    m_main->SBBASEClick();
    window().showOrRaise();
  }
  void cleanup() { stopWindows(); }

  void executeNeedsAnExtractedQuery() {
    query()->setText("gctagcaaagg agaagaac");
    QVERIFY(!execute()->isEnabled());
    window().SBBASEClick(true);
    QCOMPARE(query()->text(), std::string("GCTAGCAAAGGAGAAGAAC"));
    QVERIFY(execute()->isEnabled());
    window().BtnExeClick();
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
    window().BtnExeClick();
    QCOMPARE(wordSize()->value(), 6);
    QList<int> sizes;
    for (const QList<QVariant>& change : tried)
      sizes.append(change.at(0).toInt());
    QCOMPARE(sizes, (QList<int>{10, 9, 8, 7, 6}));
    QVERIFY(result()->text().rfind("Score = ", 0) == 0);
  }

  void dustMasksALowComplexityQuery() {
    m_main->pageBox(TFmStrandly::DNA)->setText(std::string(300, 'A'));
    m_main->SBBASEClick();
    query()->setText(std::string(80, 'A').c_str());
    window().SBBASEClick(true);
    auto* dust = window().findChild<QCheckBox*>("CBDust");
    QVERIFY(dust != nullptr && !dust->isChecked());
    window().BtnExeClick();
    QVERIFY(result()->text().rfind("Score = ", 0) == 0);
    dust->setChecked(true);
    QCOMPARE(result()->length(), 0);  // a changed parameter empties the result
    window().BtnExeClick();
    QVERIFY(result()->text().rfind("Not Found.", 0) == 0);
  }

  void wordSizeZeroFindsNothing() {
    query()->setText("ATGGCTAGCAAAGG");
    window().SBBASEClick(true);
    wordSize()->setValue(0);
    window().BtnExeClick();
    QVERIFY(result()->text().rfind("Not Found.\n\n------------------------------\nQuery: \n", 0) ==
            0);
  }

  void newDnaTextRestoresDefaults() {
    wordSize()->setValue(7);
    m_main->pageBox(TFmStrandly::DNA)->setText("ACGT");
    QCOMPARE(wordSize()->value(), 11);
  }
};

QTEST_MAIN(SimilarityWindowTest)
#include "similarity_window_test.moc"
