#pragma once

// The main window with every tool window, built as the program builds them, for the
// window tests. Message boxes never block: each test presets the answers it expects.

#include <memory>

#include "mainwindow/settings.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/tool_set.h"
#include "widgets/message_box.h"

class WindowFixture {
 protected:
  void startWindows() {
    strandly::widgets::MessageBox::setNonInteractive(true);
    m_settings = strandly::mainwindow::AppSettings{};
    m_main = std::make_unique<strandly::mainwindow::TFmStrandly>(m_settings, nullptr);
    m_tools = std::make_unique<strandly::mainwindow::ToolSet>(*m_main);
    m_main->show();
    strandly::widgets::MessageBox::clearPresetAnswers();
    strandly::widgets::MessageBox::takeShownTexts();
  }
  void stopWindows() {
    m_tools.reset();
    // The main window asks before it closes.
    strandly::widgets::MessageBox::presetAnswers({strandly::widgets::MessageBox::Answer::Yes});
    m_main.reset();
  }

  strandly::mainwindow::AppSettings m_settings;
  std::unique_ptr<strandly::mainwindow::TFmStrandly> m_main;
  std::unique_ptr<strandly::mainwindow::ToolSet> m_tools;
};
