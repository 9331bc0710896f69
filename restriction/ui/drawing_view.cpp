#include "restriction/ui/drawing_view.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QToolTip>

#include <cmath>
#include <string_view>

#include "widgets/replaced_file.h"

namespace strandly::restriction {
namespace {

QColor toQColor(const Colour& c) {
  return QColor(c.R, c.G, c.B, c.A);
}

QPolygonF polygonOf(const DrawItem& item) {
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(item.Points.size()));
  for (const Point& p : item.Points)
    polygon << QPointF(p.X, p.Y);
  return polygon;
}

QPainterPath hitShape(const DrawItem& item) {
  QPainterPath path;
  switch (item.Type) {
    case DrawItem::Kind::Polygon:
      path.addPolygon(polygonOf(item));
      path.closeSubpath();
      break;
    case DrawItem::Kind::Rect:
      if (item.Points.size() >= 2)
        path.addRect(item.Points[0].X, item.Points[0].Y, item.Points[1].X, item.Points[1].Y);
      break;
    case DrawItem::Kind::Line:
      if (item.Points.size() >= 2) {
        // A thin line is hard to hit: a few pixels either side count.
        const QLineF line(item.Points[0].X, item.Points[0].Y, item.Points[1].X, item.Points[1].Y);
        QPainterPathStroker stroker;
        stroker.setWidth(6);
        QPainterPath thin;
        thin.moveTo(line.p1());
        thin.lineTo(line.p2());
        path = stroker.createStroke(thin);
      }
      break;
    case DrawItem::Kind::Text:
      if (!item.Points.empty()) {
        const QFont font = PictureFont(item.FontSize, item.Bold);
        const double width =
            QFontMetricsF(font).horizontalAdvance(QString::fromStdString(item.Text));
        double left = item.Points[0].X;
        if (item.Anchor == TextAnchor::Middle)
          left -= width / 2;
        else if (item.Anchor == TextAnchor::End)
          left -= width;
        path.addRect(left, item.Points[0].Y - item.FontSize, width, item.FontSize * 1.3);
      }
      break;
    default:
      break;
  }
  return path;
}

}  // namespace

QFont PictureFont(double pixelSize, bool bold) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setBold(bold);
  return font;
}

TextWidth PictureTextWidth() {
  return [](std::string_view text, double pixelSize) {
    return QFontMetricsF(PictureFont(pixelSize))
        .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  };
}

void PaintDrawing(QPainter& painter, const Drawing& drawing) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.fillRect(QRectF(0, 0, drawing.Width, drawing.Height), toQColor(drawing.Background));
  for (const DrawItem& item : drawing.Items) {
    QPen pen = item.Stroke.A == 0 ? QPen(Qt::NoPen) : QPen(toQColor(item.Stroke), item.StrokeWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(item.Fill.A == 0 ? QBrush(Qt::NoBrush) : QBrush(toQColor(item.Fill)));
    switch (item.Type) {
      case DrawItem::Kind::Line:
        if (item.Points.size() >= 2)
          painter.drawLine(QPointF(item.Points[0].X, item.Points[0].Y),
                           QPointF(item.Points[1].X, item.Points[1].Y));
        break;
      case DrawItem::Kind::Polyline:
        painter.drawPolyline(polygonOf(item));
        break;
      case DrawItem::Kind::Polygon:
        painter.drawPolygon(polygonOf(item));
        break;
      case DrawItem::Kind::Circle:
        if (!item.Points.empty())
          painter.drawEllipse(QPointF(item.Points[0].X, item.Points[0].Y), item.Radius,
                              item.Radius);
        break;
      case DrawItem::Kind::Rect:
        if (item.Points.size() >= 2)
          painter.drawRect(
              QRectF(item.Points[0].X, item.Points[0].Y, item.Points[1].X, item.Points[1].Y));
        break;
      case DrawItem::Kind::Text: {
        if (item.Points.empty())
          break;
        const QFont font = PictureFont(item.FontSize, item.Bold);
        painter.setFont(font);
        painter.setPen(toQColor(item.Fill));
        const QString text = QString::fromStdString(item.Text);
        double x = item.Points[0].X;
        const double width = QFontMetricsF(font).horizontalAdvance(text);
        if (item.Anchor == TextAnchor::Middle)
          x -= width / 2;
        else if (item.Anchor == TextAnchor::End)
          x -= width;
        painter.drawText(QPointF(x, item.Points[0].Y), text);
        break;
      }
    }
  }
  painter.restore();
}

QImage DrawingImage(const Drawing& drawing, double scale) {
  QImage image(static_cast<int>(std::ceil(drawing.Width * scale)),
               static_cast<int>(std::ceil(drawing.Height * scale)), QImage::Format_ARGB32);
  image.fill(toQColor(drawing.Background));
  QPainter painter(&image);
  painter.scale(scale, scale);
  PaintDrawing(painter, drawing);
  return image;
}

bool ExportDrawing(const Drawing& drawing, const QString& path, QString* error) {
  // The picture is made in memory and then written whole, so that a failure leaves an old
  // file as it was.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "svg") {
    *error = widgets::writeWhole(path, DrawingSvg(drawing));
    return error->isEmpty();
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (suffix == "pdf") {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(drawing.Width, drawing.Height), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer)) {
      *error = QStringLiteral("the PDF file could not be started");
      return false;
    }
    PaintDrawing(painter, drawing);
    if (!painter.end() || bytes.isEmpty()) {
      *error = QStringLiteral("the PDF file was not written");
      return false;
    }
  } else if (!DrawingImage(drawing, 2.0).save(&buffer, suffix.toLatin1().constData())) {
    // Twice the screen size, so the picture stays sharp in a lab book.
    *error = QStringLiteral("the picture could not be written");
    return false;
  }
  *error = widgets::writeWhole(
      path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return error->isEmpty();
}

DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(200, 160);
}

void DrawingView::setDrawing(Drawing drawing) {
  m_drawing = std::move(drawing);
  m_cache = QPixmap();
  update();
}

double DrawingView::scale() const {
  if (m_drawing.Width <= 0 || m_drawing.Height <= 0)
    return 1;
  return std::min(width() / m_drawing.Width, height() / m_drawing.Height);
}

QPointF DrawingView::offset() const {
  const double s = scale();
  return {(width() - m_drawing.Width * s) / 2, (height() - m_drawing.Height * s) / 2};
}

QPointF DrawingView::toPicture(QPointF widgetPoint) const {
  return (widgetPoint - offset()) / scale();
}

int DrawingView::itemAt(QPointF point) const {
  const QPointF p = toPicture(point);
  for (int k = static_cast<int>(m_drawing.Items.size()) - 1; k >= 0; --k) {
    const DrawItem& item = m_drawing.Items[static_cast<std::size_t>(k)];
    if ((item.LinkStart != 0 || !item.Tip.empty()) && hitShape(item).contains(p))
      return k;
  }
  return -1;
}

void DrawingView::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (m_cache.isNull() || m_cache.size() != size() * ratio) {
    m_cache = QPixmap(size() * ratio);
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(toQColor(m_drawing.Background));
    QPainter cache(&m_cache);
    cache.translate(offset());
    cache.scale(scale(), scale());
    PaintDrawing(cache, m_drawing);
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, m_cache);
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
  const int k = itemAt(event->position());
  if (k >= 0) {
    const DrawItem& item = m_drawing.Items[static_cast<std::size_t>(k)];
    if (item.LinkStart != 0)
      emit rangeClicked(item.LinkStart, item.LinkEnd);
  }
  QWidget::mousePressEvent(event);
}

bool DrawingView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int k = itemAt(help->pos());
    if (k >= 0 && !m_drawing.Items[static_cast<std::size_t>(k)].Tip.empty())
      QToolTip::showText(help->globalPos(),
                         QString::fromStdString(m_drawing.Items[static_cast<std::size_t>(k)].Tip),
                         this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace strandly::restriction
