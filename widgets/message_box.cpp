#include "widgets/message_box.h"

#include <QApplication>
#include <QStringList>

namespace strandly::widgets {
namespace {

std::deque<MessageBox::Answer>& presets() {
  static std::deque<MessageBox::Answer> answers;
  return answers;
}

QStringList& shown() {
  static QStringList texts;
  return texts;
}

bool& nonInteractive() {
  static bool flag = false;
  return flag;
}

}  // namespace

MessageBox::Answer MessageBox::ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                   QMessageBox::StandardButtons buttons) {
  shown().append(text);
  if (!presets().empty()) {
    const Answer a = presets().front();
    presets().pop_front();
    return a;
  }
  if (nonInteractive())
    return icon == QMessageBox::Question ? Answer::No : Answer::Ok;
  QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
  const int result = box.exec();
  if (result == QMessageBox::Yes)
    return Answer::Yes;
  if (result == QMessageBox::No)
    return Answer::No;
  return Answer::Ok;
}

bool MessageBox::confirm(QWidget* parent, const QString& text) {
  return ask(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
         Answer::Yes;
}

void MessageBox::information(QWidget* parent, const QString& text) {
  ask(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

void MessageBox::warning(QWidget* parent, const QString& text) {
  ask(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

void MessageBox::presetAnswers(std::deque<Answer> answers) {
  presets() = std::move(answers);
}

void MessageBox::clearPresetAnswers() {
  presets().clear();
}

void MessageBox::setNonInteractive(bool value) {
  nonInteractive() = value;
}

QStringList MessageBox::takeShownTexts() {
  QStringList texts;
  texts.swap(shown());
  return texts;
}

}  // namespace strandly::widgets
