#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace strandly::widgets {

// Every file dialog of the program is asked through these, so that a window test answers
// the next dialog beforehand instead of a person clicking in it.

// The open dialog: the chosen path, empty on Cancel.
QString AskOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                        const QString& filters);
// The save dialog (it asks itself before replacing a file): the chosen path, empty on Cancel.
// `chosenFilter`, when given, receives the filter the user picked (left empty for a test's
// answer: the name's own extension then decides).
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggested,
                        const QString& filters, QString* chosenFilter = nullptr);
// Printing without a printer: the PDF file to print to, empty on Cancel. The dialog starts
// in the last folder: that of the PDF file chosen last in this run, else the document's own
// (`documentPath`, empty for a new document), else `initDir`; `name` is proposed. Replacing
// a file is asked in a box of the program's own that says why a PDF is written (a title
// bar has no room for that).
QString AskPdfFileName(QWidget* parent, const QString& documentPath, const QString& initDir,
                       const QString& name);
// For a window that runs its own QFileDialog: the answer a test gave for the next dialog,
// taken once; nothing when the real dialog is to be shown.
std::optional<QString> TakeFileDialogAnswer();

// Tests: the next file dialog returns `path` without being shown; an empty path answers as
// Cancel. Answers queue up in the order the dialogs will be asked.
void AnswerNextFileDialog(const QString& path);
// Tests: forgets answers that no dialog took.
void ClearFileDialogAnswers();

}  // namespace strandly::widgets
