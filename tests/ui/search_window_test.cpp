// The search window and the selector driven on a stand-in context, offscreen.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "tests/ui/fake_tool_context.h"

#include "search/ui/search_window.h"
#include "search/ui/selector_window.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using Page = FakeToolContext::Page;
using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;

class SearchWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FakeToolContext> m_context;
  std::unique_ptr<strandly::search::TFm_Search> m_search;
  std::unique_ptr<strandly::search::TFm_Selector> m_selector;

  strandly::search::TFm_Search& search() { return *m_search; }
  strandly::search::TFm_Selector& selector() { return *m_selector; }
  SequenceEdit* box(Page page) { return m_context->pageBox(page); }
  SequenceEdit* searchBox() { return search().findChild<SequenceEdit*>("re_search"); }
  QCheckBox* check(const char* name) { return search().findChild<QCheckBox*>(name); }
  QPushButton* button(const char* name) { return search().findChild<QPushButton*>(name); }
  QLineEdit* edit(const char* name) { return selector().findChild<QLineEdit*>(name); }

  void loadExtracted(const char* dna) { m_context->setDna(dna); }
  void setPattern(const char* pattern) { searchBox()->setText(pattern); }
  // The selection of a box as "start+length".
  static QString sel(const SequenceEdit* b) {
    return QStringLiteral("%1+%2").arg(b->selectionStart()).arg(b->selectionLength());
  }

 private slots:
  void initTestCase() { MessageBox::setNonInteractive(true); }
  void init() {
    m_context = std::make_unique<FakeToolContext>();
    m_search = std::make_unique<strandly::search::TFm_Search>(*m_context);
    m_selector = std::make_unique<strandly::search::TFm_Selector>(*m_context);
    // What the main window tells these windows through the program's tool set: the page
    // shown, a selection that leaves the top, an emptied document.
    m_context->onPageShown = [this](Page page) {
      m_search->setAmbiguousEnabled(page == Page::DNA || page == Page::Complement ||
                                    page == Page::Reverse);
    };
    for (int i = Page::DNA; i <= Page::AAN; ++i) {
      const auto page = static_cast<Page>(i);
      connect(box(page), &SequenceEdit::selectionChanged, m_search.get(), [this, page] {
        if (page == m_context->activePage() && box(page)->selectionStart() > 0)
          m_search->selectionMovedFromTop();
      });
    }
    connect(m_context.get(), &FakeToolContext::dnaTextChanged, m_selector.get(), [this] {
      if (m_context->dnaText().empty())
        m_selector->resetEdits();
    });
    MessageBox::clearPresetAnswers();
    MessageBox::takeShownTexts();
  }
  void cleanup() {
    m_selector.reset();
    m_search.reset();
    m_context.reset();
  }

  void typingChecksSearchFromTheTop() {
    loadExtracted("ACGTACGT");
    box(Page::DNA)->setSelection(5, 0);
    QTest::keyClicks(searchBox(), "gt");
    QVERIFY(check("CB_Top")->isChecked());
    QCOMPARE(sel(box(Page::DNA)), QString("0+0"));
    QVERIFY(!button("Btn_FindPrev")->isEnabled());
    QVERIFY(button("Btn_FindNext")->isEnabled());
    QVERIFY(search().findChild<QToolButton*>("SBBASE")->isEnabled());
    QVERIFY(!search().findChild<QToolButton*>("SBComp")->isEnabled());
  }

  void ambiguityAndCaseChooseThePrimitive() {
    loadExtracted("TTCCAGTT");
    setPattern("R");
    check("CB_Ambi")->setChecked(true);
    search().Btn_FindNextClick();
    QCOMPARE(sel(box(Page::DNA)), QString("4+1"));  // the first A or G
    QVERIFY(button("Btn_FindPrev")->isEnabled());
    QVERIFY(!check("CB_Top")->isChecked());

    setPattern("ttcc");  // case ignored unless asked for
    check("CB_Ambi")->setChecked(false);
    search().Btn_FindNextClick();
    QCOMPARE(sel(box(Page::DNA)), QString("0+4"));
    setPattern("ttcc");
    check("CB_Case")->setChecked(true);
    MessageBox::presetAnswers({MessageBox::Answer::No});
    search().Btn_FindNextClick();
    QCOMPARE(sel(box(Page::DNA)), QString("0+0"));
    QCOMPARE(
        MessageBox::takeShownTexts(),
        QStringList{"There are no more search text.\nDo you want to search from the top again ?"});
  }

  void aminoAcidPageNeverUsesAmbiguity() {
    loadExtracted("ATGCGTGCCAGA");  // M R A R
    m_context->fillPage(Page::AminoAcid, "MRAR");
    QVERIFY(m_context->requestPage(Page::AminoAcid));
    setPattern("R");
    check("CB_Ambi")->setChecked(true);
    search().Btn_FindNextClick();
    QVERIFY(!check("CB_Ambi")->isChecked());
    QCOMPARE(sel(box(Page::AminoAcid)), QString("1+1"));
  }

  void findNextWalksOverlappingMatches() {
    loadExtracted("AAAAAAAA");
    setPattern("AAA");
    box(Page::DNA)->setSelection(5, 0);
    check("CB_Top")->setChecked(false);
    search().Btn_FindNextClick();
    QCOMPARE(sel(box(Page::DNA)), QString("5+3"));
    MessageBox::presetAnswers({MessageBox::Answer::Yes, MessageBox::Answer::No});
    search().Btn_FindNextClick();  // none after 5: Yes starts at the top again
    QCOMPARE(sel(box(Page::DNA)), QString("0+3"));
    search().Btn_FindNextClick();
    QCOMPARE(sel(box(Page::DNA)), QString("1+3"));
    search().Btn_FindPrevClick();
    QCOMPARE(sel(box(Page::DNA)), QString("0+3"));
  }

  void findPrevNearTheStartReportsAtOnce() {
    loadExtracted("ACGTACGT");
    setPattern("A");
    for (int caret : {0, 1}) {
      box(Page::DNA)->setSelection(caret, 0);
      search().Btn_FindPrevClick();
      QCOMPARE(MessageBox::takeShownTexts(), QStringList{"There are no more search text."});
    }
  }

  void reversePageIsSearchedLikeComplement() {
    loadExtracted("AACCGGTT");
    m_context->fillPage(Page::Reverse, "TTGGCCAA");
    QVERIFY(m_context->requestPage(Page::Reverse));
    setPattern("GGC");
    search().Btn_FindNextClick();
    QCOMPARE(sel(box(Page::Reverse)), QString("2+3"));  // TTGGCCAA
  }

  void toolButtonsConvertTheSearchText() {
    setPattern("g-a 1 t\nc");
    search().SBBASEClick();
    QCOMPARE(searchBox()->text(), std::string("GATC"));
    search().SBCompClick();
    QCOMPARE(searchBox()->text(), std::string("GATC"));
    search().SBbaseLClick();
    QCOMPARE(searchBox()->text(), std::string("gatc"));
    search().SBResetClick();
    QCOMPARE(searchBox()->length(), 0);
    QVERIFY(!button("Btn_FindNext")->isEnabled());
  }

  void selectorSelectsAndClamps() {
    loadExtracted("ACGTACGTAC");
    QTest::keyClicks(edit("Edit_SelStart"), "3x");
    QCOMPARE(edit("Edit_SelStart")->text(), QString("3"));
    auto* select = selector().findChild<QPushButton*>("Btn_Selector");
    QVERIFY(!select->isEnabled());
    QTest::keyClicks(edit("Edit_SelEnd"), "7");
    QVERIFY(select->isEnabled());
    selector().Btn_SelectorClick();
    QCOMPARE(sel(box(Page::DNA)), QString("2+5"));

    edit("Edit_SelEnd")->setText("3");  // start 3, end 3: one character is not a stretch
    QVERIFY(!select->isEnabled());

    edit("Edit_SelStart")->setText("20");
    edit("Edit_SelEnd")->setText("30");
    selector().Btn_SelectorClick();
    QCOMPARE(sel(box(Page::DNA)), QString("9+0"));
    QCOMPARE(edit("Edit_SelStart")->text(), QString("10"));
    QCOMPARE(edit("Edit_SelEnd")->text(), QString("10"));
    QVERIFY(!select->isEnabled());

    // End beyond the text: select up to the last character, as the end box then shows.
    edit("Edit_SelStart")->setText("4");
    edit("Edit_SelEnd")->setText("99");
    selector().Btn_SelectorClick();
    QCOMPARE(sel(box(Page::DNA)), QString("3+7"));
  }

  void selectorDigitEntry() {
    QLineEdit* start = edit("Edit_SelStart");
    start->setFocus();
    QTest::keyClicks(start, "12");
    QCOMPARE(start->text(), QString("12"));
    QTest::keyClick(start, Qt::Key_Backspace);
    QTest::keyClick(start, Qt::Key_Backspace);
    QCOMPARE(start->text(), QString("0"));
    QTest::keyClicks(start, "2147483647");
    QTest::keyClicks(start, "9");  // beyond 32 bits: refused
    QCOMPARE(start->text(), QString("2147483647"));

    // Emptying the DNA text sets both boxes back to "0".
    box(Page::DNA)->setText("A");
    box(Page::DNA)->clear();
    QCOMPARE(start->text(), QString("0"));
  }
};

QTEST_MAIN(SearchWindowTest)
#include "search_window_test.moc"
