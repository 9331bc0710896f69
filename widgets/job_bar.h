#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <functional>

#include "core/progress.h"
#include "widgets/job_runner.h"

class QAbstractButton;
class QProgressBar;

namespace strandly::widgets {

// A window's long commands: a progress bar, the Cancel button beside it and the job runner
// behind them. A command hands over its work (which runs on copies and never touches a
// widget) and what to do with the result; the result is applied on this thread once the
// work has finished, so a cancelled command leaves everything as it was before it.
// Small inputs run at once on this thread, so that a quick command never flickers.
class JobBar : public QObject {
  Q_OBJECT

 public:
  using Work = JobRunner::Job;
  using Apply = std::function<void()>;

  // The bar and the button belong to the window; the button is shown only while a job runs.
  JobBar(QProgressBar* bar, QAbstractButton* cancelButton, QObject* parent = nullptr);

  // True when work on `bytes` of input should run on the worker: from `defaultLimit` on,
  // or from the limit set by setBackgroundFrom.
  bool background(std::size_t bytes, std::size_t defaultLimit) const;
  // Every command runs on the worker from this many bytes on (0: each command's default).
  // For tests, which cancel jobs on small inputs.
  void setBackgroundFrom(std::size_t bytes) { m_backgroundFrom = bytes; }
  // For tests: the worker waits this long (or until cancelled) before the work, so that a
  // test can cancel a job that would otherwise end before the test gets to it.
  void setStartDelay(int milliseconds) { m_startDelay = milliseconds; }

  // Runs `work` (on the worker when `inBackground`), then `apply` unless it was cancelled.
  // `failed` gets the message of work that threw (a message box when empty). False, with
  // nothing done, while another job runs.
  bool run(bool inBackground, Work work, Apply apply,
           std::function<void(const QString&)> failed = {});
  // Asks the running job to stop; nothing it made is applied.
  void cancel();
  bool running() const { return m_runner.running(); }
  // The progress bar as a plain sink, for quick work on this thread.
  ProgressSink barSink() const;

 signals:
  void started();
  // The running job's progress as it reaches the bar (0..100).
  void progress(int percent);
  // After the job's result was applied, or after it was cancelled or failed.
  void ended();
  void cancelled();

 private:
  void finish();

  QPointer<QProgressBar> m_bar;
  QPointer<QAbstractButton> m_cancelButton;
  JobRunner m_runner;
  Apply m_apply;
  std::function<void(const QString&)> m_failed;
  std::size_t m_backgroundFrom = 0;
  int m_startDelay = 0;
};

}  // namespace strandly::widgets
