#pragma once

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QToolButton;

namespace strandly::widgets {
class JobRunner;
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
  // True while a search runs on its worker thread.
  bool searching() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void REBlastnChange();
  void clearResult();
  void paste();
  void placeProgressBar();
  void cancelSearch();
  void searchEnded();
  void searchFinished();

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
  widgets::JobRunner* m_jobs = nullptr;
  // What a running search hands over once it has finished.
  struct SearchOutcome;
  std::shared_ptr<SearchOutcome> m_outcome;
};

}  // namespace strandly::similarity
