// The Font command: a new display font reaches every page and every tool window's text
// while everything that was worked out stays as it was.
#include <QApplication>
#include <QFontDialog>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <map>

#include "tests/ui/window_fixture.h"

#include "app/tool_set.h"
#include "mainwindow/ui/main_window.h"
#include "primer/ui/primer_check_window.h"
#include "primer/ui/primer_window.h"
#include "restriction/ui/map_view.h"
#include "similarity/ui/blastn_window.h"
#include "widgets/message_box.h"
#include "widgets/radio_group.h"
#include "widgets/sequence_edit.h"

using strandly::mainwindow::TFmStrandly;
using strandly::widgets::MessageBox;
using strandly::widgets::RadioGroup;
using strandly::widgets::SequenceEdit;

class FontCommandWindowTest : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  // Every text box of the main window and the tool windows, by name.
  std::map<QString, SequenceEdit*> boxes() {
    std::map<QString, SequenceEdit*> all;
    for (int page = 0; page < TFmStrandly::PageCount; ++page) {
      SequenceEdit* box = m_main->pageBox(TFmStrandly::Page(page));
      all[box->objectName()] = box;
    }
    for (QWidget* window : {static_cast<QWidget*>(&m_tools->primerWindow()),
                            static_cast<QWidget*>(&m_tools->primerCheckWindow()),
                            static_cast<QWidget*>(&m_tools->similarityWindow())}) {
      for (SequenceEdit* box : window->findChildren<SequenceEdit*>())
        all[box->objectName()] = box;
    }
    return all;
  }

 private slots:
  void init() { startWindows(); }
  void cleanup() { stopWindows(); }

  void fontReachesEveryBoxAndKeepsWhatWasWorkedOut() {
    // Every derived page and every tool result filled.
    m_main->pageBox(TFmStrandly::DNA)
        ->setText("ACGTACGTACGTACGTACGTACAAGAATTCGAGCTCGGTACCCGGGGATCCTCTAGAGTCGAC");
    m_main->SBBASEClick();
    m_main->SBTranslationClick();
    m_main->SBCompClick();
    m_main->SBReverseClick();
    m_tools->restrictionMap().SBReMapClick();
    MessageBox::takeShownTexts();
    QVERIFY(m_main->requestPage(TFmStrandly::DNA));

    auto& primer = m_tools->primerWindow();
    primer.show();
    primer.findChild<QSpinBox*>("SEPrimLenSub")->setValue(0);
    primer.findChild<QSpinBox*>("SETmMain")->setValue(50);
    primer.findChild<QSpinBox*>("SETmSub")->setValue(100);
    for (const char* group : {"RGLastBase", "RGMaxPolyX", "RGMaxComp"})
      primer.findChild<RadioGroup*>(group)->setItemIndex(1);
    primer.PrimBtnFindClick();
    QTRY_VERIFY_WITH_TIMEOUT(!primer.searching(), 60000);

    auto& check = m_tools->primerCheckWindow();
    check.show();
    check.findChild<SequenceEdit*>("REP1")->setText("ACGTACGTACGTACGTACGT");
    check.SBBASEP1Click(true);
    check.BtnCheckClick();

    auto& similarity = m_tools->similarityWindow();
    similarity.showOrRaise();
    similarity.findChild<SequenceEdit*>("REBlastn")->setText("GAATTCGAGCTCGGTACC");
    similarity.SBBASEClick(true);
    similarity.BtnExeClick();
    QTRY_VERIFY_WITH_TIMEOUT(!similarity.searching(), 60000);

    std::map<QString, std::string> before;
    for (const auto& [name, box] : boxes())
      before[name] = box->text();
    for (const char* name : {"REAA", "RECOMP", "REReverse", "REDNAA", "REDNAN", "REAAN", "RERESMAP",
                             "REPrimer", "REPrimerCheckResult", "REBlastnResult"}) {
      QVERIFY2(!before[name].empty(), name);
    }
    const QImage map = m_tools->restrictionMap().mapImage();
    QVERIFY(!map.isNull());
    const int page = m_main->activePage();

    // The Font command, its dialog answered with a font of another family and size.
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(15);
    chosen.setItalic(true);
    bool dialogSeen = false;
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr)
        return;
      dialogSeen = true;
      dialog->setCurrentFont(chosen);
      dialog->accept();
    });
    m_main->command("Font1")->trigger();
    QVERIFY(dialogSeen);

    QCOMPARE(m_main->displayFont().family(), chosen.family());
    QCOMPARE(m_main->displayFont().pointSize(), 15);
    for (const auto& [name, box] : boxes()) {
      QCOMPARE(box->text(), before[name]);
      QVERIFY2(box->font().family() == chosen.family() && box->font().pointSize() == 15 &&
                   box->font().italic(),
               qPrintable(name + ": " + box->font().toString()));
    }
    // The map is drawn again in the new font; the derived state stays.
    QVERIFY(m_tools->restrictionMap().mapImage() != map);
    QCOMPARE(m_tools->restrictionMap().mapImage().width(),
             m_tools->restrictionMap().findChild<QScrollArea*>("ScrBx_REMap")->viewport()->width());
    QVERIFY(m_main->basesExtracted());
    QVERIFY(m_main->translated());
    QVERIFY(m_main->complemented());
    QVERIFY(m_main->reversed());
    QVERIFY(m_main->restrictionMapped());
    QCOMPARE(int(m_main->activePage()), page);
  }

  void cancelledDialogChangesNothing() {
    const QFont font = m_main->displayFont();
    bool dialogSeen = false;
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr)
        return;
      dialogSeen = true;
      QFont other(QStringLiteral("DejaVu Sans Mono"));
      other.setPointSize(20);
      dialog->setCurrentFont(other);
      dialog->reject();
    });
    m_main->command("Font1")->trigger();
    QVERIFY(dialogSeen);
    QCOMPARE(m_main->displayFont(), font);
    QCOMPARE(m_main->pageBox(TFmStrandly::DNA)->font(), font);
  }
};

QTEST_MAIN(FontCommandWindowTest)
#include "font_command_window_test.moc"
