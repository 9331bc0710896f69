#include "widgets/job_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProgressBar>

#include <chrono>
#include <thread>
#include <utility>

#include "widgets/busy_cursor.h"
#include "widgets/message_box.h"
#include "widgets/progress_sink.h"

namespace strandly::widgets {

JobBar::JobBar(QProgressBar* bar, QAbstractButton* cancelButton, QObject* parent)
    : QObject(parent), m_bar(bar), m_cancelButton(cancelButton) {
  if (m_cancelButton) {
    m_cancelButton->hide();
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { cancel(); });
  }
  connect(&m_runner, &JobRunner::progress, this, [this](int value) {
    if (m_bar)
      m_bar->setValue(value);
    emit progress(value);
  });
  connect(&m_runner, &JobRunner::finished, this, [this] {
    finish();
    if (Apply apply = std::exchange(m_apply, nullptr)) {
      BusyCursor busy;
      apply();
    }
    m_failed = nullptr;
    emit ended();
  });
  connect(&m_runner, &JobRunner::cancelled, this, [this] {
    finish();
    m_apply = nullptr;
    m_failed = nullptr;
    emit cancelled();
    emit ended();
  });
  connect(&m_runner, &JobRunner::failed, this, [this](const QString& message) {
    finish();
    m_apply = nullptr;
    auto failed = std::exchange(m_failed, nullptr);
    if (failed) {
      failed(message);
    } else {
      MessageBox::warning(m_bar ? m_bar->window() : nullptr, message);
    }
    emit ended();
  });
}

bool JobBar::background(std::size_t bytes, std::size_t defaultLimit) const {
  return bytes >= (m_backgroundFrom != 0 ? m_backgroundFrom : defaultLimit);
}

ProgressSink JobBar::barSink() const {
  if (!m_bar)
    return {};
  return BarSink(m_bar);
}

bool JobBar::run(bool inBackground, Work work, Apply apply,
                 std::function<void(const QString&)> failed) {
  if (running())
    return false;
  if (!inBackground) {
    BusyCursor busy;
    const CancelFlag never{false};
    try {
      work(barSink(), never);
    } catch (const std::exception& e) {
      finish();
      if (failed) {
        failed(QString::fromUtf8(e.what()));
      } else {
        MessageBox::warning(m_bar ? m_bar->window() : nullptr, QString::fromUtf8(e.what()));
      }
      return true;
    }
    finish();
    apply();
    return true;
  }
  m_apply = std::move(apply);
  m_failed = std::move(failed);
  if (m_bar)
    m_bar->setValue(0);
  if (m_startDelay > 0) {
    work = [delay = m_startDelay, inner = std::move(work)](const ProgressSink& progress,
                                                           const CancelFlag& cancel) {
      for (int waited = 0; waited < delay && !CancelRequested(&cancel); waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ThrowIfCancelled(&cancel);
      inner(progress, cancel);
    };
  }
  if (!m_runner.start(std::move(work))) {
    m_apply = nullptr;
    m_failed = nullptr;
    return false;
  }
  if (m_cancelButton)
    m_cancelButton->show();
  emit started();
  return true;
}

void JobBar::cancel() {
  m_runner.cancel();
}

void JobBar::finish() {
  if (m_bar)
    m_bar->setValue(0);
  if (m_cancelButton)
    m_cancelButton->hide();
}

}  // namespace strandly::widgets
