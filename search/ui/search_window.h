#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace strandly::widgets {
class SequenceEdit;
}
namespace strandly::mainwindow {
class TFmStrandly;
}

namespace strandly::search {

// "Search": finds the search text in the box of the main window's active page.
class TFm_Search : public QWidget {
  Q_OBJECT

 public:
  explicit TFm_Search(mainwindow::TFmStrandly& main, QWidget* parent = nullptr);

  void showOrRaise();
  void applyDisplayFont();

  // Couplings with the main window.
  void setAmbiguousEnabled(bool enabled);
  void selectionMovedFromTop();

  void Btn_FindNextClick();
  void Btn_FindPrevClick();
  void SBBASEClick();
  void SBbaseLClick();
  void SBCompClick();
  void SBResetClick();
  // The search box's paste: line breaks kept, blanks and control characters around removed.
  void pasteIntoSearchBox();
  bool hasSearchText() const;

 private:
  widgets::SequenceEdit* searchedBox();
  void prepareBox();
  void optionClick();
  void searchTextChanged();
  void setSearchText(const std::string& text);

  mainwindow::TFmStrandly& m_main;
  bool m_placed = false;  // centred on the screen at the first showing
  QLabel* Label1 = nullptr;
  widgets::SequenceEdit* re_search = nullptr;
  QPushButton* Btn_FindNext = nullptr;
  QPushButton* Btn_FindPrev = nullptr;
  QCheckBox* CB_Top = nullptr;
  QCheckBox* CB_Ambi = nullptr;
  QCheckBox* CB_Case = nullptr;
  QToolButton* SBBASE = nullptr;
  QToolButton* SBbaseL = nullptr;
  QToolButton* SBComp = nullptr;
  QToolButton* SBReset = nullptr;
};

}  // namespace strandly::search
