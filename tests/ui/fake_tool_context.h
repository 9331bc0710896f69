#pragma once

// A stand-in for the program around a tool window: its own page boxes, document state,
// font and settings, so a tool window's test builds the window and this, not the main
// window. What the main window does on a page switch or a selection change reaches a tool
// window through the program's tool set; a test that needs it wires the same calls itself
// (`onPageShown`, the boxes' signals).

#include <QAction>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/sequence_document.h"
#include "records/record.h"
#include "settings/settings.h"
#include "widgets/job_bar.h"
#include "widgets/sequence_edit.h"
#include "widgets/tool_context.h"

class FakeToolContext : public strandly::widgets::ToolContext {
 public:
  FakeToolContext() : m_font(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    m_document.setTextSource([this] { return std::string_view(dnaText()); });
    m_document.setListener([this](unsigned changes) { emit documentChanged(changes); });
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
      m_boxes[i] = new strandly::widgets::SequenceEdit;
      m_boxes[i]->setReadOnly(i != DNA);
    }
    m_readOut.setObjectName("SBRead");
    // A change typed into the DNA page leaves letters that were not extracted.
    QObject::connect(m_boxes[DNA], &strandly::widgets::SequenceEdit::textChanged, this, [this] {
      if (m_settingDna)
        return;
      if (m_boxes[DNA]->text().empty())
        m_document.clear();
      else
        m_document.edited();
      emit dnaTextChanged();
    });
  }
  // A page that hosts a box (the restriction map page hosts its report) may have taken it.
  ~FakeToolContext() override {
    for (QPointer<strandly::widgets::SequenceEdit>& box : m_boxes)
      delete box.data();
  }

  // The DNA page's text as the main window leaves it: with `extracted`, as base extraction
  // leaves it (the derived pages can be made); otherwise as typed.
  void setDna(std::string_view text, bool extracted = true) {
    m_settingDna = true;
    m_boxes[DNA]->setText(text);
    m_settingDna = false;
    if (extracted)
      m_document.extracted(std::to_string(text.size()) + " bases", 1);
    else
      m_document.edited();
    emit dnaTextChanged();
  }
  // Opens a record file's text as the main window's Open does (not yet extracted).
  void openFile(const std::string& path, std::string_view fileText) {
    m_settingDna = true;
    m_boxes[DNA]->setText(fileText);
    m_settingDna = false;
    m_document.opened(path, strandly::document::TextEncoding::Latin1, 0,
                      strandly::records::ReadRecords(fileText));
    emit dnaTextChanged();
  }
  strandly::document::SequenceDocument& mutableDocument() { return m_document; }
  // Fills a derived page as the main window's commands do (translation, complement...).
  void fillPage(Page page, std::string_view text) {
    pageBox(page)->setText(text);
    pageBox(page)->setSelection(0, 0);
  }
  // Shows a page: the selection left behind collapses, and `onPageShown` hears of it.
  void showPage(Page page) {
    if (page == m_active)
      return;
    strandly::widgets::SequenceEdit* leaving = activeBox();
    leaving->setSelection(leaving->selectionStart(), 0);
    m_active = page;
    if (onPageShown)
      onPageShown(page);
  }

  std::vector<QAction*> toolCommands() const { return m_commands; }
  std::vector<QAction*> toolBarCommands() const { return m_toolBar; }
  // The caret of the active page each time the status line was repainted.
  std::vector<qsizetype> statusCarets() const { return m_statusCarets; }
  // Every value the progress sink was given.
  std::vector<int> progressValues() const { return *m_progress; }

  // Called after each page switch, as the main window's tool couplings are.
  std::function<void(Page)> onPageShown;

  const strandly::document::SequenceDocument& document() const override { return m_document; }
  const std::string& dnaText() const override { return m_boxes[DNA]->text(); }
  void setTopology(strandly::Topology topology) override { m_document.setTopology(topology); }
  strandly::widgets::SequenceEdit* pageBox(Page page) const override {
    return m_boxes[static_cast<std::size_t>(page)];
  }
  strandly::widgets::SequenceEdit* activeBox() const override { return pageBox(m_active); }
  Page activePage() const override { return m_active; }
  // As the main window: no page but the DNA page before the letters were extracted.
  bool requestPage(Page page) override {
    if (page != m_active && (dnaText().empty() || !basesExtracted()))
      return false;
    showPage(page);
    return true;
  }
  void raiseDocument() override { ++m_raised; }
  int documentRaises() const { return m_raised; }
  const QFont& displayFont() const override { return m_font; }
  void setDisplayFont(const QFont& font) {
    m_fontChanging = true;
    m_font = font;
    for (QPointer<strandly::widgets::SequenceEdit>& box : m_boxes)
      box->setFont(font);
    m_fontChanging = false;
    emit displayFontChanged();
  }
  bool fontChanging() const override { return m_fontChanging; }
  strandly::settings::AppSettings& settings() override { return m_settings; }
  strandly::settings::SettingsStore* settingsStore() const override { return m_store; }
  void setSettingsStore(strandly::settings::SettingsStore* store) { m_store = store; }
  strandly::ProgressSink progressSink() const override {
    return [progress = m_progress](int value) { progress->push_back(value); };
  }
  void repaintStatus() override {
    m_statusCarets.push_back(activeBox()->selectionStart() + activeBox()->selectionLength());
  }
  // The host's progress bar and Cancel button: not shown, but working as the main window's.
  strandly::widgets::JobBar& jobBar() const override { return *m_jobs; }
  QProgressBar& progressBar() { return m_bar; }
  // As the main window: the page shown and marked as built.
  void beginRestrictionMap() override {
    ++m_mapsBegun;
    m_document.setPageFilled(RestrictionMap);
    requestPage(RestrictionMap);
  }
  // How often the restriction map page said that a map is ready (or refused).
  int mapsBegun() const { return m_mapsBegun; }
  void showStatus(const QString& text) override { m_status = text; }
  // The last text put into the status line's first panel.
  QString status() const { return m_status; }
  QColor textColour() const override { return Qt::black; }
  QAction* readOutCommand() const override { return &m_readOut; }
  void addToolCommand(QAction* action, bool toolBar) override {
    m_commands.push_back(action);
    if (toolBar)
      m_toolBar.push_back(action);
  }

 private:
  std::array<QPointer<strandly::widgets::SequenceEdit>, 8> m_boxes;
  strandly::document::SequenceDocument m_document;
  bool m_settingDna = false;
  bool m_fontChanging = false;
  Page m_active = DNA;
  QFont m_font;
  strandly::settings::AppSettings m_settings;
  strandly::settings::SettingsStore* m_store = nullptr;
  mutable QAction m_readOut{nullptr};
  std::vector<QAction*> m_commands;
  std::vector<QAction*> m_toolBar;
  std::vector<qsizetype> m_statusCarets;
  std::shared_ptr<std::vector<int>> m_progress = std::make_shared<std::vector<int>>();
  int m_raised = 0;
  QProgressBar m_bar;
  QPushButton m_cancel{"Cancel"};
  strandly::widgets::JobBar* m_jobs = new strandly::widgets::JobBar(&m_bar, &m_cancel, this);
  int m_mapsBegun = 0;
  QString m_status;
};
