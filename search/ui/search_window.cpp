#include "search/ui/search_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/alphabet.h"
#include "search/matching.h"
#include "widgets/accessible_names.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"
#include "widgets/sequence_input.h"
#include "widgets/tool_context.h"
#include "widgets/window_helpers.h"

namespace strandly::search {

using widgets::MessageBox;
using widgets::SequenceEdit;
using widgets::ToolContext;

namespace {

constexpr const char* kNoMoreAskAgain =
    "There are no more search text.\nDo you want to search from the top again ?";
constexpr const char* kNoMore = "There are no more search text.";

// Pages whose text is sequence letters, where ambiguity codes make sense.
bool allowsAmbiguity(ToolContext::Page page) {
  return page == ToolContext::DNA || page == ToolContext::Complement ||
         page == ToolContext::Reverse;
}

}  // namespace

TFm_Search::TFm_Search(widgets::ToolContext& context, QWidget* parent)
    : ToolWindow(context, parent,
                 Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_context(context) {
  setObjectName("Fm_Search");
  setWindowTitle("Search");

  m_input = new widgets::SequenceInput({"re_search", "SBBASE", "SBbaseL", "SBComp", "SBReset"},
                                       "Search Text :", widgets::SequenceInput::ResetPlace::First);
  m_input->label()->setObjectName("Label1");
  re_search = m_input->box();
  re_search->setMinimumHeight(46);
  addFontBox(re_search);
  Btn_FindNext = new QPushButton("Find Next");
  Btn_FindNext->setObjectName("Btn_FindNext");
  Btn_FindNext->setDefault(true);
  Btn_FindPrev = new QPushButton("Find Prev.");
  Btn_FindPrev->setObjectName("Btn_FindPrev");
  CB_Top = new QCheckBox("Search from the top");
  CB_Top->setObjectName("CB_Top");
  CB_Ambi = new QCheckBox("Use Ambiguous Code");
  CB_Ambi->setObjectName("CB_Ambi");
  CB_Case = new QCheckBox("Distinguish Upper and Lower Case");
  CB_Case->setObjectName("CB_Case");

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(Btn_FindNext);
  buttons->addWidget(Btn_FindPrev);
  buttons->addStretch();
  auto* options = new QVBoxLayout;
  options->setSpacing(0);
  for (QCheckBox* c : {CB_Top, CB_Ambi, CB_Case})
    options->addWidget(c);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->addWidget(m_input, 0, 0, 2, 2);
  grid->addLayout(buttons, 1, 2, 2, 1);
  grid->addLayout(options, 2, 0, 1, 2);
  setFixedSize(463, 156);
  setTabOrder(m_input->resetButton(), Btn_FindNext);
  setTabOrder(Btn_FindNext, Btn_FindPrev);
  setTabOrder(Btn_FindPrev, CB_Top);
  setTabOrder(CB_Top, CB_Ambi);
  setTabOrder(CB_Ambi, CB_Case);

  for (QPushButton* b : {Btn_FindNext, Btn_FindPrev})
    b->setEnabled(false);

  connect(Btn_FindNext, &QPushButton::clicked, this, [this] { Btn_FindNextClick(); });
  connect(Btn_FindPrev, &QPushButton::clicked, this, [this] { Btn_FindPrevClick(); });
  for (QCheckBox* c : {CB_Top, CB_Ambi, CB_Case}) {
    connect(c, &QCheckBox::clicked, this, [this] { optionClick(); });
  }
  connect(m_input, &widgets::SequenceInput::resetClicked, this, [this] { SBResetClick(); });
  connect(m_input, &widgets::SequenceInput::edited, this, [this] { searchTextChanged(); });
  m_input->setIgnoreChanges([this] { return m_context.fontChanging(); });
  // Enter in the search box searches.
  m_input->setEnterAction([this] {
    if (Btn_FindNext->isEnabled())
      Btn_FindNextClick();
  });
  widgets::NameControls(*this);
}

QWidget* TFm_Search::firstFocus() const {
  return re_search;
}

bool TFm_Search::hasSearchText() const {
  return re_search->length() != 0;
}

void TFm_Search::setAmbiguousEnabled(bool enabled) {
  if (!enabled)
    CB_Ambi->setChecked(false);
  CB_Ambi->setEnabled(enabled);
}

void TFm_Search::selectionMovedFromTop() {
  CB_Top->setChecked(false);
  // Find Prev. has nothing to look for without a search text, as Find Next has not.
  Btn_FindPrev->setEnabled(hasSearchText());
}

SequenceEdit* TFm_Search::searchedBox() {
  return m_context.activeBox();
}

void TFm_Search::prepareBox() {
  if (!allowsAmbiguity(m_context.activePage()) && CB_Ambi->isChecked()) {
    CB_Ambi->setChecked(false);
  }
}

void TFm_Search::optionClick() {
  if (CB_Top->isChecked()) {
    Btn_FindPrev->setEnabled(false);
    m_context.pageBox(ToolContext::DNA)->setSelection(0, 0);
  }
}

void TFm_Search::Btn_FindNextClick() {
  const std::string pattern = re_search->text();
  if (pattern.empty())
    return;
  for (;;) {
    prepareBox();
    SequenceEdit* box = searchedBox();
    if (CB_Top->isChecked())
      box->setSelection(0, 0);
    const qsizetype length = box->selectionLength();
    const auto start = static_cast<std::int32_t>(box->selectionStart() + (length != 0 ? 1 : 0));
    const MatchMode mode = ModeFor(CB_Ambi->isChecked(), CB_Case->isChecked());
    const std::int32_t found = FindNext(mode, box->text(), pattern, start);
    if (found >= 0) {
      box->setSelection(found, static_cast<qsizetype>(pattern.size()));
      Btn_FindPrev->setEnabled(true);
      CB_Top->setChecked(false);
      return;
    }
    box->setSelection(box->selectionStart(), 0);
    if (!MessageBox::confirm(this, kNoMoreAskAgain))
      return;
    CB_Top->setChecked(true);
    optionClick();
  }
}

void TFm_Search::Btn_FindPrevClick() {
  const std::string pattern = re_search->text();
  if (pattern.empty())
    return;
  prepareBox();
  SequenceEdit* box = searchedBox();
  const qsizetype limit = box->selectionStart() + box->selectionLength() - 2;
  const MatchMode mode = ModeFor(CB_Ambi->isChecked(), CB_Case->isChecked());
  const std::int32_t found =
      limit < 0 ? -1 : FindPrev(mode, box->text(), pattern, static_cast<std::int32_t>(limit));
  if (found >= 0) {
    box->setSelection(found, static_cast<qsizetype>(pattern.size()));
    return;
  }
  box->setSelection(box->selectionStart(), 0);
  MessageBox::information(this, kNoMore);
}

void TFm_Search::searchTextChanged() {
  if (m_context.fontChanging())
    return;
  if (re_search->length() == 0) {
    Btn_FindNext->setEnabled(false);
    Btn_FindPrev->setEnabled(false);
    CB_Top->setChecked(false);
  } else {
    Btn_FindNext->setEnabled(true);
    CB_Top->setChecked(true);
    optionClick();
  }
}

void TFm_Search::SBBASEClick() {
  m_input->extractClick(true);
}

void TFm_Search::SBbaseLClick() {
  m_input->extractClick(false);
}

void TFm_Search::SBCompClick() {
  m_input->complementClick();
}

void TFm_Search::SBResetClick() {
  m_input->clear();
  re_search->setFocus();
}

}  // namespace strandly::search
