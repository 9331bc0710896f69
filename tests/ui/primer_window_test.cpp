// The Tm option dialog and both primer windows on a stand-in context, offscreen.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "tests/ui/fake_tool_context.h"

#include "primer/primer_search.h"
#include "primer/ui/primer_check_window.h"
#include "primer/ui/primer_window.h"
#include "primer/ui/tm_dialog.h"
#include "widgets/job_runner.h"
#include "widgets/message_box.h"
#include "widgets/radio_group.h"
#include "widgets/sequence_edit.h"

using strandly::primer::TFmPrimer;
using strandly::primer::TFmPrimerCheck;
using strandly::primer::TFmTm;
using strandly::widgets::MessageBox;
using strandly::widgets::RadioGroup;
using strandly::widgets::SequenceEdit;

class PrimerWindowTest : public QObject {
  Q_OBJECT

 private:
  // Made in the program's order: the Tm options first, both primer windows share them.
  std::unique_ptr<FakeToolContext> m_context;
  std::unique_ptr<TFmTm> m_tm;
  std::unique_ptr<TFmPrimer> m_search;
  std::unique_ptr<TFmPrimerCheck> m_check;

  template <typename T>
  T* find(QWidget& w, const char* name) {
    return w.findChild<T*>(name);
  }
  TFmPrimer& search() { return *m_search; }
  TFmPrimerCheck& check() { return *m_check; }
  TFmTm& tm() { return *m_tm; }
  SequenceEdit* dnaPage() { return m_context->pageBox(FakeToolContext::DNA); }

 private slots:
  void initTestCase() { MessageBox::setNonInteractive(true); }
  void init() {
    m_context = std::make_unique<FakeToolContext>();
    m_tm = std::make_unique<TFmTm>();
    m_search = std::make_unique<TFmPrimer>(*m_context, *m_tm);
    m_check = std::make_unique<TFmPrimerCheck>(*m_context, *m_tm);
    // The main window's page switches, as the program couples them to the search window.
    m_context->onPageShown = [this](FakeToolContext::Page page) {
      m_search->setFindEnabledOnDnaPage(page == FakeToolContext::DNA);
    };
    MessageBox::clearPresetAnswers();
    MessageBox::takeShownTexts();
  }
  void cleanup() {
    m_check.reset();
    m_search.reset();
    m_tm.reset();
    m_context.reset();
  }

  void tmDialogDefaultCancelAndSaltCheck() {
    auto& dialog = tm();
    auto* salt = find<QLineEdit>(tm(), "Edit_SaltConc");
    auto* formamide = find<QLineEdit>(tm(), "Edit_FConc");
    dialog.show();
    salt->setText("0.1");
    formamide->setText("2");
    dialog.Button3Click();  // OK keeps them
    QCOMPARE(dialog.options().saltConc, std::string("0.1"));
    dialog.show();
    dialog.Button1Click();  // Default...
    QCOMPARE(salt->text(), QString("0.05"));
    QCOMPARE(formamide->text(), QString("0"));
    dialog.Button2Click();  // ...then Cancel: what was there when it opened
    QCOMPARE(salt->text(), QString("0.1"));
    QCOMPARE(formamide->text(), QString("2"));
    dialog.show();
    salt->setText("0");
    dialog.Button3Click();
    QCOMPARE(MessageBox::takeShownTexts(), QStringList{"Salt Conc. must be larger than 0 [mol/L]"});
    QVERIFY(dialog.isVisible());  // stays open
    dialog.Button2Click();
  }

  void tmDialogShowsTheNearestNeighbourSolutionForThatMethod() {
    auto& dialog = tm();
    auto* na = find<QDoubleSpinBox>(tm(), "Edit_Na");
    auto* salt = find<QLineEdit>(tm(), "Edit_SaltConc");
    // The primer check window's Option button opens the fields of its method.
    auto* method = find<QComboBox>(check(), "ComboBox1");
    QCOMPARE(method->itemText(3), QString("Nearest neighbour"));
    method->setCurrentIndex(3);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.Button2Click(); });
    find<QPushButton>(check(), "Button1")->click();
    QVERIFY(dialog.showsNearestNeighbour());
    dialog.show();
    QVERIFY(na->isVisible());
    QVERIFY(!salt->isVisible());
    na->setValue(100);
    find<QComboBox>(tm(), "ComboBox_Salt")->setCurrentIndex(1);
    dialog.Button3Click();  // OK keeps them
    QCOMPARE(dialog.options().nn.MonovalentMm, 100.0);
    QCOMPARE(dialog.options().nn.Salt, strandly::primer::SaltCorrection::Owczarzy2004);
    dialog.show();
    dialog.Button1Click();  // Default on the fields shown...
    QCOMPARE(na->value(), 50.0);
    dialog.Button2Click();  // ...then Cancel
    QCOMPARE(na->value(), 100.0);
    dialog.show();
    na->setValue(0);
    find<QDoubleSpinBox>(tm(), "Edit_Mg")->setValue(0);
    dialog.Button3Click();
    QCOMPARE(MessageBox::takeShownTexts(),
             QStringList{"Na+ must be larger than 0 unless Mg2+ exceeds dNTPs"});
    QVERIFY(dialog.isVisible());
    dialog.Button2Click();
    // The other methods keep the salt and formamide fields.
    dialog.setNearestNeighbour(false);
    dialog.show();
    QVERIFY(salt->isVisible());
    QVERIFY(!na->isVisible());
    dialog.Button2Click();
  }

  void primerSearchWorkedExample() {
    m_context->setDna("ACGTACGTACGTACGTACGTAC");
    auto& window = search();
    window.show();
    find<QSpinBox>(search(), "SEPrimLenSub")->setValue(0);
    find<QSpinBox>(search(), "SETmMain")->setValue(50);
    find<QSpinBox>(search(), "SETmSub")->setValue(100);
    for (const char* group : {"RGLastBase", "RGMaxPolyX", "RGMaxComp"}) {
      find<RadioGroup>(search(), group)->setItemIndex(1);
    }
    window.PrimBtnFindClick();
    QTRY_VERIFY_WITH_TIMEOUT(!window.searching(), 60000);
    const std::string report = find<SequenceEdit>(search(), "REPrimer")->text();
    QVERIFY(report.rfind("Tm calculation method is 'AUTO'. Salt Conc.= 0.05 [mol/L]. "
                         "Formamide Conc.= 0 [mol/L].\n3 candidates were found.\n\n",
                         0) == 0);
    QVERIFY(report.find("5'-ACGTACGTACGTACGTACGT-3',           1-20 nt, sense, 20 mer, GC%: 50.0, "
                        "Tm: 55.4, Comp.Score: 20.0\n") != std::string::npos);

    // Any change of the settings empties the results; leaving the DNA page disables Find.
    find<QSpinBox>(search(), "SETmSub")->setValue(99);
    QCOMPARE(find<SequenceEdit>(search(), "REPrimer")->length(), 0);
    QVERIFY(m_context->requestPage(FakeToolContext::DNAN));
    QVERIFY(!find<QPushButton>(search(), "PrimBtnFind")->isEnabled());
    QVERIFY(m_context->requestPage(FakeToolContext::DNA));
    QVERIFY(find<QPushButton>(search(), "PrimBtnFind")->isEnabled());
  }

  // Every rule at "Don't Care" on a few kilobases: a report far over the lowered limit of
  // the pane, shown from its file, equal to the report the core writes, unwrapped.
  void primerSearchOverThePaneLimitIsShownFromAFile() {
    std::string dna;
    std::uint32_t x = 7;
    for (int i = 0; i < 3000; ++i) {
      x = x * 1103515245u + 12345u;
      dna += "ACGT"[(x >> 16) & 3];
    }
    m_context->setDna(dna);
    auto& window = search();
    window.show();
    find<QSpinBox>(search(), "SETmSub")->setValue(100);
    for (const char* group : {"RGLastBase", "RGMaxPolyX", "RGMaxComp"})
      find<RadioGroup>(search(), group)->setItemIndex(1);
    window.setPaneMemoryLimit(10000);
    window.PrimBtnFindClick();
    QTRY_VERIFY_WITH_TIMEOUT(!window.searching(), 60000);
    QCOMPARE(MessageBox::takeShownTexts(), QStringList());
    auto* pane = find<SequenceEdit>(search(), "REPrimer");
    QVERIFY(pane->isFileBacked());
    QCOMPARE(pane->wrapMode(), SequenceEdit::WrapMode::None);
    std::string expected;
    QVERIFY(strandly::primer::WritePrimerReport(
                m_context->dnaText(), window.currentSettings(),
                [&expected](std::string_view piece) { expected.append(piece); })
                .ok());
    std::erase(expected, '\r');
    QVERIFY(expected.size() > 100000);
    QVERIFY(std::string(pane->view()) == expected);
  }

  // Cancel (Esc, then the button midway) leaves the pane, the DNA page's selection, the progress
  // bar and the button as they were; the window can search again at once.
  void primerSearchCancelledLeavesTheStateUnchanged() {
    std::string dna;
    std::uint32_t x = 11;
    for (int i = 0; i < 3'000'000; ++i) {
      x = x * 1103515245u + 12345u;
      dna += "ACGT"[(x >> 16) & 3];
    }
    m_context->setDna(dna);
    auto& window = search();
    window.show();
    auto* pane = find<SequenceEdit>(search(), "REPrimer");
    auto* button = find<QPushButton>(search(), "PrimBtnFind");
    auto* bar = find<QProgressBar>(search(), "PBSearch");
    auto* jobs = window.findChild<strandly::widgets::JobRunner*>();
    window.PrimBtnFindClick();
    QTRY_VERIFY_WITH_TIMEOUT(!window.searching(), 60000);
    const std::string before(pane->view());
    QVERIFY(before.rfind("Tm calculation method", 0) == 0);
    SequenceEdit* page = dnaPage();
    page->setSelection(100, 20);

    for (int round = 0; round < 2; ++round) {
      QSignalSpy cancelled(jobs, &strandly::widgets::JobRunner::cancelled);
      QSignalSpy finished(jobs, &strandly::widgets::JobRunner::finished);
      QSignalSpy progress(jobs, &strandly::widgets::JobRunner::progress);
      window.PrimBtnFindClick();
      QVERIFY(window.searching());
      QCOMPARE(button->text(), QString("Cancel"));
      if (round == 0) {
        // The job's end comes through the event loop: a cancel given at once always wins.
        QTest::keyClick(&window, Qt::Key_Escape);
      } else {
        // Clicked from the first progress report: the job is running or its end is still on
        // its way, and a cancel given before the end is delivered wins.
        bool clicked = false;
        const QMetaObject::Connection click =
            connect(jobs, &strandly::widgets::JobRunner::progress, button, [&] {
              if (!clicked && window.searching()) {
                clicked = true;
                button->click();
              }
            });
        QTRY_VERIFY_WITH_TIMEOUT(clicked, 60000);
        disconnect(click);
      }
      QTRY_VERIFY_WITH_TIMEOUT(!window.searching(), 60000);
      QVERIFY(window.isVisible());  // Esc stopped the search, not the window
      QCOMPARE(cancelled.count(), 1);
      QCOMPARE(finished.count(), 0);
      QVERIFY(std::string(pane->view()) == before);
      QCOMPARE(page->selectionStart(), 100);
      QCOMPARE(page->selectionLength(), 20);
      QCOMPARE(bar->value(), 0);
      QCOMPARE(button->text(), QString("Find (F4)"));
    }
    // With no search running, Esc is the window's again.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
  }

  void gcBoundsKeepTheirOrder() {
    auto* lo = find<QSpinBox>(search(), "SE_GC1");
    auto* hi = find<QSpinBox>(search(), "SE_GC2");
    lo->setValue(60);
    QCOMPARE(lo->value(), 59);
    hi->setValue(10);
    QCOMPARE(hi->value(), 60);
  }

  void checkWindowEnablingRules() {
    auto& window = check();
    window.show();
    auto* p1 = find<SequenceEdit>(check(), "REP1");
    auto* p2 = find<SequenceEdit>(check(), "REP2");
    auto* button = find<QPushButton>(check(), "BtnCheck");
    QVERIFY(!p2->isEnabled());
    p1->setFocus();
    QTest::keyClicks(p1, "ggatcc aaaa");
    QCOMPARE(p1->text(), std::string("ggatcc aaaa"));
    p1->setText("acgt 12");
    QVERIFY(find<QToolButton>(check(), "SBBASEP1")->isEnabled());
    QVERIFY(p2->isEnabled());
    QVERIFY(!button->isEnabled());
    window.SBBASEP1Click(true);
    QCOMPARE(p1->text(), std::string("ACGT"));
    QVERIFY(button->isEnabled());
    p2->setText("gg");
    QVERIFY(!button->isEnabled());  // Primer 2 is not ready yet
    window.SBBASEP2Click(false);
    QVERIFY(button->isEnabled());
    p1->setFocus();
    QTest::keyClick(p1, Qt::Key_A);  // typing makes Primer 1 unready
    QVERIFY(!button->isEnabled());
    p1->clear();
    QVERIFY(!p2->isEnabled());
    QVERIFY(!find<QLabel>(check(), "Label2")->isEnabled());
    QCOMPARE(p2->text(), std::string("gg"));  // its text stays
  }

  // The icons of Primer 2 stand right under those of Primer 1, whose row also holds Reset.
  void checkWindowIconRowsLineUp() {
    auto& window = check();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const char* const pairs[][2] = {
        {"SBBASEP1", "SBBASEP2"}, {"SBbaseLP1", "SBBaseLP2"}, {"SBCompP1", "SBCompP2"}};
    for (const auto& pair : pairs) {
      auto* upper = find<QToolButton>(check(), pair[0]);
      auto* lower = find<QToolButton>(check(), pair[1]);
      const int x1 = upper->mapTo(&window, QPoint(0, 0)).x();
      const int x2 = lower->mapTo(&window, QPoint(0, 0)).x();
      QVERIFY2(x1 == x2,
               qPrintable(
                   QStringLiteral("%1 at %2, %3 at %4").arg(pair[0]).arg(x1).arg(pair[1]).arg(x2)));
      QCOMPARE(lower->width(), upper->width());
    }
  }

  // Two 10,000-base primers are checked as a job: the window answers meanwhile (a zero-timer
  // fires while the check runs), Cancel stops it and says so, leaving an empty pane; F5
  // while a check runs replaces it with a new one, whose report is shown.
  void checkOfLongPrimersRunsAsAJob() {
    auto& window = check();
    window.show();
    auto* p1 = find<SequenceEdit>(check(), "REP1");
    auto* p2 = find<SequenceEdit>(check(), "REP2");
    auto* button = find<QPushButton>(check(), "BtnCheck");
    auto* pane = find<SequenceEdit>(check(), "REPrimerCheckResult");
    auto* status = find<QStatusBar>(check(), "SBPrimerCheck");
    std::string primer(10000, 'A');
    for (std::size_t k = 0; k < primer.size(); ++k)
      primer[k] = "ACGGTCATTG"[(k * 7 + k / 13) % 10];
    p1->setText(primer);
    window.SBBASEP1Click(true);
    p2->setText(std::string(primer.rbegin(), primer.rend()));
    window.SBBASEP2Click(true);
    find<QComboBox>(check(), "ComboBox1")->setCurrentIndex(3);  // nearest neighbour

    window.BtnCheckClick();
    QVERIFY(window.checking());
    QCOMPARE(button->text(), QString("Cancel"));
    bool answered = false;
    QTimer::singleShot(0, &window, [&] {
      answered = window.checking();
      // The job's end comes through the event loop: a cancel given here always wins.
      button->click();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!window.checking(), 60000);
    QVERIFY(answered);
    QCOMPARE(pane->length(), 0);
    QCOMPARE(status->currentMessage(), QString("Check cancelled."));
    QCOMPARE(button->text(), QString("Check (F5)"));

    window.BtnCheckClick();
    find<QComboBox>(check(), "ComboBox1")->setCurrentIndex(1);
    window.startCheck();  // F5: the running check gives way to one by the method chosen now
    QVERIFY(window.checking());
    QTRY_VERIFY_WITH_TIMEOUT(!window.checking(), 60000);
    QVERIFY(status->currentMessage().isEmpty());
    const std::string report = pane->text();
    QVERIFY2(report.rfind("Tm calculation method is 'GC=4, AT=2'.", 0) == 0,
             report.substr(0, 200).c_str());
    QVERIFY(report.find("Maximum Comp.Score between Primer 1 and 2") != std::string::npos);
    QCOMPARE(button->text(), QString("Check (F5)"));

    // Closing the window cancels a check that runs.
    window.BtnCheckClick();
    QVERIFY(window.checking());
    window.close();
    QTRY_VERIFY_WITH_TIMEOUT(!window.checking(), 60000);
    QCOMPARE(pane->length(), 0);
  }

  void checkReportWallaceExample() {
    auto& window = check();
    window.show();
    find<SequenceEdit>(check(), "REP1")->setText("ACGTACGTACGTACGTACGT");
    window.SBBASEP1Click(true);
    find<QComboBox>(check(), "ComboBox1")->setCurrentIndex(1);
    window.BtnCheckClick();
    const std::string report = find<SequenceEdit>(check(), "REPrimerCheckResult")->text();
    QVERIFY2(report.rfind("Tm calculation method is 'GC=4, AT=2'.\n\n"
                          "Primer 1: 5'-ACG TAC GTA CGT ACG TAC GT-3'\n"
                          "  20 mer, GC%: 50.0, Tm: 60.0, Comp.Score: 20.0\n"
                          "  mw: 6117.10, 30.79 ug/OD260, 100uM= 611.71 ng/uL\n\n",
                          0) == 0,
             report.c_str());
    window.close();
    QCOMPARE(find<SequenceEdit>(check(), "REP1")->length(), 0);
  }
};

QTEST_MAIN(PrimerWindowTest)
#include "primer_window_test.moc"
