#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdint>

#include "restriction/drawing.h"

class QPainter;

namespace strandly::restriction {

// Paints a picture of shapes (the same list the SVG writer reads) in `painter`, scaled so
// that the picture's units become `scale` device pixels.
void PaintDrawing(QPainter& painter, const Drawing& drawing);

// The font the pictures are measured and painted in.
QFont PictureFont(double pixelSize, bool bold = false);
// Text widths in the picture font, for the layouts.
TextWidth PictureTextWidth();

QImage DrawingImage(const Drawing& drawing, double scale = 1.0);
// Writes the picture by the file's suffix: .svg, .pdf, or an image (.png ...). False with
// `error` set when it could not be written.
bool ExportDrawing(const Drawing& drawing, const QString& path, QString* error);

// Shows a picture fitted to the widget (keeping its shape); a click on a shape that stands
// for a range of the sequence reports that range; hovering shows the shape's description.
class DrawingView : public QWidget {
  Q_OBJECT

 public:
  explicit DrawingView(QWidget* parent = nullptr);
  void setDrawing(Drawing drawing);
  const Drawing& drawing() const { return m_drawing; }
  // The shape under a widget point, or -1.
  int itemAt(QPointF point) const;
  QPointF toPicture(QPointF widgetPoint) const;
  QSize sizeHint() const override { return {520, 480}; }

 signals:
  void rangeClicked(std::int64_t start, std::int64_t end);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  double scale() const;
  QPointF offset() const;
  Drawing m_drawing;
  // The picture at the widget's size: a map of thousands of shapes takes a second to paint
  // (5,000 features: about 1 s), so hovering and covering repaint from here.
  QPixmap m_cache;
};

}  // namespace strandly::restriction
