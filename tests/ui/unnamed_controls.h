#pragma once

// The accessible-name check the window tests run on each window.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QProgressBar>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

// The controls a keyboard or screen-reader user reaches (and the progress bars a reader
// reads) whose accessible name is empty.
inline QStringList UnnamedControls(QWidget& window) {
  QStringList unnamed;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    // The toolkit's own parts: scroll bars of boxes, the tab bar's arrows, a spin box's
    // inner line, the tool bar's extension button.
    if (qobject_cast<QScrollBar*>(w) != nullptr || w->objectName().startsWith("qt_"))
      continue;
    if (QWidget* parent = w->parentWidget();
        parent != nullptr && (qobject_cast<QTabBar*>(parent) != nullptr ||
                              qobject_cast<QAbstractItemView*>(parent) != nullptr ||
                              qobject_cast<QAbstractSpinBox*>(parent) != nullptr ||
                              qobject_cast<QComboBox*>(parent) != nullptr))
      continue;
    const bool reached = (w->focusPolicy() & Qt::TabFocus) != 0 ||
                         qobject_cast<QAbstractButton*>(w) != nullptr ||
                         qobject_cast<QProgressBar*>(w) != nullptr;
    if (!reached)
      continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
    if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
      unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                               QString::fromLatin1(w->metaObject()->className()));
    }
  }
  return unnamed;
}
