#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/progress.h"

namespace strandly::widgets {

// Thrown by a job's progress sink once the job was asked to stop, so that a long loop that
// reports progress ends at its next report without a check of its own; core loops that
// check the cancel flag themselves throw the same type.
using JobCancelled = strandly::Cancelled;

// Runs one long job at a time on a worker thread, so that the window that started it stays
// responsive and can stop it. Every signal arrives on the thread that owns the runner.
// The job must not touch widgets: it works on copies and hands its result over through
// state it shares with the caller, which the caller reads once `finished` arrives.
class JobRunner : public QObject {
  Q_OBJECT

 public:
  // `progress` moves 0..100 and throws JobCancelled once cancel() was called; a job that
  // reports nothing for long stretches may look at `cancel` itself and throw JobCancelled.
  using Job = std::function<void(const ProgressSink& progress, const std::atomic<bool>& cancel)>;

  explicit JobRunner(QObject* parent = nullptr);
  // Asks a running job to stop and waits for its thread.
  ~JobRunner() override;
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Starts `job`; false (and nothing started) while another job is still running.
  bool start(Job job);
  // Asks the running job to stop; `cancelled` follows once its thread has ended (also when
  // the job had just finished: its end had not been delivered yet).
  void cancel();
  // True from start() until one of the end signals has been emitted.
  bool running() const { return m_state != nullptr; }

 signals:
  // The latest value the job reported; values reported faster than they are delivered are
  // merged into the latest one.
  void progress(int percent);
  void finished();
  void cancelled();
  // A job that ended with an exception: its message.
  void failed(const QString& message);

 private:
  struct State;
  void deliverProgress();
  void ended();

  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace strandly::widgets
