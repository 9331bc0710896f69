#include "mainwindow/ui/reference_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include "core/translation.h"
#include "mainwindow/ui/jpeg_image.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitResourcesOnce() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(resources);
    return true;
  }();
  (void)registered;
}

namespace strandly::mainwindow {

void EnsureUiResources() {
  InitResourcesOnce();
}

ReferenceWindow::ReferenceWindow(const QString& caption, const QString& resource, QSize clientSize,
                                 QSize pictureSize, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  EnsureUiResources();
  setWindowTitle(caption);
  setFixedSize(clientSize);

  m_picture = new QLabel(this);
  m_picture->setObjectName("Image1");
  m_picture->setAccessibleName(caption);
  m_picture->setAlignment(Qt::AlignCenter);
  m_picture->setGeometry((clientSize.width() - pictureSize.width()) / 2,
                         (clientSize.height() - pictureSize.height()) / 2, pictureSize.width(),
                         pictureSize.height());

  QFile file(resource);
  QString error;
  QImage image;
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Cannot read %1").arg(resource);
  } else {
    image = DecodeJpeg(file.readAll(), &error);
  }
  if (image.isNull()) {
    m_picture->setWordWrap(true);
    m_picture->setText(error);
    return;
  }
  if (image.size() != pictureSize) {
    image = image.scaled(pictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  m_picture->setPixmap(QPixmap::fromImage(image));
}

void ReferenceWindow::showOrRaise() {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  if (!m_placed) {
    // Centred the first time only; later the window comes back where the user left it.
    CentreOnScreen(*this);
    m_placed = true;
  }
  show();
}

TFmAmbi::TFmAmbi(QWidget* parent)
    : ReferenceWindow("Ambiguous Code", ":/pictures/ambiguous_code.jpg", QSize(232, 138),
                      QSize(218, 124), parent) {
  setObjectName("FmAmbi");
  // What the picture shows, for a screen reader.
  pictureLabel()->setAccessibleDescription(
      "R: A or G. Y: C or T. M: A or C. K: G or T. S: C or G. W: A or T. H: A, C or T. "
      "B: C, G or T. V: A, C or G. D: A, G or T. N: A, C, G or T.");
}

TFmCodon::TFmCodon(QWidget* parent)
    : ReferenceWindow("Codon Table", ":/pictures/codon_table.jpg", QSize(331, 384), QSize(318, 370),
                      parent) {
  setObjectName("FmCodon");
  // What the picture shows, for a screen reader: every codon with its amino acid (* stop).
  QStringList codons;
  for (const char b1 : {'T', 'C', 'A', 'G'}) {
    for (const char b2 : {'T', 'C', 'A', 'G'}) {
      for (const char b3 : {'T', 'C', 'A', 'G'}) {
        const char codon[] = {b1, b2, b3, ' ', core::TranslateCodon(b1, b2, b3)};
        codons << QString::fromLatin1(codon, sizeof codon);
      }
    }
  }
  pictureLabel()->setAccessibleDescription(codons.join(QStringLiteral(", ")) + '.');
}

}  // namespace strandly::mainwindow
