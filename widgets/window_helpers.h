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

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "settings/window_place.h"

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

// Moves and sizes a top-level window to a place kept in the settings (the frame's top-left
// corner, the inner size), fitted whole into the available area of one of the screens
// attached now. Every window that restores a stored place does it through here.
inline void PlaceWindow(QWidget& window, const settings::Rect& stored) {
  std::vector<settings::Rect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect a = screen->availableGeometry();
    areas.push_back(settings::Rect{a.left(), a.top(), a.width(), a.height()});
  }
  // The frame is known once the window was shown; it has to fit as well.
  const int frameWidth = std::max(0, window.frameGeometry().width() - window.width());
  const int frameHeight = std::max(0, window.frameGeometry().height() - window.height());
  // A size below the window's smallest is placed at the size the window will take.
  const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
  const auto outerExtent = [](int size, int smallest, int frame) {
    return static_cast<int>(
        std::min<long long>(INT_MAX, static_cast<long long>(std::max(size, smallest)) + frame));
  };
  settings::Rect outer = stored;
  outer.width = outerExtent(stored.width, least.width(), frameWidth);
  outer.height = outerExtent(stored.height, least.height(), frameHeight);
  const settings::Rect place = settings::FitPlace(outer, areas);
  window.move(place.left, place.top);
  window.resize(std::max(1, place.width - frameWidth), std::max(1, place.height - frameHeight));
}

}  // namespace strandly::widgets
