#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace strandly::mainwindow {
class TFmStrandly;
}

namespace strandly::search {

// "Selector": selects the characters from a start to an end position (1-based) in the
// box of the main window's active page.
class TFm_Selector : public QWidget {
  Q_OBJECT

 public:
  explicit TFm_Selector(mainwindow::TFmStrandly& main, QWidget* parent = nullptr);

  void showOrRaise();
  // Both boxes back to "0" (the DNA text was emptied or reset).
  void resetEdits();
  void Btn_SelectorClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static std::optional<qint64> valueOf(const QLineEdit* edit);
  void editChanged();

  mainwindow::TFmStrandly& m_main;
  bool m_placed = false;  // centred on the screen at the first showing
  QLineEdit* Edit_SelStart = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit_SelEnd = nullptr;
  QPushButton* Btn_Selector = nullptr;
};

}  // namespace strandly::search
