#include "widgets/file_dialogs.h"

#include <QFileDialog>

#include <deque>

namespace strandly::widgets {

namespace {

// Dialogs are asked on the window thread only.
std::deque<QString>& Answers() {
  static std::deque<QString> answers;
  return answers;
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

void AnswerNextFileDialog(const QString& path) {
  Answers().push_back(path);
}

void ClearFileDialogAnswers() {
  Answers().clear();
}

}  // namespace strandly::widgets
