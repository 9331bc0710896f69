#pragma once

#include <QString>

#include <cstddef>

#include "widgets/tool_window.h"

class QKeyEvent;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;

namespace strandly::widgets {
class SequenceEdit;
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::readout {

class SoundOutput;

// "Read Out": reads the active page of the main window aloud, one character at a time.
// The character being read is selected in the page, shown large in Label1 and sounded with
// the file for its letter. Timer1 reads forwards, Timer2 backwards; the track bar sets the
// interval of both (its top end, 300 ms, is the fastest).
//
// The sound files are looked up in the sounds/ folder of the data folder (DataFolder()).
// The window is made once, beside the main window, and only shown and hidden.
class TFmRead : public widgets::ToolWindow {
  Q_OBJECT

 public:
  // Connects itself to the main window's "SBRead" command.
  TFmRead(widgets::ToolContext& context, SoundOutput& sound, QWidget* parent = nullptr);

  // The folder the sound files are read from (with a trailing slash).
  static QString soundFolder();

  // The main window's "SBRead": clear the letter, disable SBRead, show the window.
  void open();

  // --- The main window's couplings.
  // Forward or backward reading is running.
  bool isRunning() const;
  // A page switch: both timers stop and the letter is cleared.
  void stopReading();
  // The selection moved in a page box: the letter is cleared unless reading runs (on the
  // DNA page either direction, elsewhere forward reading only).
  void selectionChanged(bool onDnaPage);
  // A key typed into the DNA page, sounded while this window is shown.
  void echoKey(QKeyEvent* event);

  // --- Controls and their handlers (public for tests).
  void SpeedButton1Click();  // step back, read, run backwards
  void SpeedButton2Click();  // pause
  void SpeedButton3Click();  // read at the caret, run forwards
  void Timer1Timer();        // one forward step
  void Timer2Timer();        // one backward step
  void TrackBar1Change();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void readAt(widgets::SequenceEdit* box, std::size_t position);
  void showLetter(char c);
  void putCaretAtEnd(widgets::SequenceEdit* box);
  void waitOneInterval();
  void timerFired(QTimer* timer);

  SoundOutput& m_sound;
  const QString m_soundFolder;

  QLabel* Label1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QSlider* TrackBar1 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;

  bool m_toldNoDevice = false;
  // While the end-of-reading wait runs, ticks are held back until it is over, as if the
  // program had slept through it.
  bool m_waiting = false;
  bool m_heldTick1 = false;
  bool m_heldTick2 = false;
  // At the end of forward reading the letter stays until the wait is over.
  bool m_holdClear = false;
  bool m_heldClear = false;
  // A key has just been echoed and is being entered into the DNA page.
  bool m_keyEchoed = false;
};

}  // namespace strandly::readout
