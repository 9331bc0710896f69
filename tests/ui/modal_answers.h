#pragma once

// Answers the program's real modal windows (message boxes, file dialogs) as a person at the
// keyboard would, for the tests that check what such a window offers: the default button,
// the proposed folder, name and filter. While it lives, each modal window that is shown is
// handed to `answer` once the window's own event loop runs; `answer` must close it (press
// a key, accept, reject).

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <utility>

#include "widgets/message_box.h"

class ModalAnswers : public QObject {
 public:
  explicit ModalAnswers(std::function<void(QWidget*)> answer) : m_answer(std::move(answer)) {
    qApp->installEventFilter(this);
    // The program's boxes are shown only when no answer is preset.
    strandly::widgets::MessageBox::setNonInteractive(false);
  }
  ~ModalAnswers() override {
    qApp->removeEventFilter(this);
    strandly::widgets::MessageBox::setNonInteractive(true);
  }
  ModalAnswers(const ModalAnswers&) = delete;
  ModalAnswers& operator=(const ModalAnswers&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && w->isModal()) {
        QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(w)] {
          if (shown && shown->isVisible())
            m_answer(shown);
        });
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QWidget*)> m_answer;
};

// A message box as Enter found it: its text, its default button's answer and the answer
// Enter gave.
struct EnterInBox {
  QString text;
  int defaultAnswer = -1;
  int answer = -1;
};

// Presses Enter in `box` where the keyboard focus is, as a person does.
inline EnterInBox PressEnter(QMessageBox* box) {
  EnterInBox seen;
  seen.text = box->text();
  if (QPushButton* button = box->defaultButton())
    seen.defaultAnswer = button->property("answer").toInt();
  QWidget* focus = box->focusWidget() != nullptr ? box->focusWidget() : box;
  QTest::keyClick(focus, Qt::Key_Return);
  if (QAbstractButton* clicked = box->clickedButton())
    seen.answer = clicked->property("answer").toInt();
  return seen;
}
