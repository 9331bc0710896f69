#pragma once

#include "widgets/tool_window.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace strandly::widgets {
class SequenceEdit;
class SequenceInput;
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::primer {

class TFmTm;

// "Primer Check": Tm, GC%, complementarity and oligo properties of one primer or a pair.
class TFmPrimerCheck : public widgets::ToolWindow {
  Q_OBJECT

 public:
  TFmPrimerCheck(widgets::ToolContext& context, TFmTm& tmDialog, QWidget* parent = nullptr);

  void SBBASEP1Click(bool upper);
  void SBBASEP2Click(bool upper);
  void SBCompP1Click();
  void SBCompP2Click();
  void SBResetClick();
  void BtnCheckClick();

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
};

}  // namespace strandly::primer
