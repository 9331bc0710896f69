#pragma once

#include "widgets/tool_window.h"

class QCheckBox;
class QPushButton;

namespace strandly::widgets {
class SequenceEdit;
class SequenceInput;
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::search {

// "Search": finds the search text in the box of the main window's active page.
class TFm_Search : public widgets::ToolWindow {
  Q_OBJECT

 public:
  explicit TFm_Search(widgets::ToolContext& context, QWidget* parent = nullptr);

  // Couplings with the main window.
  void setAmbiguousEnabled(bool enabled);
  void selectionMovedFromTop();

  void Btn_FindNextClick();
  void Btn_FindPrevClick();
  void SBBASEClick();
  void SBbaseLClick();
  void SBCompClick();
  void SBResetClick();
  bool hasSearchText() const;

 protected:
  QWidget* firstFocus() const override;

 private:
  widgets::SequenceEdit* searchedBox();
  void prepareBox();
  void optionClick();
  void searchTextChanged();

  widgets::ToolContext& m_context;
  widgets::SequenceInput* m_input = nullptr;
  widgets::SequenceEdit* re_search = nullptr;
  QPushButton* Btn_FindNext = nullptr;
  QPushButton* Btn_FindPrev = nullptr;
  QCheckBox* CB_Top = nullptr;
  QCheckBox* CB_Ambi = nullptr;
  QCheckBox* CB_Case = nullptr;
};

}  // namespace strandly::search
