#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

namespace strandly::widgets {

// A label that keeps its whole text (text(), the tooltip) but shows it elided in the
// middle when the panel is too narrow, so both ends of a long text stay readable.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  QString shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
  }

 private:
  QRect textRect() const { return contentsRect().adjusted(2, 0, -2, 0); }
};

}  // namespace strandly::widgets
