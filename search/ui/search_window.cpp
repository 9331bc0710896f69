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
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/reference_window.h"
#include "search/matching.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"
#include "widgets/window_helpers.h"

namespace strandly::search {

using mainwindow::TFmStrandly;
using widgets::MessageBox;
using widgets::SequenceEdit;

namespace {

constexpr const char* kNoMoreAskAgain =
    "There are no more search text.\nDo you want to search from the top again ?";
constexpr const char* kNoMore = "There are no more search text.";

// Pages whose text is sequence letters, where ambiguity codes make sense.
bool allowsAmbiguity(TFmStrandly::Page page) {
  return page == TFmStrandly::DNA || page == TFmStrandly::Complement ||
         page == TFmStrandly::Reverse;
}

}  // namespace

TFm_Search::TFm_Search(TFmStrandly& main, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_main(main) {
  setObjectName("Fm_Search");
  setWindowTitle("Search");

  Label1 = new QLabel("Search Text :");
  Label1->setObjectName("Label1");
  re_search = new SequenceEdit;
  re_search->setObjectName("re_search");
  re_search->setMinimumHeight(46);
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
  SBBASE = widgets::MakeToolButton("SBBASE", "Base extraction (upper case)", "base_upper");
  SBbaseL = widgets::MakeToolButton("SBbaseL", "Base extraction (lower case)", "base_lower");
  SBComp = widgets::MakeToolButton("SBComp", "Complement", "complement");
  SBReset = widgets::MakeToolButton("SBReset", "Reset", "reset");

  auto* tools = new QHBoxLayout;
  tools->setSpacing(2);
  for (QToolButton* b : {SBReset, SBBASE, SBbaseL, SBComp})
    tools->addWidget(b);
  tools->addStretch();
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
  grid->addWidget(Label1, 0, 0);
  grid->addLayout(tools, 0, 1);
  grid->addWidget(re_search, 1, 0, 1, 2);
  grid->addLayout(buttons, 1, 2, 2, 1);
  grid->addLayout(options, 2, 0, 1, 2);
  setFixedSize(463, 156);

  for (QPushButton* b : {Btn_FindNext, Btn_FindPrev})
    b->setEnabled(false);
  for (QToolButton* b : {SBBASE, SBbaseL, SBComp})
    b->setEnabled(false);

  connect(Btn_FindNext, &QPushButton::clicked, this, [this] { Btn_FindNextClick(); });
  connect(Btn_FindPrev, &QPushButton::clicked, this, [this] { Btn_FindPrevClick(); });
  for (QCheckBox* c : {CB_Top, CB_Ambi, CB_Case}) {
    connect(c, &QCheckBox::clicked, this, [this] { optionClick(); });
  }
  connect(SBBASE, &QToolButton::clicked, this, [this] { SBBASEClick(); });
  connect(SBbaseL, &QToolButton::clicked, this, [this] { SBbaseLClick(); });
  connect(SBComp, &QToolButton::clicked, this, [this] { SBCompClick(); });
  connect(SBReset, &QToolButton::clicked, this, [this] { SBResetClick(); });
  connect(re_search, &SequenceEdit::textChanged, this, [this] { searchTextChanged(); });

  // The search box's own keys and menu: Copy, Cut, Paste, Select All; Enter searches.
  re_search->setKeyPressHook([this](QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
      pasteIntoSearchBox();
      return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
      if (Btn_FindNext->isEnabled())
        Btn_FindNextClick();
      return true;
    }
    return false;
  });
  re_search->setContextMenuProvider([this] {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction("Copy", re_search, &SequenceEdit::copy);
    menu->addAction("Cut", re_search, &SequenceEdit::cut);
    menu->addAction("Paste", this, [this] { pasteIntoSearchBox(); });
    menu->addAction("Select All", re_search, &SequenceEdit::selectAll);
    return menu;
  });
}

void TFm_Search::showOrRaise() {
  if (isHidden()) {
    if (!m_placed) {
      m_placed = true;
      mainwindow::CentreOnScreen(*this);
    }
    show();
    re_search->setFocus();
  } else {
    if (isMinimized())
      showNormal();
    raise();
    activateWindow();
  }
}

void TFm_Search::applyDisplayFont() {
  re_search->setFont(m_main.displayFont());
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
  Btn_FindPrev->setEnabled(true);
}

SequenceEdit* TFm_Search::searchedBox() {
  return m_main.activeBox();
}

void TFm_Search::prepareBox() {
  if (!allowsAmbiguity(m_main.activePage()) && CB_Ambi->isChecked()) {
    CB_Ambi->setChecked(false);
  }
}

void TFm_Search::optionClick() {
  if (CB_Top->isChecked()) {
    Btn_FindPrev->setEnabled(false);
    m_main.pageBox(TFmStrandly::DNA)->setSelection(0, 0);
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
  if (m_main.fontChanging())
    return;
  if (re_search->length() == 0) {
    Btn_FindNext->setEnabled(false);
    Btn_FindPrev->setEnabled(false);
    for (QToolButton* b : {SBBASE, SBbaseL, SBComp})
      b->setEnabled(false);
    CB_Top->setChecked(false);
  } else {
    Btn_FindNext->setEnabled(true);
    SBBASE->setEnabled(true);
    SBbaseL->setEnabled(true);
    SBComp->setEnabled(false);
    CB_Top->setChecked(true);
    optionClick();
  }
}

void TFm_Search::setSearchText(const std::string& text) {
  re_search->setText(std::string_view(text));
  re_search->setSelection(re_search->length(), 0);
}

void TFm_Search::SBBASEClick() {
  std::string bases = core::ExtractBases(re_search->text());
  core::ToUpperAscii(bases);
  setSearchText(bases);
  SBBASE->setEnabled(false);
  SBbaseL->setEnabled(false);
  SBComp->setEnabled(true);
}

void TFm_Search::SBbaseLClick() {
  std::string bases = core::ExtractBases(re_search->text());
  core::ToLowerAscii(bases);
  setSearchText(bases);
  SBBASE->setEnabled(false);
  SBbaseL->setEnabled(false);
  SBComp->setEnabled(true);
}

void TFm_Search::SBCompClick() {
  setSearchText(core::ReverseComplement(re_search->text()));
  SBComp->setEnabled(false);
  SBBASE->setEnabled(true);
  SBbaseL->setEnabled(true);
}

void TFm_Search::SBResetClick() {
  re_search->clear();
  for (QToolButton* b : {SBBASE, SBbaseL, SBComp})
    b->setEnabled(false);
  re_search->setFocus();
}

void TFm_Search::pasteIntoSearchBox() {
  re_search->replaceSelection(widgets::TrimmedClipboardText());
}

}  // namespace strandly::search
