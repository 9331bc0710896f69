#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "widgets/window_helpers.h"

class QLabel;

namespace strandly::mainwindow {

// Registers the icons and pictures of this folder (resources.qrc). A static library's
// resources are not registered on their own; every window here calls it, and the main window
// calls it before it loads its tool-button icons. Calling it again does nothing.
void EnsureUiResources();

using widgets::CentreOnScreen;

// A small window that shows one reference picture from the resources, kept above the other
// windows, with only a close box. It is created once and shown and hidden, never destroyed.
class ReferenceWindow : public QWidget {
  Q_OBJECT

 public:
  // Shows the window when it is hidden, otherwise brings it to the front.
  void showOrRaise();

  // The picture's label; it shows the decoding error instead when the picture is damaged.
  QLabel* pictureLabel() const { return m_picture; }

 protected:
  ReferenceWindow(const QString& caption, const QString& resource, QSize clientSize,
                  QSize pictureSize, QWidget* parent);

 private:
  QLabel* m_picture = nullptr;
  bool m_placed = false;
};

// "Ambiguous Code": the IUPAC ambiguity codes.
class TFmAmbi : public ReferenceWindow {
  Q_OBJECT

 public:
  explicit TFmAmbi(QWidget* parent = nullptr);
};

// "Codon Table": the standard genetic code.
class TFmCodon : public ReferenceWindow {
  Q_OBJECT

 public:
  explicit TFmCodon(QWidget* parent = nullptr);
};

}  // namespace strandly::mainwindow
