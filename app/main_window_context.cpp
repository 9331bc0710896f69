#include "app/main_window_context.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "mainwindow/ui/document_signals.h"
#include "mainwindow/ui/main_window.h"
#include "settings/ui/settings_store.h"

namespace strandly::app {

using mainwindow::TFmStrandly;

MainWindowContext::MainWindowContext(TFmStrandly& main) : m_main(main) {
  connect(&main, &TFmStrandly::dnaTextChanged, this, &ToolContext::dnaTextChanged);
  connect(&main, &TFmStrandly::pageShown, this, &ToolContext::pageChanged);
  connect(&main, &TFmStrandly::shownSelectionChanged, this, &ToolContext::selectionChanged);
  connect(&main, &TFmStrandly::dnaKeyPressed, this, &ToolContext::dnaKeyPressed);
  connect(&main, &TFmStrandly::displayFontApplied, this, &ToolContext::displayFontChanged);
  connect(main.documentSignals(), &mainwindow::DocumentSignals::changed, this,
          &ToolContext::documentChanged);
}

const document::SequenceDocument& MainWindowContext::document() const {
  return m_main.document();
}
void MainWindowContext::setTopology(Topology topology) {
  m_main.setTopology(topology);
}

const std::string& MainWindowContext::dnaText() const {
  return m_main.dnaText();
}
widgets::SequenceEdit* MainWindowContext::pageBox(Page page) const {
  return m_main.pageBox(page);
}
widgets::SequenceEdit* MainWindowContext::activeBox() const {
  return m_main.activeBox();
}
widgets::ToolContext::Page MainWindowContext::activePage() const {
  return m_main.activePage();
}
bool MainWindowContext::requestPage(Page page) {
  return m_main.requestPage(page);
}
void MainWindowContext::raiseDocument() {
  m_main.raise();
}
const QFont& MainWindowContext::displayFont() const {
  return m_main.displayFont();
}
bool MainWindowContext::fontChanging() const {
  return m_main.fontChanging();
}
settings::AppSettings& MainWindowContext::settings() {
  return m_main.settings();
}
settings::SettingsStore* MainWindowContext::settingsStore() const {
  return m_main.settingsStore();
}
ProgressSink MainWindowContext::progressSink() const {
  return m_main.progressSink();
}
void MainWindowContext::repaintStatus() {
  m_main.statusBar()->repaint();
}
widgets::JobBar& MainWindowContext::jobBar() const {
  return m_main.jobs();
}
void MainWindowContext::beginRestrictionMap() {
  m_main.beginRestrictionMap();
}
void MainWindowContext::showStatus(const QString& text) {
  m_main.statusPanel(0)->setText(text);
}
QColor MainWindowContext::textColour() const {
  const auto& font = m_main.settings().font;
  return font ? settings::ToQColor(font->color) : QColor(Qt::black);
}
QAction* MainWindowContext::readOutCommand() const {
  return m_main.command("SBRead");
}

// The Tools menu stands before Option and Help, after the commands on the sequence; the
// tool commands on the tool bar stand after a separator.
void MainWindowContext::addToolCommand(QAction* action, bool toolBar) {
  // The main window holds its commands, whoever runs them.
  action->setParent(&m_main);
  QMenu* tools = m_main.findChild<QMenu*>(QStringLiteral("ToolsMenu"));
  if (tools == nullptr) {
    tools = new QMenu(QStringLiteral("Tools(&T)"), &m_main);
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    const QList<QAction*> menus = m_main.menuBar()->actions();
    QAction* before = menus.size() >= 2 ? menus[menus.size() - 2] : nullptr;
    m_main.menuBar()->insertMenu(before, tools);
  }
  tools->addAction(action);
  if (!toolBar)
    return;
  if (auto* bar = m_main.findChild<QToolBar*>(QStringLiteral("ToolBar"))) {
    if (!m_toolBarSeparated) {
      bar->addSeparator();
      m_toolBarSeparated = true;
    }
    bar->addAction(action);
    if (QWidget* button = bar->widgetForAction(action))
      button->setObjectName(action->objectName() + QStringLiteral("Button"));
  }
}

}  // namespace strandly::app
