#pragma once

#include <QMessageBox>
#include <QString>

#include <deque>
#include <initializer_list>
#include <memory>

class QWidget;

namespace strandly::widgets {

// Every question and notice of the program goes through here, so that tests can answer
// in advance instead of facing a modal box.
class MessageBox {
 public:
  enum class Answer { Yes, No, Ok, Save, Discard, Cancel, SaveAs, Overwrite };

  // A Yes/No question; true for Yes. `enterAnswer` is the default button, the one Enter
  // presses: No where Yes would lose something that cannot be had back.
  static bool confirm(QWidget* parent, const QString& text, Answer enterAnswer = Answer::Yes);
  static void information(QWidget* parent, const QString& text);
  static void warning(QWidget* parent, const QString& text);
  // Save / Discard / Cancel, for unsaved changes, Save the default. A preset Yes counts as
  // Save; No, and no answer at all, as Cancel, so that nothing is lost by accident.
  static Answer askSaveChanges(QWidget* parent, const QString& text);
  // Yes / Save As / No: before plain text replaces a record file. Returns one of them. Save
  // As is the default: Enter keeps the record, only a click on Yes gives it up.
  static Answer askOverwrite(QWidget* parent, const QString& text);
  // Save As / Overwrite / Cancel: before a save replaces a file that another program changed
  // since it was opened or saved. Cancel is the default, and every answer but Save As and
  // Overwrite counts as Cancel: only a deliberate choice writes over the other edit.
  static Answer askChangedOnDisk(QWidget* parent, const QString& text);

  // The box as it is shown: above every window of the program, the always-on-top
  // reference windows included, so that a question is never hidden. `enterAnswer`, one of
  // `buttons`, is the default button.
  static std::unique_ptr<QMessageBox> makeBox(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& text,
                                              std::initializer_list<Answer> buttons,
                                              Answer enterAnswer);

  // Tests: the next boxes are answered with these instead of being shown.
  static void presetAnswers(std::deque<Answer> answers);
  static void clearPresetAnswers();
  // The texts of every box asked or shown since the last call (tests only).
  static QStringList takeShownTexts();
  // Tests: a box with no preset answer is not shown; a notice counts as read and a
  // question as answered No (Cancel for the three-way questions).
  static void setNonInteractive(bool nonInteractive);

 private:
  static Answer ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    std::initializer_list<Answer> buttons, Answer enterAnswer, Answer unanswered);
};

}  // namespace strandly::widgets
