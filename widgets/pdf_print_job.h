#pragma once

#include <QPageLayout>
#include <QString>

#include <memory>

#include "core/progress.h"

namespace strandly::widgets {

class SequenceEdit;

// A box's text printed to a PDF file off the user-interface thread. The text is copied into
// a private box on this thread; print() then runs on the worker, reports its pages and stops
// at the next page once the job is cancelled.
class PdfPrintJob {
 public:
  PdfPrintJob(const SequenceEdit& box, QString path, QPageLayout layout, int resolution,
              QString title);
  ~PdfPrintJob();
  PdfPrintJob(const PdfPrintJob&) = delete;
  PdfPrintJob& operator=(const PdfPrintJob&) = delete;

  // On the worker: the pages printed (0 when the file could not be started). Throws
  // Cancelled when the job was cancelled (the file is then incomplete).
  int print(const ProgressSink& progress, const CancelFlag& cancel);

 private:
  std::unique_ptr<SequenceEdit> m_copy;
  QString m_path;
  QPageLayout m_layout;
  int m_resolution;
  QString m_title;
};

}  // namespace strandly::widgets
