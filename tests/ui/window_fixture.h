#pragma once

// The main window with every tool window, built as the program builds them, for the
// window tests. Message boxes never block: each test presets the answers it expects.
// The settings live in a real store in a temporary folder, so what the windows write at
// exit can be read back.

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

#include "app/tool_set.h"
#include "mainwindow/ui/main_window.h"
#include "settings/settings.h"
#include "settings/ui/settings_store.h"
#include "widgets/message_box.h"

class WindowFixture {
 protected:
  // A fresh, empty settings store: the windows start as on a first start.
  void startWindows() {
    m_settingsDir = std::make_unique<QTemporaryDir>();
    restartWindows();
  }
  // Starts the windows again on the settings file of the last start (stopping them first
  // when they run), as the program starts again after an exit.
  void restartWindows() {
    if (m_main)
      stopWindows();
    if (!m_settingsDir)
      m_settingsDir = std::make_unique<QTemporaryDir>();
    strandly::widgets::MessageBox::setNonInteractive(true);
    m_store = std::make_unique<strandly::settings::SettingsStore>(settingsFile());
    m_settings = m_store->load(QCoreApplication::applicationDirPath() + "/");
    m_main = std::make_unique<strandly::mainwindow::TFmStrandly>(m_settings, m_store.get());
    m_tools = std::make_unique<strandly::app::ToolSet>(*m_main, m_sound);
    m_main->show();
    strandly::widgets::MessageBox::clearPresetAnswers();
    strandly::widgets::MessageBox::takeShownTexts();
  }
  void stopWindows() {
    m_tools.reset();
    // The main window asks before it closes.
    strandly::widgets::MessageBox::presetAnswers({strandly::widgets::MessageBox::Answer::Yes});
    m_main.reset();
    m_store.reset();
  }
  // The INI file of the settings store.
  QString settingsFile() const { return m_settingsDir->filePath("Strandly.ini"); }

  std::unique_ptr<QTemporaryDir> m_settingsDir;
  std::unique_ptr<strandly::settings::SettingsStore> m_store;
  strandly::settings::AppSettings m_settings;
  std::unique_ptr<strandly::mainwindow::TFmStrandly> m_main;
  std::unique_ptr<strandly::app::ToolSet> m_tools;
  // Where the read-out plays its letters; null: the system's sound output.
  strandly::readout::SoundOutput* m_sound = nullptr;
};
