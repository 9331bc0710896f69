#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;

namespace strandly::mainwindow {

// The program has no web site: its support page is the user guide "readme.htm" shipped in
// the folder of the program's own executable file.
QString SupportPagePath();  // with native separators, for showing
QUrl SupportPageUrl();      // the file URL, for opening

// Product name and version as the About box and the splash window show them.
inline constexpr const char* kProductName = "Strandly";
inline constexpr const char* kVersionText = "ver. 2.7";

// "Welcome !": product, version and the support page link; shown modally with exec().
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

 public slots:
  // The link label: opens the support page with the desktop's viewer for it.
  void Label5Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* m_link = nullptr;  // Label5
};

}  // namespace strandly::mainwindow
