// The restriction map of E. coli in the main window against the same work without a window
// (the scan, the report and the picture's geometry, as strandly-cli restrict --map does it).
// Runs offscreen; the window's time runs from the command to the first paint that follows
// its end, so the time the page stays blank counts too.
//
//   STRANDLY_ECOLI   E. coli 536     default ../shared/data/ecoli536_NC_008253.fasta.gz
//   STRANDLY_BENCH_ROUNDS            timed rounds (default 3); the median is reported
//
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/tool_set.h"
#include "bench/bench_data.h"
#include "core/alphabet.h"
#include "mainwindow/ui/main_window.h"
#include "restriction/enzyme_file.h"
#include "restriction/map_geometry.h"
#include "restriction/map_svg.h"
#include "restriction/report.h"
#include "restriction/site_scan.h"
#include "restriction/ui/map_view.h"
#include "settings/settings.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using namespace strandly;

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The CLI's work in this process: scan, report text, picture as SVG text.
double coreSeconds(const std::string& bases, const std::vector<restriction::EnzymeEntry>& entries) {
  QElapsedTimer timer;
  timer.start();
  const Result<restriction::ScanResult> scan =
      restriction::ScanAllShaped(bases, entries, Topology::Linear);
  restriction::RestrictionMap map = restriction::BuildRestrictionMap(entries, scan->Positions);
  std::vector<std::size_t> counts;
  for (const auto& p : scan->Positions)
    counts.push_back(p.size());
  const restriction::MapColumns columns = restriction::MeasureMapColumns(
      map.MapNames, counts, [](std::string_view t) { return static_cast<int>(t.size()) * 8; });
  restriction::MapSvgStyle style;
  std::size_t svgBytes = 0;
  restriction::WriteMapSvg(map.MapNames, scan->Positions, static_cast<std::int64_t>(bases.size()),
                           800, columns, style,
                           [&svgBytes](std::string_view piece) { svgBytes += piece.size(); });
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  if (map.Report.empty() || svgBytes == 0)
    std::fprintf(stderr, "map_page_bench: empty result\n");
  return seconds;
}

// Lets the window handle everything queued, paints included, until it is idle.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
  }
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
    std::fprintf(stderr, "map_page_bench: E. coli not found (STRANDLY_ECOLI): skipped\n");
    return 0;
  }
  const int rounds = std::max(1, std::atoi(bench::SettingOr("STRANDLY_BENCH_ROUNDS", "3").c_str()));

  widgets::MessageBox::setNonInteractive(true);
  settings::AppSettings settings;
  mainwindow::TFmStrandly main(settings, nullptr);
  app::ToolSet tools(main);
  main.resize(1000, 800);
  main.show();
  main.pageBox(mainwindow::TFmStrandly::DNA)->setText(fasta);
  main.SBBASEClick();
  settle();
  const std::string bases = main.dnaText();
  const std::string enzymePath =
      restriction::EnzymeDataPath(QCoreApplication::applicationDirPath().toStdString() + "/");
  const Result<restriction::EnzymeList> file = restriction::LoadEnzymeFile(enzymePath);
  if (!file || file->Entries.empty()) {
    std::fprintf(stderr, "map_page_bench: no enzyme list at %s\n", enzymePath.c_str());
    return 1;
  }
  std::fprintf(stderr, "E. coli: %zu bases, %zu enzymes\n", bases.size(), file->Entries.size());

  std::vector<double> core, window;
  for (int r = 0; r < rounds; ++r) {
    core.push_back(coreSeconds(bases, file->Entries));

    QElapsedTimer timer;
    timer.start();
    restriction::RestrictionMapView& view = tools.restrictionMap();
    QEventLoop loop;
    const QMetaObject::Connection done = QObject::connect(
        &view, &restriction::RestrictionMapView::mapShown, &loop, &QEventLoop::quit);
    view.SBReMapClick();
    if (view.mapImage().isNull())
      loop.exec();
    QObject::disconnect(done);
    // The report and the picture on screen, as the user sees them.
    main.repaint();
    settle();
    window.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    // Back to the DNA page, unmapped, for the next round.
    main.setRestrictionMapped(false);
    view.clear();
    main.requestPage(mainwindow::TFmStrandly::DNA);
    settle();
  }
  const double c = median(core), w = median(window);
  std::printf("restriction map of E. coli (median of %d)\n", rounds);
  std::printf("  without a window (scan, report, SVG) %.3f s\n", c);
  std::printf("  in the main window (to the first paint) %.3f s\n", w);
  std::printf("  window / without a window           %.2f\n", w / c);
  return 0;
}
