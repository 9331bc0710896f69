#include "restriction/ui/map_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QWheelEvent>

#include "widgets/data_folder.h"
#include "mainwindow/ui/main_window.h"
#include "settings/ui/settings_store.h"
#include "restriction/enzyme_file.h"
#include "restriction/map_svg.h"
#include "restriction/report.h"
#include "restriction/site_scan.h"
#include "widgets/busy_cursor.h"
#include "widgets/message_box.h"
#include "widgets/refusal.h"
#include "widgets/sequence_edit.h"
#include "widgets/window_helpers.h"

namespace strandly::restriction {

using mainwindow::TFmStrandly;
using widgets::MessageBox;

namespace {

// How many skipped lines of the enzyme file are named in the message.
constexpr std::size_t kSkippedShown = 12;

QColor fontColour(TFmStrandly& main) {
  const auto& font = main.settings().font;
  return font ? mainwindow::ToQColor(font->color) : QColor(Qt::black);
}

}  // namespace

RestrictionMapView::RestrictionMapView(TFmStrandly& main, QObject* parent)
    : QObject(parent),
      m_main(main),
      m_scroll(main.mapScrollBox()),
      m_picture(main.mapPicture()),
      m_mouseLine(new QLabel(main.mapPicture())) {
  m_mouseLine->setObjectName("MapMouseLine");
  m_mouseLine->hide();
  m_picture->setMouseTracking(true);
  m_picture->installEventFilter(this);
  m_scroll->viewport()->installEventFilter(this);
  m_scroll->verticalScrollBar()->setSingleStep(30);
  m_picture->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_picture, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu;
    QAction* copy = menu.addAction("Copy");
    QAction* exportItem = menu.addAction("Export Map...");
    copy->setEnabled(m_selected);
    exportItem->setEnabled(!m_image.isNull());
    QAction* chosen = menu.exec(m_picture->mapToGlobal(at));
    if (chosen == copy)
      copyMap();
    if (chosen == exportItem) {
      QString filter;
      const QString path = widgets::WithFilterExtension(
          QFileDialog::getSaveFileName(m_picture, "Export Map",
                                       QString::fromStdString(m_main.settings().initDir),
                                       "PNG picture (*.png);;SVG picture (*.svg)", &filter),
          filter);
      if (!path.isEmpty())
        exportMap(path);
    }
  });
  // The page (the splitter's parent) tells of resizes.
  if (QWidget* split = m_scroll->parentWidget(); split && split->parentWidget()) {
    split->parentWidget()->installEventFilter(this);
  }
  connect(m_main.pageBox(TFmStrandly::RestrictionMap), &widgets::SequenceEdit::selectionChanged,
          this, [this] { REResMapSelectionChange(); });
  connect(main.command("SBReMap"), &QAction::triggered, this, [this] { SBReMapClick(); });
}

int RestrictionMapView::pictureWidth() const {
  return m_scroll->viewport()->width();
}

void RestrictionMapView::clear() {
  m_names.clear();
  m_positionTexts.clear();
  m_positions.clear();
  m_image = QImage();
  m_selected = false;
  removeMouseLine();
  m_picture->clear();
  m_picture->setFixedSize(25, 25);
  widgets::SequenceEdit* report = m_main.pageBox(TFmStrandly::RestrictionMap);
  if (report->length() != 0)
    report->clear();
}

void RestrictionMapView::SBReMapClick() {
  widgets::BusyCursor busy;
  m_main.beginRestrictionMap();
  clear();
  const std::string path = EnzymeDataPath(widgets::DataFolder().toStdString());
  const Result<EnzymeList> file = LoadEnzymeFile(path);
  if (!file) {
    m_main.progressBar()->setValue(0);
    MessageBox::warning(&m_main, QStringLiteral("Cannot read the enzyme list %1:\n%2")
                                     .arg(QString::fromStdString(path),
                                          QString::fromStdString(file.refusal().message)));
    return;
  }
  const std::vector<EnzymeEntry>& entries = file->Entries;
  if (entries.empty()) {
    m_main.progressBar()->setValue(0);
    MessageBox::warning(&m_main, QString::fromStdString(NoEntriesMessage(path)));
    return;
  }
  const std::string& text = m_main.dnaText();
  Result<ScanResult> scan = ScanAllShaped(text, entries, m_shape, m_main.progressSink());
  if (!scan) {
    m_main.progressBar()->setValue(0);
    widgets::ShowRefusal(&m_main, scan.refusal(),
                         scan.refusal().field == kTextTooLongField
                             ? QStringLiteral("The map was not made: the sequence is too long.")
                             : QStringLiteral("The map was not made: %1."));
    return;
  }
  RestrictionMap map = BuildRestrictionMap(entries, scan->Positions);
  widgets::SequenceEdit* report = m_main.pageBox(TFmStrandly::RestrictionMap);
  report->setFont(m_main.displayFont());
  report->setText(std::move(map.Report));
  report->setSelection(0, 0);
  m_names = std::move(map.MapNames);
  m_positionTexts = std::move(map.MapPositions);
  m_positions = std::move(scan->Positions);
  m_textLength = static_cast<std::int64_t>(text.size());
  measureColumns();
  DrawMap();
  m_main.progressBar()->setValue(0);

  if (!file->Skipped.empty()) {
    QString lines;
    for (std::size_t i = 0; i < file->Skipped.size() && i < kSkippedShown; ++i) {
      const SkippedLine& s = file->Skipped[i];
      lines += QStringLiteral("\nline %1: %2")
                   .arg(s.Line)
                   .arg(QString::fromStdString(std::string(DescribeSkipReason(s.Reason))));
    }
    if (file->Skipped.size() > kSkippedShown) {
      lines += QStringLiteral("\n... and %1 more").arg(file->Skipped.size() - kSkippedShown);
    }
    MessageBox::information(&m_main, QStringLiteral("Lines of %1 that are not enzyme entries "
                                                    "were skipped:%2")
                                         .arg(QString::fromStdString(path), lines));
  }
}

void RestrictionMapView::measureColumns() {
  const QFontMetrics metrics(m_main.displayFont());
  std::vector<std::size_t> counts;
  counts.reserve(m_positions.size());
  for (const auto& p : m_positions)
    counts.push_back(p.size());
  m_columns = MeasureMapColumns(m_names, counts, [&metrics](std::string_view text) {
    return metrics.horizontalAdvance(QString::fromLatin1(text.data(), qsizetype(text.size())));
  });
}

void RestrictionMapView::DrawMap() {
  if (m_positionTexts.empty())
    return;
  widgets::BusyCursor busy;
  removeMouseLine();
  const int width = std::max(1, pictureWidth());
  const auto height = static_cast<int>(MapPictureHeight(m_names.size()));
  m_image = QImage(width, height, QImage::Format_RGB32);
  m_image.fill(Qt::white);
  QPainter painter(&m_image);
  painter.setFont(m_main.displayFont());
  painter.setPen(QPen(fontColour(m_main), 1));
  const QFontMetrics metrics(m_main.displayFont());
  for (std::size_t k = 0; k < m_names.size(); ++k) {
    const MapRowGeometry row = LayoutMapRow(k, m_positions[k], m_textLength, width, m_columns);
    const int top = static_cast<int>(row.Y) - kMapTickHalf;
    painter.drawText(QPoint(kMapNameX, top + metrics.ascent()),
                     QString::fromLatin1(m_names[k].data(), qsizetype(m_names[k].size())));
    painter.drawLine(QPoint(int(row.LineStartX), int(row.Y)),
                     QPoint(int(row.LineEndX), int(row.Y)));
    painter.drawText(QPoint(int(row.LabelX), top + metrics.ascent()),
                     QString::fromStdString(row.Label));
    for (const std::int64_t column : row.TickColumns) {
      painter.drawLine(QPoint(int(column), int(row.Y) - kMapTickHalf),
                       QPoint(int(column), int(row.Y) + kMapTickHalf));
    }
  }
  painter.end();
  m_selected = false;
  showImage();
}

void RestrictionMapView::showImage() {
  QImage shown = m_image;
  if (m_selected)
    shown.invertPixels();
  m_picture->setFixedSize(shown.size());
  m_picture->setPixmap(QPixmap::fromImage(shown));
}

void RestrictionMapView::removeMouseLine() {
  m_mouseLine->hide();
}

void RestrictionMapView::mouseMoved(int x) {
  if (m_image.isNull() || x < 0 || x >= m_image.width()) {
    removeMouseLine();
  } else {
    // The column as shown, inverted: drawn over the picture, never into it.
    QImage column = m_image.copy(x, 0, 1, m_image.height());
    if (!m_selected)
      column.invertPixels();
    auto* line = static_cast<QLabel*>(m_mouseLine);
    line->setPixmap(QPixmap::fromImage(column));
    line->setGeometry(x, 0, 1, m_image.height());
    line->show();
  }
  const std::string status = MapMouseStatus(x, m_textLength, pictureWidth(), m_columns);
  m_main.statusPanel(0)->setText(QString::fromStdString(status));
}

void RestrictionMapView::Img_REMapClick() {
  widgets::SequenceEdit* report = m_main.pageBox(TFmStrandly::RestrictionMap);
  report->setSelection(report->selectionStart(), 0);
  if (m_image.isNull())
    return;
  m_selected = !m_selected;
  removeMouseLine();
  showImage();
}

void RestrictionMapView::REResMapSelectionChange() {
  widgets::SequenceEdit* report = m_main.pageBox(TFmStrandly::RestrictionMap);
  if (report->selectionLength() != 0 && m_selected) {
    m_selected = false;
    showImage();
  }
}

void RestrictionMapView::copyMap() {
  if (!m_selected || m_image.isNull())
    return;
  QApplication::clipboard()->setImage(m_image);
}

void RestrictionMapView::fontChanged() {
  if (m_positionTexts.empty())
    return;
  measureColumns();
  DrawMap();
}

void RestrictionMapView::resizePage() {
  // The map takes the upper half of the page; the report fills the rest.
  if (auto* split = qobject_cast<QSplitter*>(m_scroll->parentWidget())) {
    const int h = split->height();
    split->setSizes({h / 2, h - h / 2});
  }
  DrawMap();
}

bool RestrictionMapView::exportMap(const QString& path) {
  if (m_image.isNull())
    return false;
  const bool svg = QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) == 0;
  QSaveFile file(path);
  bool ok = file.open(QIODevice::WriteOnly);
  if (ok && svg) {
    // The text as the screen sets it: the font's own pixel size (not its line height) and
    // each text at the width the screen gives it.
    const QFont& font = m_main.displayFont();
    const QFontMetrics metrics(font);
    MapSvgStyle style;
    style.FontFamily = font.family().toStdString();
    style.FontPixelSize = QFontInfo(font).pixelSize();
    style.Ascent = metrics.ascent();
    style.Measure = [metrics](std::string_view text) {
      return metrics.horizontalAdvance(QString::fromLatin1(text.data(), qsizetype(text.size())));
    };
    const std::string picture =
        MapSvg(m_names, m_positions, m_textLength, m_image.width(), m_columns, style);
    ok = file.write(picture.data(), qint64(picture.size())) == qint64(picture.size());
  } else if (ok) {
    ok = m_image.save(&file, "PNG");
  }
  if (!ok || !file.commit()) {
    MessageBox::warning(&m_main,
                        QStringLiteral("Cannot save %1:\n%2").arg(path, file.errorString()));
    return false;
  }
  return true;
}

bool RestrictionMapView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_picture) {
    if (event->type() == QEvent::MouseMove) {
      mouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint().x());
    } else if (event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      Img_REMapClick();
    } else if (event->type() == QEvent::Leave) {
      removeMouseLine();
    }
  } else if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
    // The wheel scrolls the map 30 pixels per notch while its scroll bar is shown.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->isVisible()) {
      const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
      bar->setValue(bar->value() - notches * 30);
      return true;
    }
  } else if (event->type() == QEvent::Resize && !m_positionTexts.empty()) {
    resizePage();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace strandly::restriction
