#pragma once

#include <memory>

#include "widgets/tool_window.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QToolButton;

namespace strandly::widgets {
class PaneJob;
class SequenceEdit;
class SequenceInput;
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::similarity {

// "Similarity Search with Gap Penalty": a query against both strands of the DNA page.
class TFmBlastn : public widgets::ToolWindow {
  Q_OBJECT

 public:
  explicit TFmBlastn(widgets::ToolContext& context, QWidget* parent = nullptr);

  void SBBASEClick(bool upper);
  void SBCompClick();
  void SBResetClick();
  void BtnDefValueClick();
  void BtnExeClick();
  // The main window's couplings: defaults back and the result emptied on a new DNA text.
  void resetForNewDna();
  // True while a search runs on its worker thread.
  bool searching() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  QWidget* firstFocus() const override;

 private:
  void REBlastnChange();
  void clearResult();
  void cancelSearch();
  struct SearchOutcome;
  void searchFinished(SearchOutcome& outcome);

  widgets::ToolContext& m_context;
  widgets::SequenceInput* m_input = nullptr;
  widgets::SequenceEdit* REBlastn = nullptr;
  QSpinBox* SEPenaltyForMismatch = nullptr;
  QSpinBox* SERewardForMatch = nullptr;
  QSpinBox* SEWordSize = nullptr;
  QSpinBox* SEDropOffForExtension = nullptr;
  QSpinBox* SEPenaltyForExtendGap = nullptr;
  QCheckBox* CBDust = nullptr;
  QPushButton* BtnDefValue = nullptr;
  QPushButton* BtnExe = nullptr;
  widgets::SequenceEdit* REBlastnResult = nullptr;
  QStatusBar* SBBlastn = nullptr;
  // The search: BtnExe turns into its Cancel button, the bar PBBlastn shows its progress.
  widgets::PaneJob* m_search = nullptr;
};

}  // namespace strandly::similarity
