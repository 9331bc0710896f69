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

class QPushButton;

namespace strandly::widgets {
class SequenceEdit;
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::restriction {

// The RestrictionMap page: the map command, the drawn map above the report, the mouse line,
// selection by click, copy, printing, export, and redrawing on resize and font changes.
// The page lays out the host's box for this page (the report) under the picture; the host
// keeps using that box as it uses its other page boxes. The scan and the report are made
// on the host's job runner from a copy of the document's text; a cancelled map leaves the
// page and the document as they were. The map follows the document: an edit of the text
// clears it, and once the document's topology is no longer the one the map was made for,
// the page says so above the map and offers to make it again.
class RestrictionMapView : public QWidget {
  Q_OBJECT

 public:
  explicit RestrictionMapView(widgets::ToolContext& context, QWidget* parent = nullptr);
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
  // Whether a map is shown that no longer fits the document (see outOfDateText()).
  bool outOfDate() const;
  // The line above an out-of-date map; empty while the map fits.
  QString outOfDateText() const;

 signals:
  // A map was made and drawn (after a job: once its result is on the page).
  void mapShown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Made;
  void showMade(Made& made, const std::string& enzymePath);
  void documentChanged(unsigned changes);
  void updateOutOfDate();
  void measureColumns();
  void showImage();
  void removeMouseLine();
  void REResMapSelectionChange();
  void resizePage();
  int pictureWidth() const;
  int widthToDraw(int height) const;

  widgets::ToolContext& m_context;
  widgets::SequenceEdit* m_report;
  QWidget* m_outOfDate;  // the line above a map that no longer fits, with its Refresh
  QLabel* m_outOfDateText;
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
  // The topology the shown map was made for.
  Topology m_madeShape = Topology::Linear;
  // Counts the edits of the text: a map made from an older text is never shown.
  unsigned m_textGeneration = 0;
};

}  // namespace strandly::restriction
