// A result pane's job: its button turns into Cancel while it runs, the bar on the status bar
// shows its progress, and each way it can end (finished, cancelled by the button's handler or
// by Esc, failed) leaves the button and the bar as they were before; only a finished job's
// result is shown, and only after the button and the bar are back.

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "widgets/job_runner.h"
#include "widgets/message_box.h"
#include "widgets/pane_job.h"

using strandly::ProgressSink;
using strandly::widgets::JobRunner;
using strandly::widgets::MessageBox;
using strandly::widgets::PaneJob;

namespace {

enum class End { Finish, CancelCall, EscapeKey, Fail };

// A window with a button, a status bar and the job on them.
struct Window {
  QWidget widget;
  QPushButton* button = new QPushButton("Search");
  QStatusBar* status = new QStatusBar;
  JobRunner* runner = new JobRunner(&widget);
  PaneJob* job = nullptr;

  Window() {
    button->setToolTip("Look for it");
    auto* layout = new QVBoxLayout(&widget);
    layout->addWidget(button);
    layout->addStretch();
    layout->addWidget(status);
    job = new PaneJob(widget, *runner, button, status, "PBJob", "Stop it (Esc)");
  }
};

}  // namespace

Q_DECLARE_METATYPE(End)

class PaneJobTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { MessageBox::setNonInteractive(true); }
  void init() { MessageBox::takeShownTexts(); }

  void eachEndLeavesTheButtonAndBarAsBefore_data() {
    QTest::addColumn<End>("end");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("finished") << End::Finish << true << QStringList();
    QTest::newRow("cancelled") << End::CancelCall << false << QStringList();
    QTest::newRow("Esc") << End::EscapeKey << false << QStringList();
    QTest::newRow("failed") << End::Fail << false << QStringList{"It broke"};
  }
  void eachEndLeavesTheButtonAndBarAsBefore() {
    QFETCH(End, end);
    QFETCH(bool, shown);
    QFETCH(QStringList, messages);
    // The job reports progress, then waits for the test to let it end (or to cancel it).
    // (Declared before the window, whose runner waits for the job as it goes.)
    std::atomic<bool> release{false};
    std::atomic<bool> reported{false};
    int doneCalls = 0;
    QString captionWhenDone;
    int barWhenDone = -1;
    Window w;
    w.widget.resize(300, 200);
    w.widget.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    const bool started = w.job->start(
        [&](const ProgressSink& progress, const std::atomic<bool>& cancel) {
          progress(40);
          reported = true;
          while (!release && !cancel)
            std::this_thread::yield();
          if (end == End::Fail)
            throw std::runtime_error("It broke");
          progress(90);
        },
        [&] {
          ++doneCalls;
          captionWhenDone = w.button->text();
          barWhenDone = w.job->bar()->value();
        });
    QVERIFY(started);
    QVERIFY(w.job->running());
    QCOMPARE(w.button->text(), QString("Cancel"));
    QCOMPARE(w.button->toolTip(), QString("Stop it (Esc)"));
    // One job at a time.
    QVERIFY(!w.job->start([](const ProgressSink&, const std::atomic<bool>&) {}, [] {}));
    QTRY_COMPARE(w.job->bar()->value(), 40);
    QVERIFY(reported);

    if (end == End::CancelCall)
      w.job->cancel();
    else if (end == End::EscapeKey)
      QTest::keyClick(&w.widget, Qt::Key_Escape);
    release = true;
    QTRY_VERIFY(!w.job->running());

    QCOMPARE(doneCalls, shown ? 1 : 0);
    if (shown) {
      QCOMPARE(captionWhenDone, QString("Search"));
      QCOMPARE(barWhenDone, 0);
    }
    QCOMPARE(w.button->text(), QString("Search"));
    QCOMPARE(w.button->toolTip(), QString("Look for it"));
    QCOMPARE(w.job->bar()->value(), 0);
    QCOMPARE(MessageBox::takeShownTexts(), messages);
    // Ready again at once.
    bool again = false;
    QVERIFY(w.job->start([](const ProgressSink&, const std::atomic<bool>&) {},
                         [&again] { again = true; }));
    QTRY_VERIFY(again);
  }

  // The bar lies over the left 70% of the status bar and keeps to it as the window resizes.
  void barSpansMostOfTheStatusBar() {
    Window w;
    QProgressBar* bar = w.widget.findChild<QProgressBar*>("PBJob");
    QCOMPARE(bar, w.job->bar());
    QCOMPARE(bar->parentWidget(), w.status);
    for (const int width : {300, 517}) {
      w.widget.resize(width, 200);
      w.widget.show();
      QTRY_VERIFY(w.status->width() > width - 40);
      QTRY_COMPARE(bar->width(), static_cast<int>(std::lround(w.status->width() * 0.7)));
      QCOMPARE(bar->y(), 2);
      QCOMPARE(bar->height(), std::max(0, w.status->height() - 2));
    }
  }
};

QTEST_MAIN(PaneJobTest)
#include "pane_job_test.moc"
