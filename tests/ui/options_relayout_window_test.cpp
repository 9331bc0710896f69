// The Options dialog as the user meets it from the View command: only the pages whose count
// changed are laid out again; the others keep their text untouched (no rebuild, no jump of
// their caret).
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "tests/ui/window_fixture.h"

#include "mainwindow/ui/main_window.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using strandly::mainwindow::TFmStrandly;
using strandly::widgets::SequenceEdit;

class OptionsRelayoutWindowTest : public QObject, protected WindowFixture {
  Q_OBJECT

 private slots:
  void init() { startWindows(); }
  void cleanup() { stopWindows(); }

  void onlyChangedPagesAreLaidOutAgain_data() {
    QTest::addColumn<QString>("spin");  // the count stepped up once; empty: none
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("rebuilt");
    QTest::newRow("codons") << "SECodons" << true << QStringList{"REDNAA"};
    QTest::newRow("DNA per line") << "SpinEdit1" << true << QStringList{"REDNAN"};
    QTest::newRow("AA per line") << "SpinEdit2" << true << QStringList{"REAAN"};
    QTest::newRow("nothing changed") << "" << true << QStringList{};
    QTest::newRow("cancelled") << "SpinEdit1" << false << QStringList{};
  }
  void onlyChangedPagesAreLaidOutAgain() {
    QFETCH(QString, spin);
    QFETCH(bool, accept);
    QFETCH(QStringList, rebuilt);
    // 306 bases, 102 codons: more than one line of any layout.
    std::string dna;
    for (int i = 0; i < 34; ++i)
      dna += "ATGGCTCGT";
    m_main->pageBox(TFmStrandly::DNA)->setText(dna);
    m_main->SBBASEClick();
    m_main->SBTranslationClick();

    const QStringList pages{"REDNAA", "REDNAN", "REAAN"};
    std::map<QString, std::string> before;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QString& name : pages) {
      auto* box = m_main->findChild<SequenceEdit*>(name);
      QVERIFY(box->length() > 0);
      before[name] = box->text();
      box->setSelection(7, 3);
      spies.push_back(std::make_unique<QSignalSpy>(box, &SequenceEdit::textChanged));
    }

    bool dialogSeen = false;
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr)
        return;
      dialogSeen = true;
      if (!spin.isEmpty())
        dialog->findChild<QSpinBox*>(spin)->stepBy(1);
      if (accept)
        QTest::mouseClick(dialog->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
      else
        dialog->reject();
    });
    m_main->command("MnuFormat")->trigger();
    QVERIFY(dialogSeen);

    for (int i = 0; i < pages.size(); ++i) {
      auto* box = m_main->findChild<SequenceEdit*>(pages[i]);
      if (rebuilt.contains(pages[i])) {
        QVERIFY2(box->text() != before[pages[i]], qPrintable(pages[i]));
      } else {
        QVERIFY2(spies[std::size_t(i)]->isEmpty(), qPrintable(pages[i]));
        QCOMPARE(box->text(), before[pages[i]]);
        QCOMPARE(box->selectionStart(), qsizetype(7));
        QCOMPARE(box->selectionLength(), qsizetype(3));
      }
    }
  }
};

QTEST_MAIN(OptionsRelayoutWindowTest)
#include "options_relayout_window_test.moc"
