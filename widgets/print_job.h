#pragma once

#include <QString>

#include <memory>

#include "core/progress.h"

class QPrinter;
class QTemporaryDir;

namespace strandly::widgets {

class SequenceEdit;

// A box's text printed off the user-interface thread, to a PDF file or to a printer of the
// system's by the same path: the text and the printer's settings are copied on this thread,
// print() draws the pages on the worker, reports them and stops at the next page once the
// job is cancelled. Nothing reaches the target before every page is drawn: a PDF goes to the
// printer's output file, which the caller puts in place; a system printer's pages are
// spooled to a temporary file that submit() hands to its queue, so a cancelled print sends
// nothing (the print system cannot take back a document once it has it).
class PrintJob {
 public:
  // `printer` is either a PDF printer with its output file set or a system printer.
  PrintJob(const SequenceEdit& box, const QPrinter& printer);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // On the worker: the pages drawn (0 when printing could not start). Throws Cancelled when
  // the job was cancelled; nothing has then been printed.
  int print(const ProgressSink& progress, const CancelFlag& cancel);
  // On this thread, after print(): hands a system printer's pages to its queue (nothing to
  // do for a PDF). Empty on success, else the print system's reason.
  QString submit();

 private:
  class Printer;

  std::unique_ptr<SequenceEdit> m_copy;
  std::unique_ptr<Printer> m_printer;
  // A system printer's pages, while they wait for submit().
  std::unique_ptr<QTemporaryDir> m_spoolFolder;
  QString m_spool;
};

}  // namespace strandly::widgets
