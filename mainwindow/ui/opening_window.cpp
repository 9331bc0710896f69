#include "mainwindow/ui/opening_window.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include "mainwindow/ui/about_box.h"
#include "mainwindow/ui/reference_window.h"

namespace strandly::mainwindow {

TFmOpening::TFmOpening(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  EnsureUiResources();
  setObjectName("FmOpening");
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(281, 146);

  // The border around the panel shows the active caption colour (the palette's highlight).
  QPalette framePalette = palette();
  framePalette.setColor(QPalette::Window,
                        framePalette.color(QPalette::Active, QPalette::Highlight));
  setPalette(framePalette);
  setAutoFillBackground(true);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  QPalette panelPalette = panel->palette();
  panelPalette.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Window));
  panel->setPalette(panelPalette);
  panel->setAutoFillBackground(true);

  auto* icon = new QLabel(panel);
  icon->setFixedSize(41, 41);
  icon->setPixmap(
      QPixmap(":/icons/strandly_64").scaled(41, 41, Qt::KeepAspectRatio, Qt::SmoothTransformation));

  auto* product = new QLabel(kProductName, panel);
  QFont productFont("Arial");
  productFont.setPixelSize(22);
  productFont.setBold(true);
  product->setFont(productFont);

  auto* version = new QLabel(kVersionText, panel);
  QFont versionFont("Arial");
  versionFont.setPixelSize(17);
  versionFont.setItalic(true);
  version->setFont(versionFont);

  auto* support = new QLabel("Support Home Page :", panel);
  auto* address = new QLabel(panel);
  address->setObjectName("Address");
  const QString path = SupportPagePath();
  // 281 pixels leave about 240 for the address; a long path is shortened in the middle.
  address->setText(address->fontMetrics().elidedText(path, Qt::ElideMiddle, 236));

  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(10, 8, 10, 8);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(2);
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(product, 0, 1);
  grid->addWidget(version, 1, 1);
  grid->setRowStretch(2, 1);
  grid->addWidget(support, 3, 0, 1, 2);
  grid->addWidget(address, 4, 0, 1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(panel);

  CentreOnScreen(*this);
  QTimer::singleShot(kShowMilliseconds, this, &QWidget::close);
}

}  // namespace strandly::mainwindow
