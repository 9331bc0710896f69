#pragma once

#include "widgets/tool_window.h"

#include <cstddef>
#include <memory>

#include "primer/primer_search.h"
#include "settings/settings.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;

namespace strandly::widgets {
class PaneJob;
class RadioGroup;
class SequenceEdit;
}  // namespace strandly::widgets
namespace strandly::widgets {
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::primer {

class TFmTm;

// "Primer Search": lists the stretches of the DNA page that make primers under the user's
// constraints.
class TFmPrimer : public widgets::ToolWindow {
  Q_OBJECT

 public:
  TFmPrimer(widgets::ToolContext& context, TFmTm& tmDialog, QWidget* parent = nullptr);
  ~TFmPrimer() override;

  // The main menu's "Primer Search" (F4): brought to the front, or shown with "AUTO".
  void showFromMenu();

  // The main window's couplings.
  void setFindEnabledOnDnaPage(bool onDnaPage);
  void clearResults();
  // The window's place as the settings keep it.
  settings::Rect currentPlace() const;

  // The window's controls as a settings record.
  PrimerSearchSettings currentSettings() const;
  // Starts the search as a job; while one runs, cancels it (the button reads "Cancel").
  void PrimBtnFindClick();
  bool searching() const;
  void cancelSearch();
  // The most of a report the result pane holds in memory; a longer one is shown from a
  // temporary file. Tests lower it.
  void setPaneMemoryLimit(std::size_t bytes) { m_paneMemoryLimit = bytes; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void invalidate();
  void applyStoredPlace();
  int firstHeight();
  struct SearchOutcome;
  void searchFinished(SearchOutcome& outcome);

  widgets::ToolContext& m_context;
  TFmTm& m_tm;

  QSpinBox* SEPrimLenMain = nullptr;
  QSpinBox* SEPrimLenSub = nullptr;
  widgets::RadioGroup* RGPrimDirection = nullptr;
  widgets::RadioGroup* RGStartBase = nullptr;
  widgets::RadioGroup* RGLastBase = nullptr;
  QSpinBox* SELastBaseNo = nullptr;
  QSpinBox* SETmMain = nullptr;
  QSpinBox* SETmSub = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  widgets::RadioGroup* RG_GC = nullptr;
  QSpinBox* SE_GC1 = nullptr;
  QSpinBox* SE_GC2 = nullptr;
  widgets::RadioGroup* RGLastFiveBase = nullptr;
  QSpinBox* SELastFiveGCNum = nullptr;
  widgets::RadioGroup* RGMaxPolyX = nullptr;
  QSpinBox* SEMaxPolyX = nullptr;
  widgets::RadioGroup* RGMaxComp = nullptr;
  QSpinBox* SEMaxDg = nullptr;
  widgets::RadioGroup* RGMaxDg = nullptr;
  QSpinBox* SEMaxComp = nullptr;
  QPushButton* PrimBtnFind = nullptr;
  widgets::SequenceEdit* REPrimer = nullptr;
  QStatusBar* m_statusBar = nullptr;
  // The search: PrimBtnFind turns into its Cancel button, the bar PBSearch shows its
  // progress.
  widgets::PaneJob* m_search = nullptr;
  bool m_onDnaPage = true;
  std::size_t m_paneMemoryLimit;
};

}  // namespace strandly::primer
