#include "widgets/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include <deque>

#include "widgets/message_box.h"

namespace strandly::widgets {

namespace {

// Dialogs are asked on the window thread only.
std::deque<QString>& Answers() {
  static std::deque<QString> answers;
  return answers;
}

// The folder of the PDF file chosen last, for the next one.
QString& LastPdfFolder() {
  static QString folder;
  return folder;
}

}  // namespace

std::optional<QString> TakeFileDialogAnswer() {
  auto& answers = Answers();
  if (answers.empty())
    return std::nullopt;
  QString path = std::move(answers.front());
  answers.pop_front();
  return path;
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                        const QString& filters) {
  if (auto answer = TakeFileDialogAnswer())
    return *answer;
  return QFileDialog::getOpenFileName(parent, title, folder, filters);
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggested,
                        const QString& filters, QString* chosenFilter) {
  if (auto answer = TakeFileDialogAnswer())
    return *answer;
  return QFileDialog::getSaveFileName(parent, title, suggested, filters, chosenFilter);
}

QString AskPdfFileName(QWidget* parent, const QString& documentPath, const QString& initDir,
                       const QString& name) {
  QString path;
  if (std::optional<QString> answer = TakeFileDialogAnswer()) {
    // A test's answer stands for a name chosen and, for a file that exists, confirmed.
    path = *answer;
  } else {
    QString folder = LastPdfFolder();
    if (folder.isEmpty())
      folder = documentPath.isEmpty() ? initDir : QFileInfo(documentPath).absolutePath();
    QFileDialog dialog(parent, QStringLiteral("No printer: print to PDF"), folder,
                       QStringLiteral("PDF files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Print"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(name);
    while (path.isEmpty()) {
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
      const QString chosen = dialog.selectedFiles().constFirst();
      if (!QFileInfo::exists(chosen) ||
          MessageBox::confirm(parent,
                              QStringLiteral("No printer is installed, so the pages go to a PDF "
                                             "file.\n%1 already exists.\nDo you want to "
                                             "replace it?")
                                  .arg(QFileInfo(chosen).fileName()),
                              MessageBox::Answer::No)) {
        path = chosen;
      }
    }
  }
  if (!path.isEmpty())
    LastPdfFolder() = QFileInfo(path).absolutePath();
  return path;
}

void AnswerNextFileDialog(const QString& path) {
  Answers().push_back(path);
}

void ClearFileDialogAnswers() {
  Answers().clear();
}

}  // namespace strandly::widgets
