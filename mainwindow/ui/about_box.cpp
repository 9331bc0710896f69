#include "mainwindow/ui/about_box.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/ui/reference_window.h"
#include "widgets/data_folder.h"

namespace strandly::mainwindow {
namespace {

constexpr int kIconSize = 41;
// Longer paths are shortened in the middle so that the box stays a sensible width; the
// tool tip and the link itself keep the whole path.
constexpr int kLinkMaxWidth = 360;

}  // namespace

QString SupportPagePath() {
  return QDir::toNativeSeparators(widgets::DataFolder() + "readme.htm");
}

QUrl SupportPageUrl() {
  return QUrl::fromLocalFile(widgets::DataFolder() + "readme.htm");
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  EnsureUiResources();
  setObjectName("AboutBox");
  setWindowTitle("Welcome !");
  setModal(true);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  panel->setMinimumWidth(250);

  auto* icon = new QLabel(panel);
  icon->setObjectName("ProgramIcon");
  icon->setFixedSize(kIconSize, kIconSize);
  icon->setPixmap(QPixmap(":/icons/strandly_64")
                      .scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));

  auto* product = new QLabel(kProductName, panel);
  product->setObjectName("ProductName");
  QFont productFont("Arial");
  productFont.setPixelSize(24);
  productFont.setBold(true);
  product->setFont(productFont);

  auto* version = new QLabel(kVersionText, panel);
  version->setObjectName("Version");
  QFont versionFont("Arial");
  versionFont.setPixelSize(19);
  versionFont.setItalic(true);
  version->setFont(versionFont);

  auto* support = new QLabel("Support Home Page :", panel);
  support->setObjectName("Label4");

  const QString path = SupportPagePath();
  m_link = new QLabel(panel);
  m_link->setObjectName("Label5");
  m_link->setText(m_link->fontMetrics().elidedText(path, Qt::ElideMiddle, kLinkMaxWidth));
  m_link->setToolTip(path);
  QPalette linkPalette = m_link->palette();
  linkPalette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));  // navy
  m_link->setPalette(linkPalette);
  QFont linkFont = m_link->font();
  linkFont.setUnderline(true);
  m_link->setFont(linkFont);
  m_link->setCursor(Qt::PointingHandCursor);
  m_link->installEventFilter(this);

  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(14, 12, 14, 12);
  grid->setHorizontalSpacing(12);
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(product, 0, 1);
  grid->addWidget(version, 1, 1);
  grid->setRowMinimumHeight(2, 10);
  grid->addWidget(support, 3, 0, 1, 2);
  grid->addWidget(m_link, 4, 0, 1, 2);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKButton");
  ok->setDefault(true);
  QFont bold = ok->font();
  bold.setBold(true);
  ok->setFont(bold);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::Label5Click() {
  QDesktopServices::openUrl(SupportPageUrl());
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_link && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label5Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(*this);
}

}  // namespace strandly::mainwindow
