#pragma once

#include <QDialog>

#include "settings/settings.h"

class QPushButton;
class QSpinBox;

namespace strandly::mainwindow {

// "Options": the three per-line counts of the formatted pages. The dialog edits the settings
// it is given only when "Done" is pressed; closing it any other way (Esc) stores nothing and
// puts the stored values back into the spin boxes. The caller compares the counts before and
// after exec() to decide which pages to lay out again.
class TOptionDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TOptionDlg(settings::AppSettings& settings, QWidget* parent = nullptr);

 public slots:
  // Loads the three spin boxes from the settings; values outside a box's range are brought
  // to its nearest bound. Runs at creation and every time the dialog closes.
  void FormCreate();
  // "Done": stores the three values into the settings and closes the dialog.
  void OKBtnClick();

 public:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  settings::AppSettings& m_settings;
  QSpinBox* m_codons = nullptr;      // SECodons
  QSpinBox* m_dnaPerLine = nullptr;  // SpinEdit1
  QSpinBox* m_aaPerLine = nullptr;   // SpinEdit2
  QPushButton* m_ok = nullptr;       // OKBtn
};

}  // namespace strandly::mainwindow
