#pragma once

#include <optional>

#include "widgets/tool_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace strandly::widgets {
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::search {

// "Selector": selects the characters from a start to an end position (1-based) in the
// box of the main window's active page.
class TFm_Selector : public widgets::ToolWindow {
  Q_OBJECT

 public:
  explicit TFm_Selector(widgets::ToolContext& context, QWidget* parent = nullptr);

  // Both boxes back to "0" (the DNA text was emptied or reset).
  void resetEdits();
  void Btn_SelectorClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static std::optional<qint64> valueOf(const QLineEdit* edit);
  void editChanged();

  widgets::ToolContext& m_context;
  QLineEdit* Edit_SelStart = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit_SelEnd = nullptr;
  QPushButton* Btn_Selector = nullptr;
};

}  // namespace strandly::search
