#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QToolButton;

namespace strandly::widgets {
class SequenceEdit;
}
namespace strandly::mainwindow {
class TFmStrandly;
}

namespace strandly::similarity {

// "Similarity Search with Gap Penalty": a query against both strands of the DNA page.
class TFmBlastn : public QWidget {
  Q_OBJECT

 public:
  explicit TFmBlastn(mainwindow::TFmStrandly& main, QWidget* parent = nullptr);

  void showOrRaise();
  void applyDisplayFont();

  void SBBASEClick(bool upper);
  void SBCompClick();
  void SBResetClick();
  void BtnDefValueClick();
  void BtnExeClick();
  // The main window's couplings: defaults back and the result emptied on a new DNA text.
  void resetForNewDna();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void REBlastnChange();
  void clearResult();
  void paste();
  void placeProgressBar();

  mainwindow::TFmStrandly& m_main;
  widgets::SequenceEdit* REBlastn = nullptr;
  QToolButton* SBReset = nullptr;
  QToolButton* SBBASE = nullptr;
  QToolButton* SBbaseL = nullptr;
  QToolButton* SBComp = nullptr;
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
  QProgressBar* PBBlastn = nullptr;
  bool m_placed = false;
};

}  // namespace strandly::similarity
