#pragma once

#include <string>

#include "core/result.h"
#include "widgets/tool_window.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace strandly::widgets {
class PaneJob;
class SequenceEdit;
class SequenceInput;
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::primer {

class TFmTm;

// "Primer Check": Tm, GC%, complementarity and oligo properties of one primer or a pair.
// Long primers are checked as a job: Check reads "Cancel" while it runs (Esc cancels too),
// a new check replaces it, and closing the window or editing a primer cancels it.
class TFmPrimerCheck : public widgets::ToolWindow {
  Q_OBJECT

 public:
  TFmPrimerCheck(widgets::ToolContext& context, TFmTm& tmDialog, QWidget* parent = nullptr);

  void SBBASEP1Click(bool upper);
  void SBBASEP2Click(bool upper);
  void SBCompP1Click();
  void SBCompP2Click();
  void SBResetClick();
  // Starts the check; while one runs, cancels it.
  void BtnCheckClick();
  // Starts a check, replacing one that runs (F5).
  void startCheck();
  // True while a check runs on the worker.
  bool checking() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  QWidget* firstFocus() const override;

 private:
  void primer1Changed();
  void primer2Changed();
  void primer1Cleaned();
  void primer2Cleaned();
  void restoreSize();
  void cancelCheck();
  void showReport(Result<std::string>& report);

  widgets::ToolContext& m_context;
  TFmTm& m_tm;
  widgets::SequenceInput* m_input1 = nullptr;
  widgets::SequenceInput* m_input2 = nullptr;
  widgets::SequenceEdit* REP1 = nullptr;
  widgets::SequenceEdit* REP2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* BtnCheck = nullptr;
  widgets::SequenceEdit* REPrimerCheckResult = nullptr;
  QStatusBar* m_statusBar = nullptr;
  widgets::PaneJob* m_check = nullptr;
  // A check asked for while another ran: it starts once that one has ended.
  bool m_checkAgain = false;
};

}  // namespace strandly::primer
