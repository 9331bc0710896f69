#include "mainwindow/ui/main_window.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "widgets/busy_cursor.h"
#include "widgets/file_dialogs.h"
#include "widgets/job_bar.h"
#include "widgets/message_box.h"
#include "widgets/print_job.h"
#include "widgets/sequence_edit.h"

namespace strandly::mainwindow {

using widgets::BusyCursor;
using widgets::MessageBox;
using widgets::SequenceEdit;

// ---------------------------------------------------------------- printing

bool TFmStrandly::startPrinter(QPrinter& printer, const QString& title) {
  printer.setDocName(title);
  if (!QPrinterInfo::availablePrinters().isEmpty()) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    return true;
  }
  // No printer installed: offer a PDF file rather than printing into nowhere.
  const QString path = widgets::AskPdfFileName(this, QString::fromStdString(m_document.filePath()),
                                               QString::fromStdString(m_settings.initDir),
                                               QStringLiteral("strandly.pdf"));
  if (path.isEmpty())
    return false;
  const QString name = m_pdfFile.start(path);
  if (name.isEmpty()) {
    MessageBox::warning(this, QStringLiteral("Cannot save %1:\n%2").arg(path, m_pdfFile.error()));
    return false;
  }
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(name);
  return true;
}

void TFmStrandly::finishPdf(bool printed) {
  const QString target = m_pdfFile.target();
  if (!m_pdfFile.finish(printed))
    MessageBox::warning(this, QStringLiteral("Cannot save %1:\n%2").arg(target, m_pdfFile.error()));
}

void TFmStrandly::PrintSetup1Click() {
  QPageSetupDialog dialog(m_printer.get(), this);
  dialog.exec();
}

void TFmStrandly::Print1Click() {
  if (activePage() == RestrictionMap) {
    QPrintDialog dialog(m_printer.get(), this);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      if (!startPrinter(*m_printer, "Strandly"))
        return;
    } else if (dialog.exec() != QDialog::Accepted) {
      return;
    }
    BusyCursor busy;
    QPainter painter;
    if (!painter.begin(m_printer.get())) {
      finishPdf(false);
      MessageBox::warning(this, "Printing could not start.");
      return;
    }
    const QImage map = m_hooks->restrictionMapImage();
    if (!map.isNull())
      painter.drawImage(QRect(QPoint(0, 500), QPoint(3000, 5000)), map);
    finishPdf(painter.end());
    return;
  }
  if (m_jobs->running() || !startPrinter(*m_printer, "Strandly"))
    return;
  printPage(activePage());
}

void TFmStrandly::printPage(Page page) {
  // The pages are drawn from a copy of the box's text, on the worker from a large text on;
  // nothing reaches the printer or the PDF's target before the last page is drawn, so a
  // cancelled print leaves nothing behind (an existing PDF keeps its contents).
  const SequenceEdit* box = m_boxes[page];
  m_printJob = std::make_unique<widgets::PrintJob>(*box, *m_printer);
  widgets::PrintJob* job = m_printJob.get();
  auto pages = std::make_shared<int>(0);
  auto work = [job, pages](const ProgressSink& progress, const CancelFlag& cancel) {
    *pages = job->print(progress, cancel);
  };
  auto apply = [this, job, pages] {
    if (*pages == 0) {
      finishPdf(false);
      MessageBox::warning(this, "Printing could not start.");
      return;
    }
    const QString refused = job->submit();
    if (!refused.isEmpty()) {
      MessageBox::warning(this, QStringLiteral("Printing failed:\n%1").arg(refused));
      return;
    }
    finishPdf(true);
  };
  auto failed = [this](const QString& message) {
    MessageBox::warning(this, QStringLiteral("Printing failed:\n%1").arg(message));
  };
  // The private copy goes on this thread once the job has ended in any way; a PDF not put
  // in place by then is dropped.
  auto release = [this] {
    if (m_pdfFile.active())
      finishPdf(false);
    m_printJob.reset();
  };
  const unsigned layouts = page == DNAN   ? DnaPerLine
                           : page == DNAA ? CodonsPerLine
                           : page == AAN  ? AaPerLine
                                          : 0u;
  runJob(layouts, m_jobs->background(static_cast<std::size_t>(box->length()), kPrintBackgroundFrom),
         std::move(work), std::move(apply), std::move(failed));
  if (!m_jobs->running()) {
    release();
    return;
  }
  QObject* guard = new QObject(this);
  connect(m_jobs, &widgets::JobBar::ended, guard, [release, guard] {
    release();
    guard->deleteLater();
  });
}

}  // namespace strandly::mainwindow
