#include "widgets/pane_job.h"

#include <QEvent>
#include <QKeySequence>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

#include <cmath>
#include <utility>

#include "widgets/message_box.h"

namespace strandly::widgets {

PaneJob::PaneJob(QWidget& window, JobRunner& runner, QPushButton* button, QStatusBar* statusBar,
                 const char* barName, QString cancelHint)
    : QObject(&window),
      m_window(window),
      m_runner(runner),
      m_button(button),
      m_statusBar(statusBar),
      m_bar(new QProgressBar(statusBar)),
      m_idleCaption(button->text()),
      m_idleHint(button->toolTip()),
      m_cancelHint(std::move(cancelHint)) {
  m_bar->setObjectName(barName);
  m_bar->setAccessibleName("Search progress");
  m_bar->setRange(0, 100);
  m_bar->setTextVisible(false);
  // The bar is no item of the status bar: it lies over its left part and follows its size.
  m_statusBar->installEventFilter(this);

  connect(&m_runner, &JobRunner::progress, m_bar, &QProgressBar::setValue);
  connect(&m_runner, &JobRunner::finished, this, [this] {
    const std::function<void()> done = std::exchange(m_done, {});
    ended();
    if (done)
      done();
  });
  connect(&m_runner, &JobRunner::cancelled, this, [this] { ended(); });
  connect(&m_runner, &JobRunner::failed, this, [this](const QString& message) {
    ended();
    MessageBox::warning(&m_window, message);
  });
  // Esc is the job's only while it runs: otherwise it is the window's (a tool window
  // closes on it).
  m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), &m_window);
  m_escape->setEnabled(false);
  connect(m_escape, &QShortcut::activated, this, [this] { cancel(); });
}

bool PaneJob::start(JobRunner::Job work, std::function<void()> done) {
  if (!m_runner.start(std::move(work)))
    return false;
  m_done = std::move(done);
  m_escape->setEnabled(true);
  m_bar->setValue(0);
  m_button->setText("Cancel");
  m_button->setToolTip(m_cancelHint);
  return true;
}

void PaneJob::cancel() {
  m_runner.cancel();
  m_done = {};
}

void PaneJob::ended() {
  m_done = {};
  m_escape->setEnabled(false);
  m_button->setText(m_idleCaption);
  m_button->setToolTip(m_idleHint);
  m_bar->setValue(0);
}

bool PaneJob::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_statusBar && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    placeBar();
  return QObject::eventFilter(watched, event);
}

void PaneJob::placeBar() {
  m_bar->setGeometry(0, 2, static_cast<int>(std::lround(m_statusBar->width() * 0.7)),
                     std::max(0, m_statusBar->height() - 2));
}

}  // namespace strandly::widgets
