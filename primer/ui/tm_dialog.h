#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include "primer/tm.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace strandly::settings {
class SettingsStore;
}

namespace strandly::primer {

// "Tm calc option for GC% method": the salt and formamide concentrations, kept as typed for
// the whole run and shared by both primer windows and the main menu.
class TFmTm : public QDialog {
  Q_OBJECT

 public:
  explicit TFmTm(QWidget* parent = nullptr);

  // The options as the fields hold them now.
  TmOptions options() const;

  // Shows the nearest-neighbour solution (Na+, Mg2+, dNTPs, oligo, salt correction and the
  // structure temperature) instead of the salt and formamide fields, which that method
  // does not use; the primer windows call it before opening the dialog.
  void setNearestNeighbour(bool nearest);
  bool showsNearestNeighbour() const { return m_nearest; }
  // The nearest-neighbour solution is kept between runs in `store` (may be null).
  void setStore(settings::SettingsStore* store);

  // Runs the dialog for `opener` (a primer window), which is active again when it closes.
  int execFor(QWidget* opener);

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

  void setNnFields(const NnConditions& c, double structureTempC);
  void fitSize(QSize designed);
  QWidget* m_gcPanel = nullptr;
  QWidget* m_nnPanel = nullptr;
  QDoubleSpinBox* Edit_Na = nullptr;
  QDoubleSpinBox* Edit_Mg = nullptr;
  QDoubleSpinBox* Edit_Dntp = nullptr;
  QDoubleSpinBox* Edit_Oligo = nullptr;
  QDoubleSpinBox* Edit_DgTemp = nullptr;
  QComboBox* ComboBox_Salt = nullptr;
  bool m_nearest = false;
  TmOptions m_savedNn;
  settings::SettingsStore* m_store = nullptr;
};

}  // namespace strandly::primer
