#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include <string>

namespace strandly::widgets {

// A flat tool button with a picture from the program's resources and a hint.
inline QToolButton* MakeToolButton(const char* name, const char* hint, const char* icon) {
  auto* b = new QToolButton;
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setIcon(QIcon(QStringLiteral(":/icons/%1").arg(icon)));
  b->setIconSize(QSize(22, 22));
  b->setAutoRaise(true);
  return b;
}

// The clipboard's text as the sequence boxes take a paste: blanks, line breaks and control
// characters around it removed, characters outside Latin-1 as '?'.
inline std::string TrimmedClipboardText() {
  const QByteArray clip = QApplication::clipboard()->text().toLatin1();
  qsizetype b = 0;
  qsizetype e = clip.size();
  while (b < e && static_cast<unsigned char>(clip[b]) <= ' ')
    ++b;
  while (e > b && static_cast<unsigned char>(clip[e - 1]) <= ' ')
    --e;
  return std::string(clip.constData() + b, static_cast<std::size_t>(e - b));
}

// A context-menu item that shows its key; the key itself is handled by the box.
template <typename Fn>
void AddMenuItem(QMenu* menu, const QString& text, QKeySequence::StandardKey key, Fn fn) {
  QAction* a = menu->addAction(text);
  a->setShortcut(key);
  QObject::connect(a, &QAction::triggered, menu, fn);
}

// Brings a shown tool window to the front (restored when minimised); false when hidden.
inline bool RaiseIfShown(QWidget& window) {
  if (!window.isVisible())
    return false;
  if (window.isMinimized())
    window.showNormal();
  window.raise();
  window.activateWindow();
  return true;
}

}  // namespace strandly::widgets
