// How long the window stops answering while the primer search window lists every primer of
// E. coli with its rules at "Don't Care" (a report of about a gigabyte, shown from a temporary
// file). A timer ticks every 5 ms on the window's thread during the search; a gap between two
// ticks is time the window could not answer. Reported: the whole search, the longest gap
// while the job ran, and the gap around the report's hand-over to the pane (the search's end,
// the pane filled, its first paint); and the peak memory it took beside the report's size.
// Runs offscreen.
//
//   STRANDLY_ECOLI   E. coli 536     default ../shared/data/ecoli536_NC_008253.fasta.gz
//
#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/tool_set.h"
#include "bench/bench_data.h"
#include "mainwindow/ui/main_window.h"
#include "primer/ui/primer_window.h"
#include "settings/settings.h"
#include "widgets/message_box.h"
#include "widgets/radio_group.h"
#include "widgets/sequence_edit.h"

using namespace strandly;

namespace {

// Peak resident size of this process so far, in kB.
long long peakKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr)
    return -1;
  char line[256];
  long long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0)
      kb = std::atoll(line + 6);
  }
  std::fclose(status);
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const std::string shared = std::string(STRANDLY_SOURCE_DIR) + "/../shared/data/";
  const std::string fasta = bench::ReadMaybeGzip(
      bench::SettingOr("STRANDLY_ECOLI", shared + "ecoli536_NC_008253.fasta.gz"));
  if (fasta.empty()) {
    std::fprintf(stderr, "report_pane_bench: E. coli not found (STRANDLY_ECOLI): skipped\n");
    return 0;
  }
  widgets::MessageBox::setNonInteractive(true);
  settings::AppSettings settings;
  mainwindow::TFmStrandly main(settings, nullptr);
  app::ToolSet tools(main);
  main.resize(1000, 800);
  main.show();
  main.pageBox(mainwindow::TFmStrandly::DNA)->setText(fasta);
  main.SBBASEClick();
  primer::TFmPrimer& window = tools.primerWindow();
  window.show();
  window.findChild<QSpinBox*>("SETmSub")->setValue(100);
  for (const char* group : {"RGLastBase", "RGMaxPolyX", "RGMaxComp"})
    window.findChild<widgets::RadioGroup*>(group)->setItemIndex(1);
  auto* pane = window.findChild<widgets::SequenceEdit*>("REPrimer");
  QCoreApplication::processEvents();
  const long long baseKb = peakKb();

  QElapsedTimer clock;
  qint64 lastTick = 0;
  qint64 longestGap = 0;
  qint64 shownAt = -1;  // when the pane took the report
  qint64 handOverGap = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(pane, &widgets::SequenceEdit::textChanged, [&] {
    if (pane->length() > 0)
      shownAt = clock.nsecsElapsed();
  });
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    const qint64 gap = now - lastTick;
    if (shownAt >= 0 && shownAt > lastTick && shownAt <= now) {
      handOverGap = gap;
    } else {
      longestGap = std::max(longestGap, gap);
    }
    lastTick = now;
  });
  clock.start();
  ticker.start();
  window.PrimBtnFindClick();
  // Until a moment after the hand-over, or the end of a search that showed nothing.
  while (window.searching() || (shownAt >= 0 && clock.nsecsElapsed() < shownAt + 200'000'000))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double total = static_cast<double>(shownAt) / 1e9;
  std::printf("primer search of E. coli, every rule at Don't Care, in the window (offscreen)\n");
  std::printf("  report shown                        %lld lines, %.0f MB, %s\n",
              static_cast<long long>(pane->lineCount()), static_cast<double>(pane->length()) / 1e6,
              pane->isFileBacked() ? "from a temporary file" : "in memory");
  std::printf("  search to the report's hand-over    %.3f s\n", total);
  std::printf("  longest stall while the job ran     %.3f s\n",
              static_cast<double>(longestGap) / 1e9);
  std::printf("  stall at the hand-over (+ paint)    %.3f s\n",
              static_cast<double>(handOverGap) / 1e9);
  std::printf("  peak memory above the start / report %.3f x\n",
              static_cast<double>(peakKb() - baseKb) * 1024 /
                  static_cast<double>(std::max<qsizetype>(1, pane->length())));
  return shownAt < 0 ? 1 : 0;
}
