#pragma once

#include <QDialog>
#include <QString>

#include "primer/tm.h"

class QLineEdit;
class QPushButton;

namespace strandly::primer {

// "Tm calc option for GC% method": the salt and formamide concentrations, kept as typed for
// the whole run and shared by both primer windows and the main menu.
class TFmTm : public QDialog {
  Q_OBJECT

 public:
  explicit TFmTm(QWidget* parent = nullptr);

  // The options as the fields hold them now.
  TmOptions options() const;

  void Button1Click();  // Default
  void Button2Click();  // Cancel
  void Button3Click();  // OK

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QLineEdit* Edit_SaltConc = nullptr;
  QLineEdit* Edit_FConc = nullptr;
  QString m_savedSalt;
  QString m_savedFormamide;
};

}  // namespace strandly::primer
