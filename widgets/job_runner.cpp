#include "widgets/job_runner.h"

#include <QMetaObject>

#include <exception>
#include <utility>

namespace strandly::widgets {

struct JobRunner::State {
  std::atomic<bool> cancel{false};
  std::atomic<int> percent{0};
  // True while a progress delivery is on its way to the owning thread: the worker posts
  // one only when none is pending, so a fast job cannot flood the event queue.
  std::atomic<bool> progressPending{false};
  enum class Outcome { Finished, Cancelled, Failed };
  // Written by the worker before it posts its end; read after the thread was joined.
  Outcome outcome = Outcome::Finished;
  QString message;
};

JobRunner::JobRunner(QObject* parent) : QObject(parent) {}

JobRunner::~JobRunner() {
  if (m_state)
    m_state->cancel = true;
  if (m_thread.joinable())
    m_thread.join();
}

bool JobRunner::start(Job job) {
  if (m_state)
    return false;
  if (m_thread.joinable())
    m_thread.join();
  auto state = std::make_shared<State>();
  m_state = state;
  m_thread = std::thread([this, state, job = std::move(job)] {
    const ProgressSink sink = [this, state](int value) {
      if (state->cancel.load(std::memory_order_relaxed))
        throw JobCancelled{};
      state->percent.store(value, std::memory_order_relaxed);
      if (!state->progressPending.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this, state] {
              state->progressPending = false;
              if (m_state == state)
                deliverProgress();
            },
            Qt::QueuedConnection);
      }
    };
    try {
      job(sink, state->cancel);
      state->outcome = state->cancel ? State::Outcome::Cancelled : State::Outcome::Finished;
    } catch (const JobCancelled&) {
      state->outcome = State::Outcome::Cancelled;
    } catch (const std::exception& e) {
      state->outcome = State::Outcome::Failed;
      state->message = QString::fromUtf8(e.what());
    } catch (...) {
      state->outcome = State::Outcome::Failed;
      state->message = QStringLiteral("unknown error");
    }
    QMetaObject::invokeMethod(
        this, [this] { ended(); }, Qt::QueuedConnection);
  });
  return true;
}

void JobRunner::cancel() {
  if (m_state)
    m_state->cancel = true;
}

void JobRunner::deliverProgress() {
  emit progress(m_state->percent.load(std::memory_order_relaxed));
}

void JobRunner::ended() {
  if (m_thread.joinable())
    m_thread.join();
  const std::shared_ptr<State> state = std::exchange(m_state, nullptr);
  if (!state)
    return;
  // A job that finished just before a cancel whose end had not been delivered yet counts as
  // cancelled: the owner asked to drop its result before it could see it.
  if (state->outcome == State::Outcome::Finished && state->cancel)
    state->outcome = State::Outcome::Cancelled;
  switch (state->outcome) {
    case State::Outcome::Finished:
      emit finished();
      break;
    case State::Outcome::Cancelled:
      emit cancelled();
      break;
    case State::Outcome::Failed:
      emit failed(state->message);
      break;
  }
}

}  // namespace strandly::widgets
