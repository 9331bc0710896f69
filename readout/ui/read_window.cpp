#include "readout/ui/read_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <utility>

#include "readout/stepper.h"
#include "readout/ui/sound_output.h"
#include "widgets/accessible_names.h"
#include "widgets/data_folder.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"
#include "widgets/tool_context.h"

namespace strandly::readout {

using widgets::SequenceEdit;

namespace {

constexpr int kClientWidth = 215;
constexpr int kClientHeight = 112;
constexpr int kFastest = 300;
constexpr int kSlowest = 1100;
constexpr int kPaceStep = 200;
constexpr int kStartPace = 700;

QToolButton* playButton(QWidget* parent, const char* name, const char* icon, int x) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(QIcon(QStringLiteral(":/icons/%1").arg(QLatin1String(icon))));
  b->setIconSize(QSize(20, 20));
  b->setGeometry(x, 80, 28, 26);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

TFmRead::TFmRead(widgets::ToolContext& context, SoundOutput& sound, QWidget* parent)
    : ToolWindow(context, parent,
                 Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                     Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_sound(sound),
      m_soundFolder(soundFolder()) {
  setObjectName("FmRead");
  setWindowTitle("Read Out");
  setFixedSize(kClientWidth, kClientHeight);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  QFont letterFont(QStringLiteral("Arial"));
  letterFont.setPixelSize(64);
  Label1->setFont(letterFont);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setAutoFillBackground(false);  // the window shows through around the letter
  Label1->setGeometry(8, 2, 156, 76);

  SpeedButton1 = playButton(this, "SpeedButton1", "play_backward", 41);
  SpeedButton2 = playButton(this, "SpeedButton2", "pause", 73);
  SpeedButton3 = playButton(this, "SpeedButton3", "play_forward", 105);
  SpeedButton1->setToolTip("Read backward");
  SpeedButton2->setToolTip("Pause");
  SpeedButton3->setToolTip("Read forward");

  // The position is the interval in milliseconds; the smallest, the fastest pace, is at the
  // top, and Up or the wheel turned up moves towards it.
  TrackBar1 = new QSlider(Qt::Vertical, this);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setToolTip("Speed");
  TrackBar1->setRange(kFastest, kSlowest);
  TrackBar1->setSingleStep(kPaceStep);
  TrackBar1->setPageStep(kPaceStep);
  TrackBar1->setTickInterval(kPaceStep);
  TrackBar1->setTickPosition(QSlider::TicksBothSides);
  TrackBar1->setInvertedAppearance(true);
  TrackBar1->setInvertedControls(true);
  TrackBar1->setValue(kStartPace);
  TrackBar1->setGeometry(172, 4, 38, 104);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  for (QTimer* t : {Timer1, Timer2}) {
    t->setTimerType(Qt::PreciseTimer);  // an even pace matters more than saved wake-ups
    t->setInterval(kStartPace);
    connect(t, &QTimer::timeout, this, [this, t] { timerFired(t); });
  }

  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  if (QAction* read = context.readOutCommand()) {
    connect(read, &QAction::triggered, this, [this] { open(); });
  }
  widgets::NameControls(*this);
}

QString TFmRead::soundFolder() {
  return widgets::DataFolder() + QStringLiteral("sounds/");
}

void TFmRead::open() {
  Label1->clear();
  if (QAction* read = context().readOutCommand())
    read->setEnabled(false);
  // Centred the first time; afterwards it comes back where the user left it, on top.
  showOrRaise();
  raise();
  // Without an audio output the letters are shown but not heard: say so, once a run.
  if (!m_toldNoDevice && !m_sound.hasDevice()) {
    m_toldNoDevice = true;
    widgets::MessageBox::information(
        this, "No sound device was found: the read-out shows the letters without sound.");
  }
}

bool TFmRead::isRunning() const {
  return Timer1->isActive() || Timer2->isActive();
}

void TFmRead::stopReading() {
  Timer1->stop();
  Timer2->stop();
  Label1->clear();
}

void TFmRead::selectionChanged(bool onDnaPage) {
  const bool running = onDnaPage ? isRunning() : Timer1->isActive();
  if (running || m_keyEchoed)
    return;
  if (m_holdClear) {
    m_heldClear = true;
  } else {
    Label1->clear();
  }
}

void TFmRead::echoKey(QKeyEvent* event) {
  if (!isVisible())
    return;
  // Only keys that type a character are sounded, as a key-press handler sees them: the
  // editing keys Backspace, Enter, Tab and Escape count, Delete and arrows do not.
  const int key = event->key();
  if (key == Qt::Key_Delete)
    return;
  const bool editingKey = key == Qt::Key_Backspace || key == Qt::Key_Return ||
                          key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Escape;
  const QString text = event->text();
  if (!editingKey && text.isEmpty())
    return;
  const char c = editingKey ? '\0' : text.at(0).toLatin1();
  const char* file = SoundFileFor(c);
  if (QLatin1String(file) != QLatin1String("error.wav"))
    showLetter(c);
  m_sound.play(m_soundFolder + QLatin1String(file));
  // The page enters the key after this and moves its caret; that move must not wipe out
  // the letter just shown (or, for any other key, the one still on show).
  if (!m_keyEchoed) {
    m_keyEchoed = true;
    QMetaObject::invokeMethod(
        this, [this] { m_keyEchoed = false; }, Qt::QueuedConnection);
  }
}

// ---------------------------------------------------------------- reading

void TFmRead::readAt(SequenceEdit* box, std::size_t position) {
  box->setSelection(static_cast<qsizetype>(position), 1);
  const char c = box->text()[position];
  showLetter(c);
  m_sound.play(m_soundFolder + QLatin1String(SoundFileFor(c)));
}

void TFmRead::showLetter(char c) {
  Label1->setText(QString(QChar::fromLatin1(c)));
  Label1->repaint();
}

void TFmRead::putCaretAtEnd(SequenceEdit* box) {
  box->setSelection(box->length(), 0);
}

void TFmRead::SpeedButton1Click() {
  SequenceEdit* box = context().activeBox();
  const auto position = StartBackward(static_cast<std::size_t>(box->selectionStart()));
  if (!position) {
    Timer2->stop();
    box->setSelection(box->selectionStart(), 0);
    return;
  }
  readAt(box, *position);
  // Pressed during forward reading it only steps; forward reading goes on from here.
  if (!Timer1->isActive() && !Timer2->isActive())
    Timer2->start();
}

void TFmRead::SpeedButton2Click() {
  Timer1->stop();
  Timer2->stop();
}

void TFmRead::SpeedButton3Click() {
  SequenceEdit* box = context().activeBox();
  const auto caret = static_cast<std::size_t>(box->selectionStart());
  switch (StartForward(caret, box->text().size())) {
    case ForwardStart::kAtEnd:
      Timer1->stop();
      putCaretAtEnd(box);
      break;
    case ForwardStart::kReadLast:
      readAt(box, caret);
      waitOneInterval();
      Timer1->stop();
      putCaretAtEnd(box);
      break;
    case ForwardStart::kReadAndRun:
      readAt(box, caret);
      // Pressed during backward reading it only re-reads; backward reading goes on.
      if (!Timer1->isActive() && !Timer2->isActive())
        Timer1->start();
      break;
  }
}

void TFmRead::Timer1Timer() {
  SequenceEdit* box = context().activeBox();
  const ForwardStep step =
      NextForward(box->text(), static_cast<std::size_t>(box->selectionStart()));
  if (!step.reads) {
    // The caret was put on the last character or after it while reading ran.
    Timer1->stop();
    putCaretAtEnd(box);
    return;
  }
  readAt(box, step.position);
  if (!step.last)
    return;
  // The end: the last letter stays on show for one more interval while the caret already
  // stands after it.
  m_holdClear = true;
  Timer1->stop();
  putCaretAtEnd(box);
  context().repaintStatus();
  waitOneInterval();
  m_holdClear = false;
  if (m_heldClear) {
    m_heldClear = false;
    Label1->clear();
  }
}

void TFmRead::Timer2Timer() {
  SequenceEdit* box = context().activeBox();
  const auto position = NextBackward(box->text(), static_cast<std::size_t>(box->selectionStart()));
  if (!position) {
    Timer2->stop();
    box->setSelection(box->selectionStart(), 0);
    return;
  }
  readAt(box, *position);
}

void TFmRead::TrackBar1Change() {
  // A running timer restarts with the new interval, so the pace changes from the next tick.
  Timer1->setInterval(TrackBar1->value());
  Timer2->setInterval(TrackBar1->value());
}

void TFmRead::timerFired(QTimer* timer) {
  if (m_waiting) {
    (timer == Timer1 ? m_heldTick1 : m_heldTick2) = true;
    return;
  }
  if (timer == Timer1) {
    Timer1Timer();
  } else {
    Timer2Timer();
  }
}

// The wait at the end of forward reading holds everything up for one interval, as a sleep
// would: keys and clicks stay queued and the timers' ticks wait until it is over. Painting
// and the sound output keep running, so the last sound is heard in full.
void TFmRead::waitOneInterval() {
  const bool outer = m_waiting;
  m_waiting = true;
  QEventLoop loop;
  QTimer::singleShot(TrackBar1->value(), &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  m_waiting = outer;
  if (outer || (!m_heldTick1 && !m_heldTick2))
    return;
  // A tick that fell due meanwhile comes after the handler that waited has finished, and
  // only if that handler left its timer running.
  QMetaObject::invokeMethod(
      this,
      [this] {
        const bool tick1 = std::exchange(m_heldTick1, false) && Timer1->isActive();
        const bool tick2 = std::exchange(m_heldTick2, false) && Timer2->isActive();
        if (tick1)
          Timer1Timer();
        if (tick2)
          Timer2Timer();
      },
      Qt::QueuedConnection);
}

void TFmRead::closeEvent(QCloseEvent* event) {
  SequenceEdit* box = context().activeBox();
  box->setSelection(box->selectionStart(), 0);
  Timer1->stop();
  Timer2->stop();
  if (QAction* read = context().readOutCommand())
    read->setEnabled(true);
  event->accept();
}

}  // namespace strandly::readout
