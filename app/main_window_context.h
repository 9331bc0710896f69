#pragma once

#include "widgets/tool_context.h"

namespace strandly::mainwindow {
class TFmStrandly;
}

namespace strandly::app {

// The tool windows' view of the main window: the one place that knows both sides.
class MainWindowContext : public widgets::ToolContext {
  Q_OBJECT

 public:
  explicit MainWindowContext(mainwindow::TFmStrandly& main);

  const document::SequenceDocument& document() const override;
  const std::string& dnaText() const override;
  void setTopology(Topology topology) override;
  widgets::SequenceEdit* pageBox(Page page) const override;
  widgets::SequenceEdit* activeBox() const override;
  Page activePage() const override;
  bool requestPage(Page page) override;
  void raiseDocument() override;
  const QFont& displayFont() const override;
  bool fontChanging() const override;
  settings::AppSettings& settings() override;
  settings::SettingsStore* settingsStore() const override;
  ProgressSink progressSink() const override;
  void repaintStatus() override;
  widgets::JobBar& jobBar() const override;
  void beginRestrictionMap() override;
  void showStatus(const QString& text) override;
  QColor textColour() const override;
  QAction* readOutCommand() const override;
  void addToolCommand(QAction* action, bool toolBar) override;

 private:
  mainwindow::TFmStrandly& m_main;
  bool m_toolBarSeparated = false;
};

}  // namespace strandly::app
