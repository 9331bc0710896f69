#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "restriction/circular_scan.h"
#include "restriction/map_geometry.h"

class QLabel;
class QScrollArea;
class QSplitter;

namespace strandly::widgets {
class JobBar;
class SequenceEdit;
}  // namespace strandly::widgets

namespace strandly::restriction {

// What the restriction map page needs from the window that hosts it.
struct MapPageContext {
  // The page's report box: the host's box for this page, which the page lays out under the
  // picture (the host keeps using it as it uses its other page boxes).
  widgets::SequenceEdit* report = nullptr;
  // The host's progress bar, Cancel button and job runner.
  widgets::JobBar* jobs = nullptr;
  // The sequence the map is made of; read when the command starts.
  std::function<std::string_view()> text;
  std::function<QFont()> font;
  std::function<QColor()> textColour;
  // The folder the export dialog opens in.
  std::function<QString()> startFolder;
  // The folder holding the enzyme list.
  std::function<std::string()> dataFolder;
  // Once a map is ready: the page shown, the commands that do not apply there disabled and
  // the page marked as built. Also before a refusal, as the command has always done.
  std::function<void()> begin;
  // The base under the mouse ("approx. 1234", or empty).
  std::function<void(const QString&)> status;
};

// The RestrictionMap page: the map command, the drawn map above the report, the mouse line,
// selection by click, copy, printing, export, and redrawing on resize and font changes.
// The scan and the report are made on the host's job runner from a copy of the text; a
// cancelled map leaves the page and the document as they were.
class RestrictionMapView : public QWidget {
  Q_OBJECT

 public:
  explicit RestrictionMapView(MapPageContext context, QWidget* parent = nullptr);
  ~RestrictionMapView() override;

  // The map command. From this many bases on, it runs on the host's job runner.
  static constexpr std::size_t kBackgroundFrom = 300000;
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
  void setShape(Topology shape) { m_shape = shape; }
  Topology shape() const { return m_shape; }

 signals:
  // A map was made and drawn (after a job: once its result is on the page).
  void mapShown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Made;
  void showMade(Made& made, const std::string& enzymePath);
  void measureColumns();
  void showImage();
  void removeMouseLine();
  void REResMapSelectionChange();
  void resizePage();
  int pictureWidth() const;
  int widthToDraw(int height) const;

  MapPageContext m_context;
  QSplitter* m_split;
  QScrollArea* m_scroll;
  QLabel* m_picture;
  QWidget* m_mouseLine;  // a one-pixel column drawn inverted over the picture

  std::vector<std::string> m_names;
  std::vector<std::vector<std::int32_t>> m_positions;
  std::int64_t m_textLength = 0;
  MapColumns m_columns;
  QImage m_image;  // the map in its normal colours
  bool m_selected = false;
  Topology m_shape = Topology::Linear;
};

}  // namespace strandly::restriction
