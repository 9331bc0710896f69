#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace strandly::widgets {
class SequenceEdit;
}
namespace strandly::mainwindow {
class TFmStrandly;
}

namespace strandly::primer {

class TFmTm;

// "Primer Check": Tm, GC%, complementarity and oligo properties of one primer or a pair.
class TFmPrimerCheck : public QWidget {
  Q_OBJECT

 public:
  TFmPrimerCheck(mainwindow::TFmStrandly& main, TFmTm& tmDialog, QWidget* parent = nullptr);

  void showOrRaise();
  void applyDisplayFont();

  void SBBASEP1Click(bool upper);
  void SBBASEP2Click(bool upper);
  void SBCompP1Click();
  void SBCompP2Click();
  void SBResetClick();
  void BtnCheckClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void primer1Changed();
  void primer2Changed();
  void extract(widgets::SequenceEdit* box, bool upper);
  void paste(widgets::SequenceEdit* box);
  void restoreSize();

  mainwindow::TFmStrandly& m_main;
  TFmTm& m_tm;
  QLabel* Label1 = nullptr;
  widgets::SequenceEdit* REP1 = nullptr;
  QToolButton* SBBASEP1 = nullptr;
  QToolButton* SBbaseLP1 = nullptr;
  QToolButton* SBCompP1 = nullptr;
  QLabel* Label2 = nullptr;
  widgets::SequenceEdit* REP2 = nullptr;
  QToolButton* SBBASEP2 = nullptr;
  QToolButton* SBBaseLP2 = nullptr;
  QToolButton* SBCompP2 = nullptr;
  QToolButton* SBReset = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* BtnCheck = nullptr;
  widgets::SequenceEdit* REPrimerCheckResult = nullptr;
  bool m_ready1 = false;
  bool m_ready2 = false;
  bool m_placed = false;
};

}  // namespace strandly::primer
