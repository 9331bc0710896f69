// The sequence box against the toolkit's plain text box (wrapping anywhere) on the same
// one-line sequences: setting the text and painting it once, one keystroke at the end and in
// the middle, and peak memory. Each widget and size runs in a child process of its own, so
// the peak resident size (VmHWM) belongs to one widget.
//
//   sequence_edit_bench                 the whole table
//   sequence_edit_bench --child ours|plain LETTERS     one measurement (used by the table)
//   sequence_edit_bench --child layout LINES           our box on a many-line layout text
//   sequence_edit_bench --child ours-nowrap LETTERS    our box without wrapping
//   sequence_edit_bench --child report-file|report-memory MB   a primer-search-like report in
//                                     a result pane (no wrap), from a file or from memory
//   sequence_edit_bench --report-mb MB [--report-mb MB ...]   other report sizes (default 124)
//   sequence_edit_bench --reports-only --report-mb MB ...      the report tables alone

#include <QApplication>
#include <QFontDatabase>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextOption>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "widgets/mapped_text.h"
#include "widgets/report_collector.h"
#include "widgets/sequence_edit.h"
#include "widgets/text_index.h"

namespace {

using Clock = std::chrono::steady_clock;
using strandly::widgets::SequenceEdit;

constexpr long long kSmall = 5'000'000;
constexpr long long kLarge = 100'000'000;
constexpr long long kLayoutLines = 2'000'000;
constexpr double kPlainLargeLimitMs = 5000;
// A report pane holds at most 64 MB in memory; larger reports are measured only from a file,
// beyond the default 124 MB, which shows both.
constexpr long long kLargestReportInMemoryMb = 128;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long long peakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::atoll(line.c_str() + 6);
  }
  return -1;
}

std::string randomBases(long long n) {
  QRandomGenerator rng(12345);
  std::string s(static_cast<std::size_t>(n), 'A');
  for (std::size_t i = 0; i < s.size(); i += 16) {
    quint32 bits = rng.generate();
    for (std::size_t k = i; k < std::min(s.size(), i + 16); ++k, bits >>= 2) {
      s[k] = "ACGT"[bits & 3];
    }
  }
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Plain-box figures: -1 skipped, -2 not measured for that box.

// One keystroke, its event handling and the repaint it asks for.
double timeKey(QWidget* widget, QWidget* viewport) {
  const auto t0 = Clock::now();
  QTest::keyClick(widget, Qt::Key_A);
  QApplication::processEvents();
  viewport->repaint();
  return msSince(t0);
}

int runChild(int argc, char** argv, bool ours, long long letters, bool noWrap = false) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  SequenceEdit* edit = nullptr;
  QPlainTextEdit* plain = nullptr;
  QAbstractScrollArea* widget = nullptr;
  if (ours) {
    widget = edit = new SequenceEdit;
    if (noWrap)
      edit->setWrapMode(SequenceEdit::WrapMode::None);
  } else {
    widget = plain = new QPlainTextEdit;
    plain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    plain->setWordWrapMode(QTextOption::WrapAnywhere);
  }
  widget->setFont(font);
  widget->resize(800, 600);
  widget->show();
  if (!QTest::qWaitForWindowExposed(widget))
    return 2;
  widget->grab();
  const long long baseKb = peakKb();

  std::string text = randomBases(letters);
  QString qtext;
  if (!ours) {
    // The plain box takes UTF-16; the conversion is the caller's cost, not timed.
    qtext = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    std::string().swap(text);
  }
  auto t0 = Clock::now();
  if (ours) {
    edit->setText(std::move(text));
  } else {
    plain->setPlainText(qtext);
  }
  widget->grab();
  const double setMs = msSince(t0);
  qtext = QString();

  const int reps = ours ? 9 : 3;
  std::vector<double> endTimes;
  std::vector<double> midTimes;
  for (int which = 0; which < 2; ++which) {
    for (int r = 0; r < reps; ++r) {
      const long long length = ours ? edit->length() : plain->document()->characterCount() - 1;
      const long long at = which == 0 ? length : letters / 2;
      if (ours) {
        edit->setSelection(at, 0);
      } else {
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(static_cast<int>(at));
        plain->setTextCursor(cursor);
      }
      QApplication::processEvents();
      widget->viewport()->repaint();
      (which == 0 ? endTimes : midTimes).push_back(timeKey(widget, widget->viewport()));
    }
  }
  const long long peak = peakKb();

  // Ours also from a borrowed view (one copy), as when the text stays with its owner.
  double copyMs = -1;
  if (ours) {
    const std::string again = randomBases(letters);
    t0 = Clock::now();
    edit->setText(std::string_view(again));
    widget->grab();
    copyMs = msSince(t0);
  }
  std::printf(
      "RESULT set_ms=%.3f key_end_ms=%.3f key_mid_ms=%.3f base_kb=%lld peak_kb=%lld "
      "copy_ms=%.3f font=%s\n",
      setMs, median(endTimes), median(midTimes), baseKb, peak, copyMs,
      qPrintable(QFontInfo(widget->font()).family().replace(' ', '_')));
  delete widget;
  return 0;
}

// A layout page: two million short lines (the numbered layout of a 100 Mb sequence is of
// that kind). Only our box: the point is that rows still map in O(log lines).
int runLayoutChild(int argc, char** argv, long long lines, bool noWrap) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SequenceEdit edit;
  edit.setReadOnly(true);
  if (noWrap)
    edit.setWrapMode(SequenceEdit::WrapMode::None);
  edit.resize(800, 600);
  edit.show();
  if (!QTest::qWaitForWindowExposed(&edit))
    return 2;
  edit.grab();
  const long long baseKb = peakKb();
  constexpr int kWidth = 60;
  const std::string letters = randomBases(kWidth);
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * (kWidth + 2));
  for (long long i = 0; i < lines; ++i) {
    text += letters;
    text += "\r\n";  // as the core writes its reports
  }
  const long long bytes = static_cast<long long>(text.size());
  auto t0 = Clock::now();
  edit.setText(std::move(text));
  edit.grab();
  const double setMs = msSince(t0);
  std::vector<double> jumps;
  for (int r = 1; r <= 9; ++r) {
    t0 = Clock::now();
    edit.setSelection(edit.length() * r / 10, 5);
    edit.viewport()->repaint();
    jumps.push_back(msSince(t0));
  }
  t0 = Clock::now();
  edit.resize(700, 600);  // a new width re-wraps every line
  edit.viewport()->repaint();
  const double resizeMs = msSince(t0);
  std::printf(
      "RESULT set_ms=%.3f jump_ms=%.3f resize_ms=%.3f base_kb=%lld peak_kb=%lld "
      "bytes=%lld\n",
      setMs, median(jumps), resizeMs, baseKb, peakKb(), bytes);
  return 0;
}

// A report as the primer search writes it (CR LF lines of about 100 bytes), handed over in
// pieces of about 1 MB to the collector of a result pane that does not wrap; from a file
// (limit 0) or from memory. The collector runs here on the same thread, as a job would on its
// worker. Times: collecting (the line index is built meanwhile; `index_ms` is that share,
// measured by a second index builder over the same pieces), finishing (joining the pieces or
// mapping the file: the job's end), showing from the prebuilt index (the user-interface
// thread's share: hand-over + first paint), showing the same text with the box building its
// own index (as before the index moved to the worker), jumping to the end, scrolling to the
// right end of a line; memory: peak above the shown empty pane.
int runReportChild(int argc, char** argv, bool toFile, long long megabytes) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SequenceEdit edit;
  edit.setReadOnly(true);
  edit.setWrapMode(SequenceEdit::WrapMode::None);
  edit.resize(800, 600);
  edit.show();
  if (!QTest::qWaitForWindowExposed(&edit))
    return 2;
  edit.grab();
  const long long baseKb = peakKb();
  const long long bytes = megabytes * 1'000'000;
  const std::string bases = randomBases(4096);
  // The report, handed to `take` in pieces of about 1 MB.
  const auto generate = [&](const auto& take) {
    std::string piece;
    piece.reserve(1 << 20);
    long long written = 0;
    long long n = 0;
    char line[160];
    while (written < bytes) {
      const int length = 18 + static_cast<int>(n % 5);
      const int at = static_cast<int>(n % 4000);
      const int k = std::snprintf(
          line, sizeof line,
          "5'-%.*s-3',%*s%lld-%lld nt, sense, %d mer, GC%%: 38.9, Tm: 48.1, Comp.Score: 5.0\r\n",
          length, bases.data() + at, 30 - length, "", n + 1, n + length, length);
      piece.append(line, static_cast<std::size_t>(k));
      written += k;
      ++n;
      if (piece.size() >= (1 << 20)) {
        take(piece);
        piece.clear();
      }
    }
    take(piece);
  };
  auto t0 = Clock::now();
  strandly::widgets::ReportCollector collector(toFile ? 0 : strandly::widgets::kMaxBoxText);
  generate([&](const std::string& piece) { collector.write(piece); });
  const double collectMs = msSince(t0);
  t0 = Clock::now();
  if (!collector.finish())
    return 3;
  const double finishMs = msSince(t0);
  const std::shared_ptr<const strandly::widgets::MappedText> mapped = collector.mappedText();
  t0 = Clock::now();
  if (!collector.showIn(edit))
    return 3;
  edit.grab();
  const double showMs = msSince(t0);
  const long long peak = peakKb();
  const long long lines = edit.lineCount();
  t0 = Clock::now();
  edit.setSelection(edit.length(), 0);
  edit.viewport()->repaint();
  const double endMs = msSince(t0);
  t0 = Clock::now();
  edit.horizontalScrollBar()->setValue(edit.horizontalScrollBar()->maximum());
  edit.viewport()->repaint();
  const double rightMs = msSince(t0);

  // The collector's share of index building: a builder of its own over the same pieces, with
  // CR LF made LF as the collector stores them (after the peak, which it would raise).
  double indexMs = 0;
  {
    strandly::widgets::TextIndexBuilder builder;
    std::string lf;
    generate([&](const std::string& piece) {
      lf.clear();
      for (const char c : piece) {
        if (c != '\r')
          lf.push_back(c);
      }
      const auto i0 = Clock::now();
      builder.add(lf);
      indexMs += msSince(i0);
    });
    const auto i0 = Clock::now();
    builder.finish();
    indexMs += msSince(i0);
  }

  // The box building its own index from the same text (the text in memory is copied first,
  // outside the time).
  double ownMs = -1;
  if (mapped) {
    SequenceEdit other;
    other.setWrapMode(SequenceEdit::WrapMode::None);
    other.resize(800, 600);
    t0 = Clock::now();
    other.setMappedText(mapped);
    other.grab();
    ownMs = msSince(t0);
  } else {
    std::string copy(edit.view());
    SequenceEdit other;
    other.setWrapMode(SequenceEdit::WrapMode::None);
    other.resize(800, 600);
    t0 = Clock::now();
    other.setText(std::move(copy));
    other.grab();
    ownMs = msSince(t0);
  }
  std::printf(
      "RESULT collect_ms=%.3f index_ms=%.3f finish_ms=%.3f show_ms=%.3f own_ms=%.3f "
      "end_ms=%.3f right_ms=%.3f base_kb=%lld peak_kb=%lld bytes=%lld lines=%lld file=%d\n",
      collectMs, indexMs, finishMs, showMs, ownMs, endMs, rightMs, baseKb, peak,
      static_cast<long long>(edit.length()), lines, edit.isFileBacked() ? 1 : 0);
  return 0;
}

using Result = std::map<std::string, std::string>;

Result runInChild(const char* self, const char* kind, long long letters) {
  const std::string command =
      std::string(self) + " --child " + kind + " " + std::to_string(letters) + " 2>/dev/null";
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    if (std::strncmp(buffer, "RESULT ", 7) != 0)
      continue;
    std::string line(buffer + 7);
    std::size_t pos = 0;
    while (pos < line.size()) {
      const std::size_t end = line.find_first_of(" \n", pos);
      const std::string item = line.substr(pos, end - pos);
      const std::size_t eq = item.find('=');
      if (eq != std::string::npos)
        result[item.substr(0, eq)] = item.substr(eq + 1);
      if (end == std::string::npos)
        break;
      pos = end + 1;
    }
  }
  pclose(pipe);
  return result;
}

double number(const Result& r, const char* key) {
  const auto it = r.find(key);
  return it == r.end() ? -1 : std::atof(it->second.c_str());
}

void printRow(const char* label, double ours, double plain, const char* unit, bool ratio) {
  std::printf("  %-40s", label);
  if (ours >= 0) {
    std::printf("%12.3f %-3s", ours, unit);
  } else {
    std::printf("%16s", "-");
  }
  if (plain >= 0) {
    std::printf("%12.3f %-3s", plain, unit);
  } else if (plain < -1.5) {
    std::printf("%16s", "-");
  } else {
    std::printf("%16s", "skipped");
  }
  if (ratio && ours > 0 && plain >= 0) {
    std::printf("%12.1f", plain / ours);
  }
  std::printf("\n");
}

double bytesPerLetter(const Result& r, long long letters) {
  const double base = number(r, "base_kb");
  const double peak = number(r, "peak_kb");
  if (base < 0 || peak < 0)
    return -1;
  return (peak - base) * 1024.0 / static_cast<double>(letters);
}

// The tables of the sequence box against the toolkit's box, the layout texts and the
// unwrapped 100 Mb line; the font used.
std::string boxTables(const char* self) {
  std::printf(
      "SequenceEdit against QPlainTextEdit (wrap anywhere), 800x600 offscreen,\n"
      "random one-line ACGT; times in ms, keystrokes are medians; ratio = plain/ours.\n"
      "Memory: peak resident size above the shown empty widget, per letter, the\n"
      "caller's copy of the text included.\n\n");
  std::printf("  %-40s%16s%16s%12s\n", "", "SequenceEdit", "QPlainTextEdit", "ratio");
  bool plainTooSlow = false;
  std::string font;
  for (const long long letters : {kSmall, kLarge}) {
    const Result ours = runInChild(self, "ours", letters);
    Result plain;
    if (!plainTooSlow)
      plain = runInChild(self, "plain", letters);
    if (ours.count("font"))
      font = ours.at("font");
    const std::string mb = std::to_string(letters / 1'000'000) + " Mb ";
    printRow((mb + "set text + first paint").c_str(), number(ours, "set_ms"),
             number(plain, "set_ms"), "ms", true);
    printRow((mb + "  (ours from a view: one copy)").c_str(), number(ours, "copy_ms"), -2, "ms",
             false);
    printRow((mb + "keystroke at the end").c_str(), number(ours, "key_end_ms"),
             number(plain, "key_end_ms"), "ms", true);
    printRow((mb + "keystroke in the middle").c_str(), number(ours, "key_mid_ms"),
             number(plain, "key_mid_ms"), "ms", true);
    printRow((mb + "peak memory per letter").c_str(), bytesPerLetter(ours, letters),
             plain.empty() ? -1 : bytesPerLetter(plain, letters), "B", true);
    if (letters == kSmall && number(plain, "set_ms") > kPlainLargeLimitMs)
      plainTooSlow = true;
  }
  for (const char* kind : {"layout", "layout-nowrap"}) {
    const Result layout = runInChild(self, kind, kLayoutLines);
    const double bytes = number(layout, "bytes");
    std::printf("\nLayout text, SequenceEdit only%s: %lld lines of 60 letters, CR LF (%.0f MB)\n",
                std::strcmp(kind, "layout") == 0 ? "" : ", without wrapping", kLayoutLines,
                bytes / 1e6);
    std::printf("  %-40s%12.3f ms\n", "set text + first paint", number(layout, "set_ms"));
    std::printf("  %-40s%12.3f ms\n", "select and show a far line (median)",
                number(layout, "jump_ms"));
    std::printf("  %-40s%12.3f ms\n", "new width: re-wrap + paint", number(layout, "resize_ms"));
    std::printf(
        "  %-40s%12.3f B\n", "peak memory per byte",
        bytes > 0 ? (number(layout, "peak_kb") - number(layout, "base_kb")) * 1024 / bytes : -1);
  }

  const Result noWrap = runInChild(self, "ours-nowrap", kLarge);
  std::printf("\nSequenceEdit without wrapping (result panes), 100 Mb one-line ACGT\n");
  std::printf("  %-40s%12.3f ms\n", "set text + first paint", number(noWrap, "set_ms"));
  std::printf("  %-40s%12.3f ms\n", "keystroke at the end", number(noWrap, "key_end_ms"));
  std::printf("  %-40s%12.3f ms\n", "keystroke in the middle", number(noWrap, "key_mid_ms"));
  std::printf("  %-40s%12.3f B\n", "peak memory per letter", bytesPerLetter(noWrap, kLarge));
  return font;
}

void reportTable(const Result& r) {
  const double reportBytes = number(r, "bytes");
  std::printf("\nReport pane without wrapping, %s: %.0f MB, %.0f lines (CR LF made LF)\n",
              number(r, "file") > 0 ? "shown from a temporary file" : "held in memory",
              reportBytes / 1e6, number(r, "lines"));
  std::printf("  %-40s%12.3f ms\n", "collect 1 MB pieces, index included", number(r, "collect_ms"));
  std::printf("  %-40s%12.3f ms\n", "  of which the line index", number(r, "index_ms"));
  std::printf("  %-40s%12.3f ms\n",
              number(r, "file") > 0 ? "finish: map the file" : "finish: join the pieces",
              number(r, "finish_ms"));
  std::printf("  %-40s%12.3f ms\n", "show, index prebuilt + first paint", number(r, "show_ms"));
  std::printf("  %-40s%12.3f ms\n", "show, box builds its index + paint", number(r, "own_ms"));
  std::printf("  %-40s%12.3f ms\n", "jump to the end + paint", number(r, "end_ms"));
  std::printf("  %-40s%12.3f ms\n", "scroll to the right end + paint", number(r, "right_ms"));
  std::printf(
      "  %-40s%12.3f x\n", "peak memory / report size",
      reportBytes > 0 ? (number(r, "peak_kb") - number(r, "base_kb")) * 1024 / reportBytes : -1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
    if (std::strncmp(argv[2], "layout", 6) == 0)
      return runLayoutChild(argc, argv, std::atoll(argv[3]),
                            std::strcmp(argv[2], "layout-nowrap") == 0);
    if (std::strcmp(argv[2], "ours-nowrap") == 0)
      return runChild(argc, argv, true, std::atoll(argv[3]), true);
    if (std::strncmp(argv[2], "report-", 7) == 0)
      return runReportChild(argc, argv, std::strcmp(argv[2], "report-file") == 0,
                            std::atoll(argv[3]));
    return runChild(argc, argv, std::strcmp(argv[2], "ours") == 0, std::atoll(argv[3]));
  }
  std::vector<long long> reportSizes;
  bool reportsOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--report-mb") == 0 && i + 1 < argc)
      reportSizes.push_back(std::atoll(argv[++i]));
    if (std::strcmp(argv[i], "--reports-only") == 0)
      reportsOnly = true;
  }
  if (reportSizes.empty())
    reportSizes.push_back(124);
  std::string font;
  if (!reportsOnly)
    font = boxTables(argv[0]);
  for (const long long reportMb : reportSizes) {
    for (const char* kind : {"report-memory", "report-file"}) {
      if (reportMb > kLargestReportInMemoryMb && std::strcmp(kind, "report-memory") == 0)
        continue;
      reportTable(runInChild(argv[0], kind, reportMb));
    }
  }
  if (!font.empty())
    std::printf("\nfont: %s\n", font.c_str());
  return 0;
}
