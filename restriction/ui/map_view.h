#pragma once

#include <QImage>
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

#include "restriction/circular_scan.h"
#include "restriction/map_geometry.h"

class QLabel;
class QScrollArea;
class QWidget;

namespace strandly::mainwindow {
class TFmStrandly;
}

namespace strandly::restriction {

// The RestrictionMap page: the map command, the drawn map above the report, the mouse line,
// selection by click, copy, printing, export, and redrawing on resize and font changes.
class RestrictionMapView : public QObject {
  Q_OBJECT

 public:
  explicit RestrictionMapView(mainwindow::TFmStrandly& main, QObject* parent = nullptr);

  void SBReMapClick();
  void DrawMap();
  void clear();
  void copyMap();
  QImage mapImage() const { return m_image; }
  bool mapSelected() const { return m_selected; }
  // Column x of the picture, as the mouse gives it.
  void mouseMoved(int x);
  void Img_REMapClick();
  void fontChanged();
  // Writes the map as a PNG or (by the file's suffix) an SVG picture; false with a message.
  bool exportMap(const QString& path);
  // The next map reads the text as a circle (sites across the origin) or as a line.
  void setShape(Shape shape) { m_shape = shape; }
  Shape shape() const { return m_shape; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void measureColumns();
  void showImage();
  void removeMouseLine();
  void REResMapSelectionChange();
  void resizePage();
  int pictureWidth() const;

  mainwindow::TFmStrandly& m_main;
  QScrollArea* m_scroll;
  QLabel* m_picture;
  QWidget* m_mouseLine;  // a one-pixel column drawn inverted over the picture

  std::vector<std::string> m_names;
  std::vector<std::string> m_positionTexts;
  std::vector<std::vector<std::int32_t>> m_positions;
  std::int64_t m_textLength = 0;
  MapColumns m_columns;
  QImage m_image;  // the map in its normal colours
  bool m_selected = false;
  Shape m_shape = Shape::Linear;
};

}  // namespace strandly::restriction
