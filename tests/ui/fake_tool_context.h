#pragma once

// A stand-in for the program around a tool window: its own page boxes, font and settings,
// so a tool window's test builds the window and this, not the main window.

#include <QAction>
#include <QFont>
#include <QFontDatabase>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "widgets/sequence_edit.h"
#include "widgets/tool_context.h"

class FakeToolContext : public strandly::widgets::ToolContext {
 public:
  FakeToolContext() : m_font(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    for (auto& box : m_boxes)
      box = std::make_unique<strandly::widgets::SequenceEdit>();
    m_readOut.setObjectName("SBRead");
  }

  // The DNA page's text, as the main window's box would hold it.
  void setDna(const std::string& text) {
    m_boxes[DNA]->setText(std::string_view(text));
    m_dna = text;
    emit dnaTextChanged();
  }
  void setActivePage(Page page) { m_active = page; }
  std::vector<QAction*> toolCommands() const { return m_commands; }
  int statusRepaints() const { return m_statusRepaints; }

  const std::string& dnaText() const override { return m_dna; }
  bool basesExtracted() const override { return m_extracted; }
  QString documentTitle() const override { return QStringLiteral("Untitled"); }
  strandly::widgets::SequenceEdit* pageBox(Page page) const override {
    return m_boxes[static_cast<std::size_t>(page)].get();
  }
  strandly::widgets::SequenceEdit* activeBox() const override { return pageBox(m_active); }
  Page activePage() const override { return m_active; }
  bool requestPage(Page page) override {
    m_active = page;
    return true;
  }
  void raiseDocument() override {}
  const QFont& displayFont() const override { return m_font; }
  bool fontChanging() const override { return false; }
  strandly::mainwindow::AppSettings& settings() override { return m_settings; }
  strandly::mainwindow::SettingsStore* settingsStore() const override { return nullptr; }
  strandly::ProgressSink progressSink() const override {
    return [](int) {};
  }
  void repaintStatus() override { ++m_statusRepaints; }
  QAction* readOutCommand() const override { return &m_readOut; }
  void addToolCommand(QAction* action, bool) override { m_commands.push_back(action); }

  bool m_extracted = true;

 private:
  std::array<std::unique_ptr<strandly::widgets::SequenceEdit>, 8> m_boxes;
  std::string m_dna;
  Page m_active = DNA;
  QFont m_font;
  strandly::mainwindow::AppSettings m_settings;
  mutable QAction m_readOut{nullptr};
  std::vector<QAction*> m_commands;
  int m_statusRepaints = 0;
};
