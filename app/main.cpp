// Strandly: the desktop program.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include "app/tool_set.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/opening_window.h"
#include "settings/settings.h"
#include "settings/ui/settings_store.h"
#include "widgets/accessible_interfaces.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(strandly::settings::kAppTitle);
  // Before any window: screen readers see the sequence boxes as text and the windows as windows.
  strandly::widgets::InstallAccessibleInterfaces();

  strandly::settings::SettingsStore store;
  QString programDir = QCoreApplication::applicationDirPath();
  if (!programDir.endsWith('/'))
    programDir += '/';
  strandly::settings::AppSettings settings = store.load(programDir);

  strandly::mainwindow::TFmStrandly window(settings, &store);
  strandly::app::ToolSet tools(window);
  // The splash closes itself after two seconds.
  auto* splash = new strandly::mainwindow::TFmOpening;
  splash->show();

  // A file named on the command line is opened at once.
  window.show();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1)
    window.openFile(args.at(1));
  return QApplication::exec();
}
