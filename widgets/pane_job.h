#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "widgets/job_runner.h"

class QProgressBar;
class QPushButton;
class QShortcut;
class QStatusBar;
class QWidget;

namespace strandly::widgets {

// A tool window's search that fills its result pane: one button starts it and reads
// "Cancel" while it runs (Esc cancels too), a progress bar on the window's status bar
// moves with it, and the window's job runner runs it on the worker. Once the work has
// finished, the button and the bar are back as before and then the window's `done` shows
// the result; a cancelled search shows nothing, a failed one its message in a box.
class PaneJob : public QObject {
  Q_OBJECT

 public:
  // `button` keeps its caption and hint for the idle state; the progress bar, named
  // `barName`, is made on `statusBar` and spans 70% of its width.
  PaneJob(QWidget& window, JobRunner& runner, QPushButton* button, QStatusBar* statusBar,
          const char* barName, QString cancelHint);

  QProgressBar* bar() const { return m_bar; }
  // True from start() until the job's end has been delivered.
  bool running() const { return m_runner.running(); }
  // Starts `work`; `done` runs after it has finished (not after a cancel). False, with
  // nothing started, while another job runs.
  bool start(JobRunner::Job work, std::function<void()> done);
  // Asks the running job to stop. A job that ended just before and whose end is still on
  // its way is dropped as well: its result no longer fits what the window shows.
  void cancel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ended();
  void placeBar();

  QWidget& m_window;
  JobRunner& m_runner;
  QPushButton* m_button;
  QStatusBar* m_statusBar;
  QProgressBar* m_bar;
  QShortcut* m_escape = nullptr;
  const QString m_idleCaption;
  const QString m_idleHint;
  const QString m_cancelHint;
  std::function<void()> m_done;
};

}  // namespace strandly::widgets
