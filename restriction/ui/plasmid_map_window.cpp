#include "restriction/ui/plasmid_map_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <utility>

#include "document/save_policy.h"
#include "document/sequence_document.h"
#include "restriction/digest.h"
#include "restriction/ui/drawing_view.h"
#include "settings/settings.h"
#include "widgets/accessible_names.h"
#include "widgets/busy_cursor.h"
#include "widgets/data_folder.h"
#include "widgets/file_dialogs.h"
#include "widgets/job_bar.h"
#include "widgets/message_box.h"
#include "widgets/replaced_file.h"
#include "widgets/sequence_edit.h"
#include "widgets/tool_context.h"

namespace strandly::restriction {
namespace {

using widgets::MessageBox;
using widgets::ToolContext;
using Change = document::SequenceDocument::Change;

// The changes that alter what the window shows: the bases, their name, their topology and
// the features placed in them.
constexpr unsigned kShownChanges =
    Change::TextChanged | Change::TopologyChanged | Change::PathChanged | Change::RecordsChanged;

// From this many features, or bases to scan, the map is made on the worker: a record of
// 100,000 features takes about a second to read, lay out and list.
constexpr std::size_t kFeaturesInBackground = 10000;
constexpr std::size_t kBasesInBackground = 1000000;

Colour fromQColor(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

std::vector<std::string> splitNames(const QString& text) {
  std::vector<std::string> names;
  for (const QString& part :
       text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
    names.push_back(part.toStdString());
  return names;
}

QString rangeText(std::int64_t start, std::int64_t end) {
  return QStringLiteral("%L1..%L2").arg(start).arg(end);
}

// The map's features of the placed ones that lie inside the `length` bases mapped.
std::vector<MapFeature> FeaturesInside(const records::Record& placed, std::int64_t length) {
  std::vector<MapFeature> features;
  for (MapFeature& f : MapFeaturesOf(placed)) {
    if (f.Start >= 1 && f.End >= 1 && f.Start <= length && f.End <= length)
      features.push_back(std::move(f));
  }
  return features;
}

// The feature list's rows, one per feature; a row knows its feature by its index. Made
// by the map's job too: an item outside a list touches no widget.
QList<QTreeWidgetItem*> FeatureRows(const std::vector<MapFeature>& features, std::int64_t length) {
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(features.size()));
  for (std::size_t k = 0; k < features.size(); ++k) {
    const MapFeature& f = features[k];
    const std::int64_t span = f.End >= f.Start ? f.End - f.Start + 1 : f.End + length - f.Start + 1;
    auto* item =
        new QTreeWidgetItem({QString::fromStdString(f.Name), QString::fromStdString(f.Type),
                             f.LocationText.empty() ? rangeText(f.Start, f.End)
                                                    : QString::fromStdString(f.LocationText),
                             f.Strand > 0   ? QStringLiteral("+")
                             : f.Strand < 0 ? QStringLiteral("-")
                                            : QString(),
                             QStringLiteral("%L1").arg(span)});
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(k));
    item->setToolTip(0, QString::fromStdString(f.Name));
    item->setTextAlignment(4, Qt::AlignRight);
    rows.push_back(item);
  }
  return rows;
}

// The cutters the map shows: those cutting at most `maxCuts` times and, when `only` names
// any, only those named (in any case).
std::vector<MapEnzyme> ShownEnzymes(const std::vector<MapEnzyme>& cutters, int maxCuts,
                                    const std::vector<std::string>& only) {
  std::vector<MapEnzyme> enzymes;
  for (const MapEnzyme& e : cutters) {
    if (static_cast<int>(e.Positions.size()) > maxCuts)
      continue;
    if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& n) {
          return QString::fromStdString(n).compare(QString::fromStdString(e.Name),
                                                   Qt::CaseInsensitive) == 0;
        }))
      continue;
    enzymes.push_back(e);
  }
  return enzymes;
}

// The size a picture is laid out at: its view's, so that the view shows its text at its
// own size; `fallback` before the view has been given one.
QSize laidOutSize(const QWidget* view, QSize fallback) {
  const QSize size = view->size();
  if (size.width() < view->minimumWidth() || size.height() < view->minimumHeight())
    return fallback;
  return size;
}
const QSize kMapFallback(720, 640);
const QSize kGelFallback(420, 560);

}  // namespace

// What the map's job makes: on a reread the features and cutters too.
struct PlasmidMapWindow::MadeMap {
  MadeMap() = default;
  MadeMap(const MadeMap&) = delete;
  MadeMap& operator=(const MadeMap&) = delete;
  // Rows of a map that was not shown.
  ~MadeMap() { qDeleteAll(Rows); }
  std::shared_ptr<const std::vector<MapFeature>> Features;
  // The feature list's rows, made with the features: filling the list row by row on the
  // interface thread would hold it for a second on 100,000 features.
  QList<QTreeWidgetItem*> Rows;
  std::vector<MapEnzyme> Cutters;
  std::vector<MapEnzyme> Shown;
  Drawing Map;
};

PlasmidMapWindow::PlasmidMapWindow(ToolContext& context, QWidget* parent)
    : ToolWindow(context, parent), m_features(std::make_shared<const std::vector<MapFeature>>()) {
  setObjectName(QStringLiteral("PlasmidMapWindow"));
  setWindowTitle(QStringLiteral("Plasmid Map and Digest"));
  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget;
  m_tabs->setObjectName(QStringLiteral("MapTabs"));
  m_tabs->setAccessibleName(QStringLiteral("Map and digest"));
  auto* mapTab = new QWidget;
  auto* digestTab = new QWidget;
  m_tabs->addTab(mapTab, QStringLiteral("Map"));
  m_tabs->addTab(digestTab, QStringLiteral("Digest"));
  layout->addWidget(m_tabs);
  buildMapTab(mapTab);
  buildDigestTab(digestTab);
  resize(1100, 760);
  // Esc stops the map while it is made; otherwise it closes the window.
  m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  m_escape->setEnabled(false);
  connect(m_escape, &QShortcut::activated, m_mapJob, &widgets::JobBar::cancel);
  connect(m_mapJob, &widgets::JobBar::started, this, [this] {
    m_mapProgress->show();
    m_escape->setEnabled(true);
  });
  connect(m_mapJob, &widgets::JobBar::cancelled, this, &PlasmidMapWindow::mapCancelled);
  connect(m_mapJob, &widgets::JobBar::ended, this, [this] {
    m_mapProgress->hide();
    m_escape->setEnabled(false);
    const Pending next = std::exchange(m_pending, Pending::None);
    if (next != Pending::None)
      startMap(next == Pending::Reread);
  });
  m_relayout = new QTimer(this);
  m_relayout->setSingleShot(true);
  m_relayout->setInterval(120);
  connect(m_relayout, &QTimer::timeout, this, [this] {
    if (m_stale || !isVisible())
      return;
    if (!m_text.empty() && laidOutSize(m_mapView, kMapFallback) != m_mapSize)
      redrawMap();
    if (laidOutSize(m_gelView, kGelFallback) != m_gelSize)
      redrawGel();
  });
  m_mapView->installEventFilter(this);
  m_gelView->installEventFilter(this);
  loadEnzymes();
  widgets::NameControls(*this);
  connect(&context, &ToolContext::documentChanged, this, &PlasmidMapWindow::documentChanged);
}

void PlasmidMapWindow::documentChanged(unsigned changes) {
  if ((changes & kShownChanges) == 0)
    return;
  ++m_generation;
  if (isVisible()) {
    refresh();
  } else {
    // A map being made is of the document as it was: it is made again when shown.
    m_stale = true;
    m_pending = Pending::None;
    m_mapJob->cancel();
  }
}

void PlasmidMapWindow::showEvent(QShowEvent* event) {
  if (m_stale)
    refresh();
  ToolWindow::showEvent(event);
}

void PlasmidMapWindow::closeEvent(QCloseEvent* event) {
  if (m_mapJob->running()) {
    m_pending = Pending::None;
    m_mapJob->cancel();
    m_stale = true;
  }
  ToolWindow::closeEvent(event);
}

bool PlasmidMapWindow::mapping() const {
  return m_mapJob->running();
}

void PlasmidMapWindow::buildMapTab(QWidget* tab) {
  auto* layout = new QVBoxLayout(tab);
  auto* options = new QHBoxLayout;
  m_doubleCutters = new QCheckBox(QStringLiteral("Show enzymes cutting &twice"));
  m_doubleCutters->setObjectName(QStringLiteral("CBDoubleCutters"));
  options->addWidget(m_doubleCutters);
  auto* enzymesLabel = new QLabel(QStringLiteral("Enzymes:"));
  options->addWidget(enzymesLabel);
  m_mapEnzymes = new QLineEdit;
  enzymesLabel->setBuddy(m_mapEnzymes);
  m_mapEnzymes->setObjectName(QStringLiteral("EdMapEnzymes"));
  m_mapEnzymes->setPlaceholderText(QStringLiteral("all entries (or names: EcoRI, BamHI ...)"));
  m_mapEnzymes->setClearButtonEnabled(true);
  options->addWidget(m_mapEnzymes, 1);
  layout->addLayout(options);

  auto* split = new QSplitter;
  m_mapView = new DrawingView;
  m_mapView->setObjectName(QStringLiteral("MapView"));
  m_mapView->setAccessibleName(QStringLiteral("Plasmid map"));
  split->addWidget(m_mapView);
  m_featureList = new QTreeWidget;
  m_featureList->setObjectName(QStringLiteral("FeatureList"));
  m_featureList->setAccessibleName(QStringLiteral("Features"));
  m_featureList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"),
                                  QStringLiteral("Location"), QStringLiteral("Strand"),
                                  QStringLiteral("Length")});
  m_featureList->setRootIsDecorated(false);
  m_featureList->setAlternatingRowColors(true);
  m_featureList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Long names would push the other columns out of sight; they show whole in a tip.
  m_featureList->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  m_featureList->header()->resizeSection(0, 170);
  // The cuts the map shows, one row each: what a click on a cut's label does, reached
  // from the keyboard.
  m_cutterList = new QTreeWidget;
  m_cutterList->setObjectName(QStringLiteral("CutterList"));
  m_cutterList->setAccessibleName(QStringLiteral("Enzymes cutting on the map"));
  m_cutterList->setHeaderLabels(
      {QStringLiteral("Enzyme"), QStringLiteral("Cuts after"), QStringLiteral("Cuts")});
  m_cutterList->setRootIsDecorated(false);
  m_cutterList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  auto* lists = new QSplitter(Qt::Vertical);
  lists->addWidget(m_featureList);
  lists->addWidget(m_cutterList);
  lists->setStretchFactor(0, 3);
  lists->setStretchFactor(1, 2);
  split->addWidget(lists);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setSizes({720, 420});
  layout->addWidget(split, 1);

  auto* buttons = new QHBoxLayout;
  m_mapStatus = new QLabel;
  m_mapStatus->setObjectName(QStringLiteral("MapStatus"));
  buttons->addWidget(m_mapStatus, 1);
  // Shown while a big record's map is made.
  m_mapProgress = new QProgressBar;
  m_mapProgress->setObjectName(QStringLiteral("PBMap"));
  m_mapProgress->setRange(0, 100);
  m_mapProgress->setTextVisible(false);
  m_mapProgress->setMaximumWidth(200);
  m_mapProgress->hide();
  buttons->addWidget(m_mapProgress);
  m_cancelMap = new QPushButton(QStringLiteral("Cancel"));
  m_cancelMap->setObjectName(QStringLiteral("BtnCancelMap"));
  m_cancelMap->setToolTip(QStringLiteral("Stop making the map (Esc)"));
  buttons->addWidget(m_cancelMap);
  m_mapJob = new widgets::JobBar(m_mapProgress, m_cancelMap, this);
  auto* exportButton = new QPushButton(QStringLiteral("&Export..."));
  exportButton->setObjectName(QStringLiteral("BtnExportMap"));
  auto* copyButton = new QPushButton(QStringLiteral("&Copy"));
  copyButton->setObjectName(QStringLiteral("BtnCopyMap"));
  auto* printButton = new QPushButton(QStringLiteral("&Print..."));
  printButton->setObjectName(QStringLiteral("BtnPrintMap"));
  buttons->addWidget(exportButton);
  buttons->addWidget(copyButton);
  buttons->addWidget(printButton);
  layout->addLayout(buttons);

  connect(m_doubleCutters, &QCheckBox::toggled, this, &PlasmidMapWindow::redrawMap);
  connect(m_mapEnzymes, &QLineEdit::editingFinished, this, &PlasmidMapWindow::redrawMap);
  connect(m_mapView, &DrawingView::rangeClicked, this,
          [this](std::int64_t start, std::int64_t end) { selectInDna(start, end); });
  // The lists select as the arrow keys move; a click or Enter also brings the document
  // to the front, as a click on the map does.
  for (QTreeWidget* list : {m_featureList, m_cutterList}) {
    const auto chosen = [this, list](bool raise) {
      if (list == m_featureList)
        featureChosen(raise);
      else
        cutterChosen(raise);
    };
    connect(list, &QTreeWidget::currentItemChanged, this, [chosen] { chosen(false); });
    connect(list, &QTreeWidget::itemClicked, this, [chosen] { chosen(true); });
    connect(list, &QTreeWidget::itemActivated, this, [chosen] { chosen(true); });
  }
  connect(exportButton, &QPushButton::clicked, this, [this] {
    const QString path = askFileName(QStringLiteral("Export the map"), QStringLiteral("map.svg"));
    if (!path.isEmpty())
      exportPicture(path, false);
  });
  connect(copyButton, &QPushButton::clicked, this, [this] { copyPicture(false); });
  connect(printButton, &QPushButton::clicked, this, [this] { print(false); });
}

void PlasmidMapWindow::buildDigestTab(QWidget* tab) {
  auto* layout = new QHBoxLayout(tab);
  auto* left = new QVBoxLayout;
  m_enzymeFilter = new QLineEdit;
  m_enzymeFilter->setObjectName(QStringLiteral("EdEnzymeFilter"));
  m_enzymeFilter->setAccessibleName(QStringLiteral("Enzyme filter"));
  m_enzymeFilter->setPlaceholderText(QStringLiteral("Type to filter the enzymes"));
  m_enzymeFilter->setClearButtonEnabled(true);
  left->addWidget(m_enzymeFilter);
  m_enzymeList = new QListWidget;
  m_enzymeList->setObjectName(QStringLiteral("EnzymeList"));
  m_enzymeList->setAccessibleName(QStringLiteral("Enzymes"));
  m_enzymeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  left->addWidget(m_enzymeList, 1);
  auto* laneButtons = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("&Add lane"));
  add->setObjectName(QStringLiteral("BtnAddLane"));
  add->setToolTip(QStringLiteral("A digest with the selected enzymes (Ctrl+click for several)"));
  auto* remove = new QPushButton(QStringLiteral("&Remove lane"));
  remove->setObjectName(QStringLiteral("BtnRemoveLane"));
  laneButtons->addWidget(add);
  laneButtons->addWidget(remove);
  left->addLayout(laneButtons);
  m_laneList = new QListWidget;
  m_laneList->setObjectName(QStringLiteral("LaneList"));
  m_laneList->setMaximumHeight(110);
  auto* lanesLabel = new QLabel(QStringLiteral("Lanes:"));
  lanesLabel->setBuddy(m_laneList);
  left->addWidget(lanesLabel);
  left->addWidget(m_laneList);

  auto* gelOptions = new QHBoxLayout;
  m_ladder = new QComboBox;
  m_ladder->setObjectName(QStringLiteral("CBLadder"));
  for (const Ladder& ladder : StandardLadders())
    m_ladder->addItem(QString::fromStdString(ladder.Name));
  m_ladder->addItem(QStringLiteral("Custom ladder"));
  // The labels name the boxes for a screen reader, which reads a box's value as its name.
  auto* ladderLabel = new QLabel(QStringLiteral("Ladder:"));
  ladderLabel->setBuddy(m_ladder);
  gelOptions->addWidget(ladderLabel);
  gelOptions->addWidget(m_ladder);
  m_agarose = new QDoubleSpinBox;
  m_agarose->setObjectName(QStringLiteral("SEAgarose"));
  m_agarose->setRange(0.3, 4.0);
  m_agarose->setSingleStep(0.1);
  m_agarose->setDecimals(1);
  m_agarose->setValue(1.0);
  m_agarose->setSuffix(QStringLiteral(" % agarose"));
  m_agarose->setAccessibleName(QStringLiteral("Agarose [%]"));
  gelOptions->addWidget(m_agarose);
  left->addLayout(gelOptions);
  m_customLadder = new QLineEdit;
  m_customLadder->setObjectName(QStringLiteral("EdCustomLadder"));
  m_customLadder->setAccessibleName(QStringLiteral("Custom ladder sizes"));
  m_customLadder->setPlaceholderText(QStringLiteral("Custom ladder sizes: 10kb, 5000, 2000, 500"));
  m_customLadder->setEnabled(false);
  left->addWidget(m_customLadder);
  m_fit = new QComboBox;
  m_fit->setObjectName(QStringLiteral("CBFit"));
  m_fit->addItem(QStringLiteral("Reciprocal fit (Southern)"));
  m_fit->addItem(QStringLiteral("Log-linear fit"));
  auto* fitRow = new QHBoxLayout;
  auto* fitLabel = new QLabel(QStringLiteral("Ladder fit:"));
  fitLabel->setBuddy(m_fit);
  fitRow->addWidget(fitLabel);
  fitRow->addWidget(m_fit, 1);
  left->addLayout(fitRow);
  layout->addLayout(left, 2);

  auto* middle = new QVBoxLayout;
  m_fragmentList = new QTreeWidget;
  m_fragmentList->setObjectName(QStringLiteral("FragmentList"));
  m_fragmentList->setAccessibleName(QStringLiteral("Fragments"));
  m_fragmentList->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Start"),
                                   QStringLiteral("End"), QStringLiteral("Length"),
                                   QStringLiteral("Left end"), QStringLiteral("Right end"),
                                   QStringLiteral("Note")});
  m_fragmentList->setRootIsDecorated(false);
  m_fragmentList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  middle->addWidget(m_fragmentList, 1);
  layout->addLayout(middle, 3);

  auto* right = new QVBoxLayout;
  m_gelView = new DrawingView;
  m_gelView->setObjectName(QStringLiteral("GelView"));
  m_gelView->setAccessibleName(QStringLiteral("Gel"));
  right->addWidget(m_gelView, 1);
  m_gelStatus = new QLabel;
  m_gelStatus->setObjectName(QStringLiteral("GelStatus"));
  m_gelStatus->setWordWrap(true);
  right->addWidget(m_gelStatus);
  auto* buttons = new QHBoxLayout;
  auto* exportButton = new QPushButton(QStringLiteral("E&xport..."));
  exportButton->setObjectName(QStringLiteral("BtnExportGel"));
  auto* copyButton = new QPushButton(QStringLiteral("Cop&y"));
  copyButton->setObjectName(QStringLiteral("BtnCopyGel"));
  auto* printButton = new QPushButton(QStringLiteral("Pri&nt..."));
  printButton->setObjectName(QStringLiteral("BtnPrintGel"));
  buttons->addWidget(exportButton);
  buttons->addWidget(copyButton);
  buttons->addWidget(printButton);
  right->addLayout(buttons);
  layout->addLayout(right, 3);

  connect(m_enzymeFilter, &QLineEdit::textChanged, this, &PlasmidMapWindow::filterEnzymes);
  connect(m_enzymeFilter, &QLineEdit::returnPressed, this, &PlasmidMapWindow::addFilteredLane);
  auto* intoList = new QShortcut(QKeySequence(Qt::Key_Down), m_enzymeFilter, nullptr, nullptr,
                                 Qt::WidgetShortcut);
  connect(intoList, &QShortcut::activated, this, &PlasmidMapWindow::enterEnzymeList);
  const auto addChosen = [this] {
    const std::vector<std::string> names = chosenEnzymes();
    if (names.empty()) {
      MessageBox::information(this, QStringLiteral("Select one or more enzymes for the lane."));
      return;
    }
    addLane(names);
  };
  connect(add, &QPushButton::clicked, this, addChosen);
  // Enter in the list adds its selection, as the button does.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* enter =
        new QShortcut(QKeySequence(key), m_enzymeList, nullptr, nullptr, Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, addChosen);
  }
  connect(m_enzymeList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { addLane({item->text().toStdString()}); });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int row = m_laneList->currentRow();
    if (row < 0 || row >= laneCount())
      return;
    m_lanes.erase(m_lanes.begin() + row);
    delete m_laneList->takeItem(row);
    redrawGel();
    showLaneFragments(m_laneList->currentRow());
  });
  connect(m_laneList, &QListWidget::currentRowChanged, this, &PlasmidMapWindow::showLaneFragments);
  connect(m_ladder, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_customLadder->setEnabled(index == m_ladder->count() - 1);
    redrawGel();
  });
  connect(m_customLadder, &QLineEdit::editingFinished, this, &PlasmidMapWindow::redrawGel);
  connect(m_agarose, &QDoubleSpinBox::valueChanged, this, &PlasmidMapWindow::redrawGel);
  connect(m_fit, &QComboBox::currentIndexChanged, this, &PlasmidMapWindow::redrawGel);
  connect(exportButton, &QPushButton::clicked, this, [this] {
    const QString path = askFileName(QStringLiteral("Export the gel"), QStringLiteral("gel.png"));
    if (!path.isEmpty())
      exportPicture(path, true);
  });
  connect(copyButton, &QPushButton::clicked, this, [this] { copyPicture(true); });
  connect(printButton, &QPushButton::clicked, this, [this] { print(true); });
  connect(m_gelView, &DrawingView::rangeClicked, this, [](std::int64_t, std::int64_t) {});
}

void PlasmidMapWindow::loadEnzymes() {
  const Result<EnzymeList> file =
      LoadEnzymeFile(EnzymeDataPath(widgets::DataFolder().toStdString()));
  m_entries = file ? file->Entries : std::vector<EnzymeEntry>{};
  m_enzymeError = file ? QString() : QString::fromStdString(file.refusal().message);
  std::set<std::string> seen;
  m_enzymeList->clear();
  for (const EnzymeEntry& entry : m_entries) {
    if (seen.insert(entry.Name).second)
      m_enzymeList->addItem(QString::fromStdString(entry.Name));
  }
}

void PlasmidMapWindow::filterEnzymes(const QString& text) {
  const QString part = text.trimmed();
  QListWidgetItem* firstShown = nullptr;
  for (int k = 0; k < m_enzymeList->count(); ++k) {
    QListWidgetItem* item = m_enzymeList->item(k);
    const bool hidden = !item->text().contains(part, Qt::CaseInsensitive);
    item->setHidden(hidden);
    // What the filter hides is not chosen: neither the selection nor the item that Space
    // would select may be out of sight.
    if (hidden)
      item->setSelected(false);
    else if (firstShown == nullptr)
      firstShown = item;
  }
  QListWidgetItem* current = m_enzymeList->currentItem();
  if (current != nullptr && current->isHidden()) {
    if (firstShown != nullptr)
      m_enzymeList->setCurrentItem(firstShown, QItemSelectionModel::NoUpdate);
    else
      m_enzymeList->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
  }
}

std::vector<std::string> PlasmidMapWindow::chosenEnzymes() const {
  std::vector<std::string> names;
  for (const QListWidgetItem* item : m_enzymeList->selectedItems()) {
    if (!item->isHidden())
      names.push_back(item->text().toStdString());
  }
  return names;
}

void PlasmidMapWindow::addFilteredLane() {
  const QListWidgetItem* current = m_enzymeList->currentItem();
  if (current == nullptr || current->isHidden()) {
    current = nullptr;
    for (int k = 0; k < m_enzymeList->count() && current == nullptr; ++k) {
      if (!m_enzymeList->item(k)->isHidden())
        current = m_enzymeList->item(k);
    }
  }
  if (current != nullptr)
    addLane({current->text().toStdString()});
}

void PlasmidMapWindow::enterEnzymeList() {
  for (int k = 0; k < m_enzymeList->count(); ++k) {
    if (!m_enzymeList->item(k)->isHidden()) {
      m_enzymeList->setCurrentRow(k, QItemSelectionModel::ClearAndSelect);
      m_enzymeList->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

std::string PlasmidMapWindow::mapName() const {
  const document::SequenceDocument& doc = context().document();
  if (const records::Record* r = doc.singleRecord(); r != nullptr && !r->name.empty())
    return r->name;
  return doc.hasFile() ? document::BaseNameOf(doc.filePath()) : std::string("sequence");
}

std::shared_ptr<const records::Record> PlasmidMapWindow::placedFeatures() const {
  // The features as the document places them in its extracted bases (every record's, in
  // the joined sequence), while they hold.
  auto placed = std::make_shared<records::Record>();
  placed->topology = m_shape;
  const document::SequenceDocument& doc = context().document();
  if (!doc.featuresHold())
    return placed;
  placed->declaredLength = static_cast<std::int64_t>(doc.text().size());
  placed->features.reserve(doc.placedFeatures().size());
  for (const records::PlacedFeature& p : doc.placedFeatures()) {
    records::Feature feature = doc.records()[p.record].features[p.feature];
    feature.location = p.location;
    placed->features.push_back(std::move(feature));
  }
  return placed;
}

void PlasmidMapWindow::refresh() {
  widgets::BusyCursor busy;
  m_stale = false;
  ++m_generation;
  const document::SequenceDocument& doc = context().document();
  // Only extracted bases are a sequence: text as typed or opened may hold anything.
  m_text = doc.basesExtracted() ? std::string(doc.text()) : std::string();
  m_shape = doc.topology();
  m_featuresRead = false;
  const auto length = static_cast<std::int64_t>(m_text.size());
  // Lanes follow the text: their cuts are found again; a lane keeps its enzymes while
  // there is no sequence to cut.
  for (int k = 0; k < laneCount(); ++k) {
    Lane& lane = m_lanes[static_cast<std::size_t>(k)];
    lane.Fragments.clear();
    lane.Refused.clear();
    if (!m_text.empty()) {
      const auto cuts =
          CutsOfEnzymes(m_text, m_entries, lane.Enzymes, m_shape, nullptr, &lane.Refused);
      if (lane.Refused.empty())
        lane.Fragments = Digest(length, m_shape, cuts).Fragments;
    }
    m_laneList->item(k)->setText(laneText(lane));
  }
  showLaneFragments(m_laneList->currentRow());
  startMap(true);
  redrawGel();
}

void PlasmidMapWindow::startMap(bool reread) {
  if (m_mapJob->running()) {
    // The map being made no longer fits: this one starts once that one has ended.
    m_mapJob->cancel();
    if (reread || m_pending == Pending::Reread)
      m_pending = Pending::Reread;
    else
      m_pending = Pending::Redraw;
    return;
  }
  reread = reread || !m_featuresRead;
  if (m_text.empty()) {
    m_features = std::make_shared<const std::vector<MapFeature>>();
    m_cutters.clear();
    m_featuresRead = true;
    fillFeatureList();
    fillCutterList({});
    m_map = Drawing{};
    m_mapView->setDrawing(m_map);
    m_mapStatus->setText(
        context().document().text().empty()
            ? QStringLiteral("No sequence: type or open one in the DNA page.")
            : QStringLiteral("No map: the DNA page's bases are not extracted. Press Base "
                             "extraction to map them."));
    return;
  }
  // The job works on copies: the document and the window's options may change meanwhile.
  std::shared_ptr<const records::Record> record;
  std::shared_ptr<const std::string> text;
  std::shared_ptr<const std::vector<EnzymeEntry>> entries;
  std::size_t featureCount = m_features->size();
  if (reread) {
    record = placedFeatures();
    text = std::make_shared<const std::string>(m_text);
    entries = std::make_shared<const std::vector<EnzymeEntry>>(m_entries);
    featureCount = record->features.size();
  }
  const std::shared_ptr<const std::vector<MapFeature>> features = m_features;
  std::vector<MapEnzyme> shown = reread ? std::vector<MapEnzyme>{} : shownEnzymes();
  const int maxCuts = m_doubleCutters->isChecked() ? 2 : 1;
  std::vector<std::string> only = splitNames(m_mapEnzymes->text());
  PlasmidMapOptions options = mapOptions(screenPalette());
  m_mapSize = QSize(static_cast<int>(options.Width), static_cast<int>(options.Height));
  std::string name = mapName();
  if (name.empty())
    name = "sequence";
  const auto length = static_cast<std::int64_t>(m_text.size());
  const Topology shape = m_shape;
  auto made = std::make_shared<MadeMap>();
  auto work = [made, record, text, entries, features, shown = std::move(shown), maxCuts,
               only = std::move(only), options = std::move(options), name = std::move(name), length,
               shape](const ProgressSink& progress, const CancelFlag& cancel) {
    const auto reached = [&](int percent) {
      ThrowIfCancelled(&cancel);
      if (progress)
        progress(percent);
    };
    if (record) {
      made->Features =
          std::make_shared<const std::vector<MapFeature>>(FeaturesInside(*record, length));
      reached(20);
      made->Rows = FeatureRows(*made->Features, length);
      reached(30);
      if (!entries->empty()) {
        // The scan takes the bar from 30 to 70 per cent.
        const ProgressSink scanSink = [&](int value) { reached(30 + value * 2 / 5); };
        const Result<ScanResult> scan = ScanAllShaped(*text, *entries, shape, scanSink);
        if (scan)
          made->Cutters = EnzymesCuttingAtMost(*entries, scan->Positions, 2);
      }
      made->Shown = ShownEnzymes(made->Cutters, maxCuts, only);
      reached(70);
    } else {
      made->Features = features;
      made->Shown = shown;
    }
    made->Map =
        LayoutPlasmidMap(name, length, shape, *made->Features, made->Shown, options).Picture;
    reached(100);
  };
  auto apply = [this, made, reread, generation = m_generation] {
    // A map of the document as it was before a change is not shown (the change cancels
    // such a job too).
    if (generation != m_generation)
      return;
    showMadeMap(*made, reread);
  };
  const bool background = m_mapJob->background(featureCount, kFeaturesInBackground) ||
                          m_mapJob->background(m_text.size(), kBasesInBackground);
  if (background && reread) {
    // Until the new map is shown, nothing of the old one is: it is of another sequence.
    m_features = std::make_shared<const std::vector<MapFeature>>();
    m_cutters.clear();
    fillFeatureList();
    fillCutterList({});
    m_map = Drawing{};
    m_mapView->setDrawing(m_map);
    m_mapStatus->setText(QStringLiteral("Making the map of %L1 bp with %L2 features...")
                             .arg(static_cast<qlonglong>(m_text.size()))
                             .arg(static_cast<qulonglong>(featureCount)));
  }
  m_mapRereads = reread;
  m_mapJob->run(background, std::move(work), std::move(apply));
}

void PlasmidMapWindow::showMadeMap(MadeMap& made, bool reread) {
  if (reread) {
    m_features = std::move(made.Features);
    m_cutters = std::move(made.Cutters);
    m_featuresRead = true;
    m_featureList->clear();
    m_featureList->addTopLevelItems(std::exchange(made.Rows, {}));
  }
  fillCutterList(made.Shown);
  m_map = std::move(made.Map);
  m_mapView->setDrawing(m_map);
  int unique = 0;
  for (const MapEnzyme& e : m_cutters)
    unique += e.Positions.size() == 1 ? 1 : 0;
  QString status = QStringLiteral("%1, %L2 bp, %3 features, %4 enzymes cut once")
                       .arg(m_shape == Topology::Circular ? QStringLiteral("Circular")
                                                          : QStringLiteral("Linear"))
                       .arg(static_cast<qlonglong>(m_text.size()))
                       .arg(m_features->size())
                       .arg(unique);
  if (!m_enzymeError.isEmpty())
    status += QStringLiteral(" (enzyme list unreadable: %1)").arg(m_enzymeError);
  m_mapStatus->setText(status);
}

void PlasmidMapWindow::mapCancelled() {
  // A map replaced by a newer one says nothing.
  if (m_pending != Pending::None)
    return;
  // Showing the window again, a change of the document or of the map's options makes it.
  m_stale = true;
  m_mapStatus->setText(QStringLiteral("The map was cancelled."));
}

void PlasmidMapWindow::fillFeatureList() {
  m_featureList->clear();
  m_featureList->addTopLevelItems(
      FeatureRows(*m_features, static_cast<std::int64_t>(m_text.size())));
}

void PlasmidMapWindow::featureChosen(bool raise) {
  QTreeWidgetItem* item = m_featureList->currentItem();
  if (item == nullptr)
    return;
  const auto k = static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong());
  if (k < m_features->size())
    selectInDna((*m_features)[k].Start, (*m_features)[k].End, raise);
}

void PlasmidMapWindow::cutterChosen(bool raise) {
  if (const QTreeWidgetItem* item = m_cutterList->currentItem()) {
    const auto position = static_cast<std::int64_t>(item->data(1, Qt::UserRole).toLongLong());
    selectInDna(position, position, raise);
  }
}

void PlasmidMapWindow::selectInDna(std::int64_t start, std::int64_t end, bool raise) {
  const auto length = static_cast<std::int64_t>(m_text.size());
  // The page is a line: a range through the origin is shown from its start to the end.
  if (end < start)
    end = length;
  // The map is of the document as it is; positions beyond its text are not selected.
  if (start < 1 || start > length ||
      length != static_cast<std::int64_t>(context().document().text().size()) ||
      !context().requestPage(ToolContext::DNA))
    return;
  widgets::SequenceEdit* box = context().pageBox(ToolContext::DNA);
  box->setSelection(static_cast<qsizetype>(start - 1), static_cast<qsizetype>(end - start + 1));
  if (raise)
    context().raiseDocument();
}

PicturePalette PlasmidMapWindow::screenPalette() const {
  const QPalette& p = palette();
  PicturePalette palette;
  palette.Background = fromQColor(p.color(QPalette::Base));
  palette.Foreground = fromQColor(p.color(QPalette::Text));
  const QColor muted = QColor::fromRgbF(
      (p.color(QPalette::Text).redF() * 3 + p.color(QPalette::Base).redF() * 2) / 5,
      (p.color(QPalette::Text).greenF() * 3 + p.color(QPalette::Base).greenF() * 2) / 5,
      (p.color(QPalette::Text).blueF() * 3 + p.color(QPalette::Base).blueF() * 2) / 5);
  palette.Muted = fromQColor(muted);
  return palette;
}

std::vector<MapEnzyme> PlasmidMapWindow::shownEnzymes() const {
  return ShownEnzymes(m_cutters, m_doubleCutters->isChecked() ? 2 : 1,
                      splitNames(m_mapEnzymes->text()));
}

void PlasmidMapWindow::fillCutterList(const std::vector<MapEnzyme>& enzymes) {
  // Filling the list moves no selection in the DNA page.
  const QSignalBlocker quiet(m_cutterList);
  m_cutterList->clear();
  std::vector<std::pair<std::int64_t, const MapEnzyme*>> cuts;
  for (const MapEnzyme& e : enzymes) {
    for (const std::int64_t p : e.Positions)
      cuts.emplace_back(p, &e);
  }
  std::stable_sort(cuts.begin(), cuts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [position, e] : cuts) {
    auto* item = new QTreeWidgetItem(
        {QString::fromStdString(e->Name), QStringLiteral("%L1").arg(position),
         e->Positions.size() == 1 ? QStringLiteral("once") : QStringLiteral("twice")});
    item->setData(1, Qt::UserRole, static_cast<qlonglong>(position));
    item->setTextAlignment(1, Qt::AlignRight);
    m_cutterList->addTopLevelItem(item);
  }
}

PlasmidMapOptions PlasmidMapWindow::mapOptions(const PicturePalette& palette) const {
  PlasmidMapOptions options;
  options.Palette = palette;
  options.Measure = PictureTextWidth();
  options.FontFamily = "DejaVu Sans Mono, monospace";
  const QSize size = laidOutSize(m_mapView, kMapFallback);
  options.Width = size.width();
  options.Height = size.height();
  return options;
}

Drawing PlasmidMapWindow::drawMap(const PicturePalette& palette) const {
  std::string name = mapName();
  if (name.empty())
    name = "sequence";
  return LayoutPlasmidMap(name, static_cast<std::int64_t>(m_text.size()), m_shape, *m_features,
                          shownEnzymes(), mapOptions(palette))
      .Picture;
}

void PlasmidMapWindow::redrawMap() {
  startMap(false);
}

GelSettings PlasmidMapWindow::gelSettings() const {
  GelSettings settings;
  settings.AgarosePercent = m_agarose->value();
  settings.Fit = m_fit->currentIndex() == 1 ? GelFit::LogLinear : GelFit::Reciprocal;
  return settings;
}

Ladder PlasmidMapWindow::currentLadder() const {
  const int index = m_ladder->currentIndex();
  const auto ladders = StandardLadders();
  if (index >= 0 && index < static_cast<int>(ladders.size()))
    return ladders[static_cast<std::size_t>(index)];
  if (auto custom = ParseLadder(m_customLadder->text().toStdString()))
    return *custom;
  return ladders[0];
}

void PlasmidMapWindow::setLadderIndex(int index) {
  m_ladder->setCurrentIndex(index);
}

QString PlasmidMapWindow::laneText(const Lane& lane) const {
  const std::size_t count = lane.Fragments.size();
  return QStringLiteral("%1  (%2)")
      .arg(QString::fromStdString(lane.Label),
           m_text.empty()          ? QStringLiteral("no sequence")
           : !lane.Refused.empty() ? QStringLiteral("too many cuts")
           : count == 1            ? QStringLiteral("1 fragment")
                                   : QStringLiteral("%1 fragments").arg(count));
}

bool PlasmidMapWindow::addLane(const std::vector<std::string>& names) {
  std::string refused;
  const auto cuts = CutsOfEnzymes(m_text, m_entries, names, m_shape, nullptr, &refused);
  if (cuts.empty())
    return false;
  if (!refused.empty()) {
    // A lane of millions of fragments says nothing on a gel: said, not drawn empty.
    MessageBox::warning(this, QString::fromStdString(refused));
    return false;
  }
  Lane lane;
  for (const EnzymeCuts& c : cuts)
    lane.Enzymes.push_back(c.Name);
  lane.Label = JoinEnzymeNames(lane.Enzymes);
  if (!m_text.empty())
    lane.Fragments = Digest(static_cast<std::int64_t>(m_text.size()), m_shape, cuts).Fragments;
  m_laneList->addItem(laneText(lane));
  m_lanes.push_back(std::move(lane));
  m_laneList->setCurrentRow(laneCount() - 1);
  redrawGel();
  return true;
}

void PlasmidMapWindow::clearLanes() {
  m_lanes.clear();
  m_laneList->clear();
  m_fragmentList->clear();
  redrawGel();
}

void PlasmidMapWindow::showLaneFragments(int lane) {
  m_fragmentList->clear();
  if (lane < 0 || lane >= laneCount())
    return;
  int number = 0;
  for (const Fragment& f : m_lanes[static_cast<std::size_t>(lane)].Fragments) {
    // The ends and the remark in the words of the command line's table.
    auto* item =
        new QTreeWidgetItem({QString::number(++number), QStringLiteral("%L1").arg(f.Start),
                             QStringLiteral("%L1").arg(f.End), QStringLiteral("%L1").arg(f.Length),
                             QString::fromStdString(FragmentEndText(f.LeftEnzymes)),
                             QString::fromStdString(FragmentEndText(f.RightEnzymes)),
                             QString::fromStdString(FragmentRemark(f))});
    for (int c = 1; c <= 3; ++c)
      item->setTextAlignment(c, Qt::AlignRight);
    m_fragmentList->addTopLevelItem(item);
  }
}

Drawing PlasmidMapWindow::drawGel(const PicturePalette& palette) const {
  const GelSettings settings = gelSettings();
  const Ladder ladder = currentLadder();
  std::vector<GelLane> lanes{LadderLane(ladder, settings)};
  for (const Lane& lane : m_lanes) {
    std::vector<std::int64_t> sizes;
    for (const Fragment& f : lane.Fragments)
      sizes.push_back(f.Length);
    lanes.push_back(DigestLane(lane.Label, sizes, ladder, settings));
  }
  const QSize size = laidOutSize(m_gelView, kGelFallback);
  return DrawGel(lanes, size.width(), size.height(), palette, "DejaVu Sans Mono, monospace");
}

void PlasmidMapWindow::redrawGel() {
  m_gelSize = laidOutSize(m_gelView, kGelFallback);
  m_gel = drawGel(screenPalette());
  m_gelView->setDrawing(m_gel);
  QString status = QStringLiteral("%1 beside the ladder; %2% agarose, %3.")
                       .arg(laneCount() == 1 ? QStringLiteral("1 lane")
                                             : QStringLiteral("%1 lanes").arg(laneCount()))
                       .arg(m_agarose->value(), 0, 'f', 1)
                       .arg(m_fit->currentIndex() == 1 ? QStringLiteral("log-linear fit")
                                                       : QStringLiteral("reciprocal fit"));
  if (m_ladder->currentIndex() == m_ladder->count() - 1 &&
      !ParseLadder(m_customLadder->text().toStdString()))
    status +=
        QStringLiteral(" The custom ladder needs two or more sizes; the 1 kb ladder is shown.");
  if (m_text.empty() && laneCount() > 0)
    status += QStringLiteral(" No bands: there are no extracted bases to digest.");
  m_gelStatus->setText(status);
}

QString PlasmidMapWindow::askFileName(const QString& title, const QString& suggested) {
  return widgets::AskSaveFileName(this, title, suggested,
                                  QStringLiteral("SVG pictures (*.svg);;PNG pictures (*.png);;"
                                                 "PDF files (*.pdf)"));
}

bool PlasmidMapWindow::exportPicture(const QString& path, bool gel) {
  // Files go on white paper whatever the screen's theme.
  const Drawing drawing = gel ? drawGel({}) : drawMap({});
  QString error;
  if (!ExportDrawing(drawing, path, &error)) {
    MessageBox::warning(this, QStringLiteral("Cannot write %1: %2").arg(path, error));
    return false;
  }
  return true;
}

void PlasmidMapWindow::copyPicture(bool gel) {
  QApplication::clipboard()->setImage(DrawingImage(gel ? drawGel({}) : drawMap({}), 2.0));
}

void PlasmidMapWindow::print(bool gel) {
  QPrinter printer(QPrinter::HighResolution);
  // The PDF goes in place of the chosen file only once it is whole.
  widgets::ReplacedFile pdf;
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    // No printer installed: a PDF file instead of printing into nowhere.
    const QString path =
        widgets::AskPdfFileName(this, QString::fromStdString(context().document().filePath()),
                                QString::fromStdString(context().settings().initDir),
                                gel ? QStringLiteral("gel.pdf") : QStringLiteral("map.pdf"));
    if (path.isEmpty())
      return;
    const QString name = pdf.start(path);
    if (name.isEmpty()) {
      MessageBox::warning(this, QStringLiteral("Cannot write %1: %2").arg(path, pdf.error()));
      return;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(name);
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
      return;
  }
  const Drawing drawing = gel ? drawGel({}) : drawMap({});
  QPainter painter;
  if (!painter.begin(&printer)) {
    MessageBox::warning(this, QStringLiteral("Printing could not start."));
    return;
  }
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const double scale = std::min(page.width() / drawing.Width, page.height() / drawing.Height);
  painter.scale(scale, scale);
  PaintDrawing(painter, drawing);
  if (!pdf.finish(painter.end()))
    MessageBox::warning(this, QStringLiteral("Cannot write %1: %2").arg(pdf.target(), pdf.error()));
}

void PlasmidMapWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange && !m_text.empty()) {
    redrawMap();
    redrawGel();
  }
  ToolWindow::changeEvent(event);
}

bool PlasmidMapWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && (watched == m_mapView || watched == m_gelView))
    m_relayout->start();
  return ToolWindow::eventFilter(watched, event);
}

}  // namespace strandly::restriction
