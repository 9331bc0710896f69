#include "restriction/ui/map_view.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLine>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <string>
#include <utility>

#include "document/sequence_document.h"
#include "restriction/enzyme_file.h"
#include "restriction/map_svg.h"
#include "restriction/report.h"
#include "restriction/site_scan.h"
#include "settings/settings.h"
#include "widgets/busy_cursor.h"
#include "widgets/data_folder.h"
#include "widgets/file_dialogs.h"
#include "widgets/job_bar.h"
#include "widgets/message_box.h"
#include "widgets/refusal.h"
#include "widgets/replaced_file.h"
#include "widgets/sequence_edit.h"
#include "widgets/tool_context.h"
#include "widgets/window_helpers.h"

namespace strandly::restriction {

using widgets::MessageBox;
using widgets::ToolContext;
using Change = document::SequenceDocument::Change;

namespace {

// How many skipped lines of the enzyme file are named in the message.
constexpr std::size_t kSkippedShown = 12;

}  // namespace

// What the map command makes off the user-interface thread, from copies.
struct RestrictionMapView::Made {
  bool refused = false;
  QString refusal;
  std::string report;
  std::vector<std::string> names;
  std::vector<std::vector<std::int32_t>> positions;
  std::int64_t textLength = 0;
  Topology shape = Topology::Linear;
};

RestrictionMapView::RestrictionMapView(ToolContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_report(context.pageBox(ToolContext::RestrictionMap)),
      m_outOfDate(new QWidget),
      m_outOfDateText(new QLabel),
      m_split(new QSplitter(Qt::Vertical, this)),
      m_scroll(new QScrollArea),
      m_picture(new QLabel),
      m_mouseLine(new QLabel(m_picture)) {
  setObjectName("RestrictionMapPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A map that no longer fits the document says so above itself, with a way to make it
  // again (its command stays disabled while the page is built).
  m_outOfDate->setObjectName("MapOutOfDate");
  auto* line = new QHBoxLayout(m_outOfDate);
  line->setContentsMargins(6, 3, 6, 3);
  m_outOfDateText->setObjectName("MapOutOfDateText");
  m_outOfDateText->setWordWrap(true);
  line->addWidget(m_outOfDateText, 1);
  auto* refresh = new QPushButton(QStringLiteral("&Refresh"));
  refresh->setObjectName("BtnRefreshMap");
  refresh->setToolTip(
      QStringLiteral("Make the restriction map again from the sequence as it is now"));
  line->addWidget(refresh);
  m_outOfDate->hide();
  layout->addWidget(m_outOfDate);
  layout->addWidget(m_split);
  connect(refresh, &QPushButton::clicked, this, [this] { SBReMapClick(); });
  m_scroll->setObjectName("ScrBx_REMap");
  m_scroll->setAccessibleName(QStringLiteral("Restriction map picture"));
  m_scroll->setBackgroundRole(QPalette::Base);
  m_picture->setObjectName("Img_REMap");
  m_picture->setFixedSize(25, 25);
  m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_scroll->setWidget(m_picture);
  m_split->addWidget(m_scroll);
  m_split->addWidget(m_report);
  m_split->setStretchFactor(0, 3);
  m_split->setStretchFactor(1, 1);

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
          widgets::AskSaveFileName(m_picture, "Export Map",
                                   QString::fromStdString(m_context.settings().initDir),
                                   "PNG picture (*.png);;SVG picture (*.svg)", &filter),
          filter);
      if (!path.isEmpty())
        exportMap(path);
    }
  });
  connect(m_report, &widgets::SequenceEdit::selectionChanged, this,
          [this] { REResMapSelectionChange(); });
  connect(&m_context, &ToolContext::documentChanged, this, &RestrictionMapView::documentChanged);
}

RestrictionMapView::~RestrictionMapView() = default;

int RestrictionMapView::pictureWidth() const {
  return m_scroll->viewport()->width();
}

int RestrictionMapView::widthToDraw(int height) const {
  // The width the viewport will have once the picture is in it: less the vertical scroll
  // bar when the picture is taller than the box. Drawing at the present width first would
  // draw the whole picture a second time when the bar appears.
  const QSize room = m_scroll->maximumViewportSize();
  if (m_scroll->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded || height <= room.height())
    return room.width();
  return room.width() - m_scroll->verticalScrollBar()->sizeHint().width();
}

void RestrictionMapView::clear() {
  m_names.clear();
  m_positions.clear();
  m_image = QImage();
  m_selected = false;
  removeMouseLine();
  m_picture->clear();
  m_picture->setFixedSize(25, 25);
  if (m_report->length() != 0)
    m_report->clear();
  updateOutOfDate();
}

void RestrictionMapView::documentChanged(unsigned changes) {
  if (changes & Change::TextChanged) {
    // The map was made of the text as it was: it goes, as every derived page does.
    ++m_textGeneration;
    if (!m_names.empty() || !m_image.isNull() || m_report->length() != 0)
      clear();
  }
  if (changes & Change::TopologyChanged)
    updateOutOfDate();
}

bool RestrictionMapView::outOfDate() const {
  return !m_names.empty() && m_madeShape != m_context.document().topology();
}

QString RestrictionMapView::outOfDateText() const {
  if (!outOfDate())
    return {};
  return m_madeShape == Topology::Circular
             ? QStringLiteral(
                   "Out of date: this map reads the sequence as a circle, and the "
                   "sequence is linear now.")
             : QStringLiteral(
                   "Out of date: this map reads the sequence as a line, and the "
                   "sequence is circular now.");
}

void RestrictionMapView::updateOutOfDate() {
  const QString text = outOfDateText();
  m_outOfDateText->setText(text);
  m_outOfDate->setVisible(!text.isEmpty());
}

void RestrictionMapView::SBReMapClick() {
  widgets::JobBar& jobs = m_context.jobBar();
  if (jobs.running())
    return;
  const std::string path = EnzymeDataPath(widgets::DataFolder().toStdString());
  Result<EnzymeList> file = LoadEnzymeFile(path);
  auto refuse = [this](const QString& message) {
    m_context.beginRestrictionMap();
    clear();
    MessageBox::warning(window(), message);
  };
  if (!file) {
    refuse(QStringLiteral("Cannot read the enzyme list %1:\n%2")
               .arg(QString::fromStdString(path), QString::fromStdString(file.refusal().message)));
    return;
  }
  if (file->Entries.empty()) {
    refuse(QString::fromStdString(NoEntriesMessage(path)));
    return;
  }
  const std::string_view shown = m_context.document().text();
  // The job reads a copy: the text may change (and cancel the job) while it runs.
  auto text = std::make_shared<const std::string>(shown);
  auto list = std::make_shared<const EnzymeList>(std::move(*file));
  auto made = std::make_shared<Made>();
  const Topology shape = m_context.document().topology();
  made->shape = shape;
  auto work = [text, list, made, shape](const ProgressSink& progress, const CancelFlag& cancel) {
    // The scan takes the first 80 per cent of the bar, the report the rest.
    const ProgressSink scanSink = [&progress](int value) {
      if (progress)
        progress(value * 4 / 5);
    };
    Result<ScanResult> scan = ScanAllShaped(*text, list->Entries, shape, scanSink);
    if (!scan) {
      made->refused = true;
      made->refusal = scan.refusal().field == kTextTooLongField
                          ? QStringLiteral("The map was not made: the sequence is too long.")
                          : QStringLiteral("The map was not made: %1.")
                                .arg(QString::fromStdString(scan.refusal().message));
      return;
    }
    std::size_t bytes = 0;
    for (std::size_t e = 0; e < scan->Positions.size(); ++e) {
      bytes += list->Entries[e].Name.size() + list->Entries[e].Site.size() + 16 +
               scan->Positions[e].size() * 9;
    }
    made->report.reserve(bytes);
    const std::size_t count = list->Entries.size();
    std::size_t written = 0;
    WriteRestrictionReport(list->Entries, scan->Positions, [&](std::string_view piece) {
      ThrowIfCancelled(&cancel);
      made->report += piece;
      ++written;
      if (progress)
        progress(80 + static_cast<int>(written * 20 / count));
    });
    made->names.reserve(count);
    for (const EnzymeEntry& entry : list->Entries)
      made->names.push_back(entry.Name);
    made->positions = std::move(scan->Positions);
    made->textLength = static_cast<std::int64_t>(text->size());
  };
  auto apply = [this, made, list, path, generation = m_textGeneration] {
    // A map of a text that was edited since is not shown (the host cancels such a job too).
    if (generation != m_textGeneration)
      return;
    if (made->refused) {
      m_context.beginRestrictionMap();
      clear();
      MessageBox::warning(window(), made->refusal);
      return;
    }
    showMade(*made, path);
    if (!list->Skipped.empty()) {
      QString lines;
      for (std::size_t i = 0; i < list->Skipped.size() && i < kSkippedShown; ++i) {
        const SkippedLine& s = list->Skipped[i];
        lines += QStringLiteral("\nline %1: %2")
                     .arg(s.Line)
                     .arg(QString::fromStdString(std::string(DescribeSkipReason(s.Reason))));
      }
      if (list->Skipped.size() > kSkippedShown)
        lines += QStringLiteral("\n... and %1 more").arg(list->Skipped.size() - kSkippedShown);
      MessageBox::information(
          window(), QStringLiteral("Lines of %1 that are not enzyme entries were skipped:%2")
                        .arg(QString::fromStdString(path), lines));
    }
  };
  jobs.run(jobs.background(shown.size(), kBackgroundFrom), std::move(work), std::move(apply));
}

void RestrictionMapView::showMade(Made& made, const std::string& /*enzymePath*/) {
  m_context.beginRestrictionMap();
  clear();
  widgets::SequenceEdit* report = m_report;
  report->setFont(m_context.displayFont());
  report->setText(std::move(made.report));
  report->setSelection(0, 0);
  m_names = std::move(made.names);
  m_positions = std::move(made.positions);
  m_textLength = made.textLength;
  m_madeShape = made.shape;
  updateOutOfDate();
  measureColumns();
  DrawMap();
  emit mapShown();
}

void RestrictionMapView::measureColumns() {
  const QFontMetrics metrics(m_context.displayFont());
  std::vector<std::size_t> counts;
  counts.reserve(m_positions.size());
  for (const auto& p : m_positions)
    counts.push_back(p.size());
  m_columns = MeasureMapColumns(m_names, counts, [&metrics](std::string_view text) {
    return metrics.horizontalAdvance(QString::fromLatin1(text.data(), qsizetype(text.size())));
  });
}

void RestrictionMapView::DrawMap() {
  if (m_names.empty())
    return;
  widgets::BusyCursor busy;
  removeMouseLine();
  const auto height = static_cast<int>(MapPictureHeight(m_names.size()));
  const int width = std::max(1, widthToDraw(height));
  m_image = QImage(width, height, QImage::Format_RGB32);
  m_image.fill(Qt::white);
  QPainter painter(&m_image);
  const QFont font = m_context.displayFont();
  painter.setFont(font);
  painter.setPen(QPen(m_context.textColour(), 1));
  const QFontMetrics metrics(font);
  std::vector<QLine> ticks;
  for (std::size_t k = 0; k < m_names.size(); ++k) {
    // Ticks beyond the right edge would be clipped away: they are not laid out at all, which
    // keeps a row of tens of thousands of sites as quick as a short one.
    const MapRowGeometry row =
        LayoutMapRow(k, m_positions[k], m_textLength, width, m_columns, width);
    const int top = static_cast<int>(row.Y) - kMapTickHalf;
    painter.drawText(QPoint(kMapNameX, top + metrics.ascent()),
                     QString::fromLatin1(m_names[k].data(), qsizetype(m_names[k].size())));
    painter.drawLine(QPoint(int(row.LineStartX), int(row.Y)),
                     QPoint(int(row.LineEndX), int(row.Y)));
    painter.drawText(QPoint(int(row.LabelX), top + metrics.ascent()),
                     QString::fromStdString(row.Label));
    ticks.clear();
    for (const std::int64_t column : row.TickColumns) {
      ticks.emplace_back(QPoint(int(column), int(row.Y) - kMapTickHalf),
                         QPoint(int(column), int(row.Y) + kMapTickHalf));
    }
    painter.drawLines(ticks.data(), static_cast<int>(ticks.size()));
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
  m_picture->setPixmap(QPixmap::fromImage(std::move(shown)));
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
  // The position under the mouse on the picture as drawn.
  const int width = m_image.isNull() ? pictureWidth() : m_image.width();
  const std::string status = MapMouseStatus(x, m_textLength, width, m_columns);
  m_context.showStatus(QString::fromStdString(status));
}

void RestrictionMapView::Img_REMapClick() {
  widgets::SequenceEdit* report = m_report;
  report->setSelection(report->selectionStart(), 0);
  if (m_image.isNull())
    return;
  m_selected = !m_selected;
  removeMouseLine();
  showImage();
}

void RestrictionMapView::REResMapSelectionChange() {
  if (m_report->selectionLength() != 0 && m_selected) {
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
  m_scroll->setFont(m_context.displayFont());
  if (m_names.empty())
    return;
  measureColumns();
  DrawMap();
}

void RestrictionMapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  resizePage();
}

void RestrictionMapView::resizePage() {
  // The map's box takes the upper half of the page; the report fills the rest below it
  // (less the line above an out-of-date map and the handle between them). The picture is
  // drawn again once its box has a new width (the viewport's resize).
  const int mapHeight = height() / 2;
  const int rest = m_split->height() - m_split->handleWidth() - mapHeight;
  m_split->setSizes({mapHeight, std::max(0, rest)});
}

bool RestrictionMapView::exportMap(const QString& path) {
  if (m_image.isNull())
    return false;
  const bool svg = QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) == 0;
  std::string picture;
  if (svg) {
    // The text as the screen sets it: the font's own pixel size (not its line height) and
    // each text at the width the screen gives it.
    const QFont font = m_context.displayFont();
    const QFontMetrics metrics(font);
    MapSvgStyle style;
    style.FontFamily = font.family().toStdString();
    style.FontPixelSize = QFontInfo(font).pixelSize();
    style.Ascent = metrics.ascent();
    style.Measure = [metrics](std::string_view text) {
      return metrics.horizontalAdvance(QString::fromLatin1(text.data(), qsizetype(text.size())));
    };
    picture = MapSvg(m_names, m_positions, m_textLength, m_image.width(), m_columns, style);
  } else {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!m_image.save(&buffer, "PNG")) {
      MessageBox::warning(window(), QStringLiteral("Cannot save %1:\nthe picture could not be "
                                                   "encoded.")
                                        .arg(path));
      return false;
    }
    picture.assign(png.constData(), static_cast<std::size_t>(png.size()));
  }
  const QString reason = widgets::writeWhole(path, picture);
  if (!reason.isEmpty()) {
    MessageBox::warning(window(), QStringLiteral("Cannot save %1:\n%2").arg(path, reason));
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
  } else if (watched == m_scroll->viewport()) {
    if (event->type() == QEvent::Wheel) {
      // The wheel scrolls the map 30 pixels per notch while its scroll bar is shown.
      QScrollBar* bar = m_scroll->verticalScrollBar();
      if (bar->isVisible()) {
        const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        bar->setValue(bar->value() - notches * 30);
        return true;
      }
    } else if (event->type() == QEvent::Resize && !m_names.empty() &&
               m_image.width() != pictureWidth()) {
      DrawMap();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace strandly::restriction
