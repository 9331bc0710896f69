#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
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

// A file name chosen in a save dialog, with the chosen filter's extension ("PNG picture
// (*.png)" gives ".png") added when the name has none; an empty name stays empty.
inline QString WithFilterExtension(const QString& path, const QString& filter) {
  if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
    return path;
  const qsizetype star = filter.indexOf(QStringLiteral("*."));
  if (star < 0)
    return path;
  qsizetype end = star + 2;
  while (end < filter.size() && filter[end].isLetterOrNumber())
    ++end;
  return path + filter.mid(star + 1, end - star - 1);
}

// Places a top-level window in the middle of the screen it is on (or the primary screen).
inline void CentreOnScreen(QWidget& window) {
  QScreen* screen = window.screen();
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace strandly::widgets
