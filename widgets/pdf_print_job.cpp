#include "widgets/pdf_print_job.h"

#include <QFontMetrics>
#include <QPdfWriter>

#include <algorithm>
#include <utility>

#include "widgets/sequence_edit.h"

namespace strandly::widgets {
namespace {

// A PDF writer that reports each new page and refuses one once the job is cancelled, which
// ends the box's print loop there.
class CountingPdfWriter : public QPdfWriter {
 public:
  CountingPdfWriter(const QString& path, const ProgressSink& progress, const CancelFlag& cancel,
                    double expectedPages)
      : QPdfWriter(path), m_progress(progress), m_cancel(cancel), m_expected(expectedPages) {}

  bool newPage() override {
    if (CancelRequested(&m_cancel))
      return false;
    ++m_pages;
    if (m_progress) {
      m_progress(std::min(99, static_cast<int>(m_pages * 100 / std::max(1.0, m_expected))));
    }
    return QPdfWriter::newPage();
  }

 private:
  const ProgressSink& m_progress;
  const CancelFlag& m_cancel;
  double m_expected;
  int m_pages = 0;
};

}  // namespace

PdfPrintJob::PdfPrintJob(const SequenceEdit& box, QString path, QPageLayout layout,
                         int resolution, QString title)
    : m_copy(std::make_unique<SequenceEdit>()),
      m_path(std::move(path)),
      m_layout(std::move(layout)),
      m_resolution(resolution),
      m_title(std::move(title)) {
  m_copy->setFont(box.font());
  m_copy->setText(std::string_view(box.text()));
}

PdfPrintJob::~PdfPrintJob() = default;

int PdfPrintJob::print(const ProgressSink& progress, const CancelFlag& cancel) {
  // The pages to expect, for the progress bar only: the text in the font's average cell.
  double expected = 1;
  {
    QPdfWriter probe(QString{});
    probe.setResolution(m_resolution);
    probe.setPageLayout(m_layout);
    const QFontMetrics metrics(m_copy->font(), &probe);
    const double columns = std::max(1, probe.width() / std::max(1, metrics.averageCharWidth()));
    const double rows = std::max(1, probe.height() / std::max(1, metrics.lineSpacing()));
    expected = static_cast<double>(m_copy->text().size()) / (columns * rows);
  }
  CountingPdfWriter writer(m_path, progress, cancel, expected);
  writer.setResolution(m_resolution);
  writer.setPageLayout(m_layout);
  writer.setTitle(m_title);
  writer.setCreator(QStringLiteral("Strandly"));
  const int pages = m_copy->print(&writer);
  ThrowIfCancelled(&cancel);
  return pages;
}

}  // namespace strandly::widgets
