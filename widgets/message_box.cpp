#include "widgets/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QStringList>

#include <vector>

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

QMessageBox::StandardButton StandardFor(MessageBox::Answer a) {
  switch (a) {
    case MessageBox::Answer::Yes:
      return QMessageBox::Yes;
    case MessageBox::Answer::No:
      return QMessageBox::No;
    case MessageBox::Answer::Ok:
      return QMessageBox::Ok;
    case MessageBox::Answer::Save:
      return QMessageBox::Save;
    case MessageBox::Answer::Discard:
      return QMessageBox::Discard;
    case MessageBox::Answer::Cancel:
      return QMessageBox::Cancel;
    case MessageBox::Answer::SaveAs:
    case MessageBox::Answer::Overwrite:
      break;
  }
  return QMessageBox::NoButton;
}

}  // namespace

std::unique_ptr<QMessageBox> MessageBox::makeBox(QWidget* parent, QMessageBox::Icon icon,
                                                 const QString& text,
                                                 std::initializer_list<Answer> buttons,
                                                 Answer enterAnswer) {
  auto box = std::make_unique<QMessageBox>(icon, QApplication::applicationName(), text,
                                           QMessageBox::NoButton, parent);
  box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  for (Answer a : buttons) {
    QPushButton* button = nullptr;
    if (a == Answer::SaveAs) {
      button = box->addButton(QStringLiteral("Save As..."), QMessageBox::ActionRole);
    } else if (a == Answer::Overwrite) {
      button = box->addButton(QStringLiteral("Overwrite"), QMessageBox::DestructiveRole);
    } else {
      button = box->addButton(StandardFor(a));
    }
    button->setProperty("answer", static_cast<int>(a));
    // Without one of its own, the box would make its first button the default.
    if (a == enterAnswer)
      box->setDefaultButton(button);
  }
  return box;
}

MessageBox::Answer MessageBox::ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                   std::initializer_list<Answer> buttons, Answer enterAnswer,
                                   Answer unanswered) {
  shown().append(text);
  if (!presets().empty()) {
    const Answer a = presets().front();
    presets().pop_front();
    return a;
  }
  if (nonInteractive())
    return unanswered;
  std::unique_ptr<QMessageBox> box = makeBox(parent, icon, text, buttons, enterAnswer);
  box->exec();
  if (QAbstractButton* clicked = box->clickedButton()) {
    const QVariant answer = clicked->property("answer");
    if (answer.isValid())
      return static_cast<Answer>(answer.toInt());
  }
  return unanswered;  // closed by Escape or the title bar
}

bool MessageBox::confirm(QWidget* parent, const QString& text, Answer enterAnswer) {
  return ask(parent, QMessageBox::Question, text, {Answer::Yes, Answer::No}, enterAnswer,
             Answer::No) == Answer::Yes;
}

void MessageBox::information(QWidget* parent, const QString& text) {
  ask(parent, QMessageBox::Information, text, {Answer::Ok}, Answer::Ok, Answer::Ok);
}

void MessageBox::warning(QWidget* parent, const QString& text) {
  ask(parent, QMessageBox::Warning, text, {Answer::Ok}, Answer::Ok, Answer::Ok);
}

MessageBox::Answer MessageBox::askSaveChanges(QWidget* parent, const QString& text) {
  const Answer a =
      ask(parent, QMessageBox::Warning, text, {Answer::Save, Answer::Discard, Answer::Cancel},
          Answer::Save, Answer::Cancel);
  if (a == Answer::Save || a == Answer::Yes)
    return Answer::Save;
  return a == Answer::Discard ? Answer::Discard : Answer::Cancel;
}

MessageBox::Answer MessageBox::askOverwrite(QWidget* parent, const QString& text) {
  const Answer a = ask(parent, QMessageBox::Question, text,
                       {Answer::Yes, Answer::SaveAs, Answer::No}, Answer::SaveAs, Answer::No);
  return a == Answer::Yes || a == Answer::SaveAs ? a : Answer::No;
}

MessageBox::Answer MessageBox::askChangedOnDisk(QWidget* parent, const QString& text) {
  const Answer a =
      ask(parent, QMessageBox::Warning, text, {Answer::SaveAs, Answer::Overwrite, Answer::Cancel},
          Answer::Cancel, Answer::Cancel);
  return a == Answer::SaveAs || a == Answer::Overwrite ? a : Answer::Cancel;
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
