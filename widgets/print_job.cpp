#include "widgets/print_job.h"

#include <QFile>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

#include "widgets/sequence_edit.h"

#ifdef STRANDLY_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace strandly::widgets {

// A printer set up as the user's that reports each new page and refuses one once the job
// is cancelled, which ends the box's print loop there.
class PrintJob::Printer : public QPrinter {
 public:
  explicit Printer(const QPrinter& source)
      : QPrinter(source.outputFormat() == QPrinter::NativeFormat
                     ? QPrinterInfo::printerInfo(source.printerName())
                     : QPrinterInfo(),
                 QPrinter::HighResolution) {
    if (source.outputFormat() != QPrinter::NativeFormat) {
      setOutputFormat(QPrinter::PdfFormat);
      setOutputFileName(source.outputFileName());
    }
    setResolution(source.resolution());
    setPageLayout(source.pageLayout());
    setFullPage(source.fullPage());
    setDocName(source.docName());
    setCreator(source.creator().isEmpty() ? QStringLiteral("Strandly") : source.creator());
    setCopyCount(source.copyCount());
    setCollateCopies(source.collateCopies());
    setDuplex(source.duplex());
    setColorMode(source.colorMode());
    setPageOrder(source.pageOrder());
  }

  void watch(const ProgressSink* progress, const CancelFlag* cancel, double expectedPages) {
    m_progress = progress;
    m_cancel = cancel;
    m_expected = std::max(1.0, expectedPages);
    m_pages = 0;
  }

  bool newPage() override {
    if (!CancelRequested(m_cancel) && m_progress != nullptr && *m_progress) {
      // The runner's sink throws once the job is cancelled; the painter must not be left by
      // an exception, so that it ends its document in order.
      try {
        (*m_progress)(std::min(99, static_cast<int>((m_pages + 1) * 100 / m_expected)));
      } catch (const Cancelled&) {
      }
    }
    if (CancelRequested(m_cancel)) {
      // An engine that can withdraw a started document does so; a spooled one sends nothing.
      if (outputFormat() == QPrinter::NativeFormat)
        abort();
      return false;
    }
    ++m_pages;
    return QPrinter::newPage();
  }

 private:
  const ProgressSink* m_progress = nullptr;
  const CancelFlag* m_cancel = nullptr;
  double m_expected = 1;
  int m_pages = 0;
};

PrintJob::PrintJob(const SequenceEdit& box, const QPrinter& printer)
    : m_copy(std::make_unique<SequenceEdit>()), m_printer(std::make_unique<Printer>(printer)) {
  m_copy->setFont(box.font());
  m_copy->setWrapMode(box.wrapMode());
  m_copy->setText(std::string_view(box.text()));
#ifdef STRANDLY_HAVE_CUPS
  if (m_printer->outputFormat() == QPrinter::NativeFormat) {
    // The system printer writes its document to this file instead of sending it (a name
    // without ".pdf" keeps the printer's own format and settings).
    m_spoolFolder = std::make_unique<QTemporaryDir>();
    if (m_spoolFolder->isValid()) {
      m_spool = m_spoolFolder->filePath(QStringLiteral("pages.prn"));
      m_printer->setOutputFileName(m_spool);
    }
  }
#endif
}

PrintJob::~PrintJob() = default;

int PrintJob::print(const ProgressSink& progress, const CancelFlag& cancel) {
  // The pages to expect, for the progress bar only: the text in the font's average cell.
  const QFontMetrics metrics(m_copy->font(), m_printer.get());
  const double columns = std::max(1, m_printer->width() / std::max(1, metrics.averageCharWidth()));
  const double rows = std::max(1, m_printer->height() / std::max(1, metrics.lineSpacing()));
  m_printer->watch(&progress, &cancel,
                   static_cast<double>(m_copy->text().size()) / (columns * rows));
  const int pages = m_copy->print(m_printer.get());
  m_printer->watch(nullptr, nullptr, 1);
  ThrowIfCancelled(&cancel);
  return pages;
}

QString PrintJob::submit() {
#ifdef STRANDLY_HAVE_CUPS
  if (m_spool.isEmpty())
    return {};
  // The options the toolkit's own printing hands over with a document.
  std::vector<std::pair<std::string, std::string>> options;
  const QPageLayout layout = m_printer->pageLayout();
  options.emplace_back("media", layout.pageSize().key().toStdString());
  const int copies = m_printer->copyCount();
  if (copies > 1) {
    options.emplace_back("copies", std::to_string(copies));
    if (m_printer->collateCopies())
      options.emplace_back("Collate", "True");
  }
  const bool portrait = layout.orientation() == QPageLayout::Portrait;
  switch (m_printer->duplex()) {
    case QPrinter::DuplexNone:
      options.emplace_back("sides", "one-sided");
      break;
    case QPrinter::DuplexAuto:
      options.emplace_back("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
      break;
    case QPrinter::DuplexLongSide:
      options.emplace_back("sides", "two-sided-long-edge");
      break;
    case QPrinter::DuplexShortSide:
      options.emplace_back("sides", "two-sided-short-edge");
      break;
  }
  if (!portrait)
    options.emplace_back("landscape", "");
  cups_option_t* cupsOptions = nullptr;
  int count = 0;
  for (const auto& [name, value] : options)
    count = cupsAddOption(name.c_str(), value.c_str(), count, &cupsOptions);
  // A queue's instance ("printer/instance") prints on the queue itself.
  const QByteArray queue = m_printer->printerName().section(u'/', 0, 0).toLocal8Bit();
  const int id = cupsPrintFile(queue.constData(), QFile::encodeName(m_spool).constData(),
                               m_printer->docName().toLocal8Bit().constData(), count, cupsOptions);
  cupsFreeOptions(count, cupsOptions);
  m_spool.clear();
  if (id == 0)
    return QString::fromLocal8Bit(cupsLastErrorString());
#endif
  return {};
}

}  // namespace strandly::widgets
