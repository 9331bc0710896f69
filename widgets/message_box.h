#pragma once

#include <QMessageBox>
#include <QString>

#include <deque>

class QWidget;

namespace strandly::widgets {

// Every question and notice of the program goes through here, so that tests can answer
// in advance instead of facing a modal box.
class MessageBox {
 public:
  enum class Answer { Yes, No, Ok };

  // A Yes/No question; true for Yes.
  static bool confirm(QWidget* parent, const QString& text);
  static void information(QWidget* parent, const QString& text);
  static void warning(QWidget* parent, const QString& text);

  // Tests: the next boxes are answered with these instead of being shown.
  static void presetAnswers(std::deque<Answer> answers);
  static void clearPresetAnswers();
  // The texts of every box asked or shown since the last call (tests only).
  static QStringList takeShownTexts();
  // Tests: a box with no preset answer is not shown; a notice counts as read and a
  // question as answered No.
  static void setNonInteractive(bool nonInteractive);

 private:
  static Answer ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    QMessageBox::StandardButtons buttons);
};

}  // namespace strandly::widgets
