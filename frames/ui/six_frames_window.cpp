#include "frames/ui/six_frames_window.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <numeric>

#include "frames/genetic_code.h"
#include "frames/ui/orf_map.h"
#include "frames/ui/six_frame_view.h"
#include "widgets/accessible_names.h"
#include "widgets/busy_cursor.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"
#include "widgets/replaced_file.h"
#include "widgets/sequence_edit.h"
#include "widgets/tool_context.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitFramesResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(frames);
    return true;
  }();
  (void)registered;
}

namespace strandly::frames {

// The ORF list: frame, start, end, length and protein length, 1-based positions. The view
// asks only for the rows it shows, so a genome's thousands of ORFs cost nothing up front.
// A click on a column's header sorts by it, by number (frames +1 +2 +3 -1 -2 -3), ORFs of
// equal value kept in the order they were found. The ORFs stay where the finder put them
// (the map and the export number them so); the rows show them through a permutation.
class OrfListModel : public QAbstractTableModel {
 public:
  void reset(const std::vector<Orf>* orfs, std::int64_t length) {
    beginResetModel();
    m_orfs = orfs;
    m_length = length;
    order();
    endResetModel();
  }
  // The ORF (index into the finder's list) shown in a row, and the row of an ORF.
  int orfOfRow(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
  int rowOfOrf(int orf) const { return m_rowOf[static_cast<std::size_t>(orf)]; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || !m_orfs ? 0 : static_cast<int>(m_orfs->size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 5;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!m_orfs || !index.isValid())
      return {};
    const Orf& o = (*m_orfs)[static_cast<std::size_t>(orfOfRow(index.row()))];
    if (role == Qt::TextAlignmentRole)
      return index.column() == 0 ? QVariant(Qt::AlignCenter)
                                 : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
      return {};
    if (index.column() == 0)
      return QString::fromStdString(FrameName(o.frame));
    return static_cast<qlonglong>(key(o, index.column()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)
      return Qt::AscendingOrder;
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
      return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kNames[] = {"Frame", "Start", "End", "Length", "Protein"};
    return QString(kNames[section]);
  }
  // Column -1: the finder's order. The current row stays on its ORF.
  void sort(int column, Qt::SortOrder order) override {
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    const std::vector<int> before = m_rows;
    m_sortColumn = column;
    m_sortOrder = order;
    this->order();
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& index : from)
      to << this->index(rowOfOrf(before[static_cast<std::size_t>(index.row())]), index.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, VerticalSortHint);
  }

 private:
  std::int64_t key(const Orf& o, int column) const {
    switch (column) {
      case 0:
        return o.frame > 0 ? o.frame : 3 - o.frame;
      case 1:
        return o.first + 1;
      case 2:
        return o.last(m_length) + 1;
      case 3:
        return o.length();
      default:
        return o.proteinLength();
    }
  }
  void order() {
    const std::size_t n = m_orfs ? m_orfs->size() : 0;
    m_rows.resize(n);
    std::iota(m_rows.begin(), m_rows.end(), 0);
    if (m_sortColumn >= 0 && m_sortColumn < 5) {
      std::vector<std::int64_t> keys(n);
      for (std::size_t k = 0; k < n; ++k)
        keys[k] = key((*m_orfs)[k], m_sortColumn);
      const bool up = m_sortOrder == Qt::AscendingOrder;
      std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
        const std::int64_t ka = keys[static_cast<std::size_t>(a)];
        const std::int64_t kb = keys[static_cast<std::size_t>(b)];
        return up ? ka < kb : kb < ka;
      });
    }
    m_rowOf.resize(n);
    for (std::size_t row = 0; row < n; ++row)
      m_rowOf[static_cast<std::size_t>(m_rows[row])] = static_cast<int>(row);
  }

  const std::vector<Orf>* m_orfs = nullptr;
  std::int64_t m_length = 0;
  int m_sortColumn = -1;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  std::vector<int> m_rows;   // row -> ORF
  std::vector<int> m_rowOf;  // ORF -> row
};

using Document = document::SequenceDocument;

TFmSixFrames::TFmSixFrames(widgets::ToolContext& context, QWidget* parent)
    : ToolWindow(context, parent), m_model(std::make_unique<OrfListModel>()) {
  InitFramesResources();
  setObjectName("FmSixFrames");
  setWindowTitle("Six frames");
  resize(860, 600);

  CBCode = new QComboBox;
  CBCode->setObjectName("CBCode");
  for (int i = 0; i < GeneticCodeCount(); ++i) {
    const GeneticCode& code = GeneticCodeAt(i);
    CBCode->addItem(QStringLiteral("%1. %2").arg(code.id()).arg(QString::fromUtf8(
                        code.name().data(), static_cast<qsizetype>(code.name().size()))),
                    code.id());
  }
  LblNote = new QLabel;
  LblNote->setObjectName("LblNote");

  m_view = new SixFrameView;
  SEMinLength = new QSpinBox;
  SEMinLength->setObjectName("SEMinLength");
  SEMinLength->setRange(1, 100000);
  SEMinLength->setValue(OrfOptions{}.minCodons);
  SEMinLength->setSuffix(" codons");
  CBStart = new QComboBox;
  CBStart->setObjectName("CBStart");
  CBStart->addItems({"ATG only", "Start codons of the code", "None (stop to stop)"});
  CBNested = new QCheckBox("Nested ORFs");
  CBNested->setObjectName("CBNested");
  CBCircular = new QCheckBox("Circular");
  CBCircular->setObjectName("CBCircular");
  CBCircular->setToolTip("The sequence is circular (for every window)");
  BtnExport = new QPushButton("Export proteins...");
  BtnExport->setObjectName("BtnExport");
  LblOrfCount = new QLabel;
  LblOrfCount->setObjectName("LblOrfCount");
  m_list = new QTableView;
  m_list->setObjectName("ORFList");
  m_list->setAccessibleName("Open reading frames");
  m_list->setModel(m_model.get());
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->verticalHeader()->setVisible(false);
  m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
  m_list->horizontalHeader()->setStretchLastSection(true);
  // One tab stop: the arrow keys walk the rows, Tab leaves the list.
  m_list->setTabKeyNavigation(false);
  // Unsorted (the finder's order) until a header is clicked.
  m_list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  m_list->setSortingEnabled(true);
  m_map = new OrfMap;
  // A genome's thousands of ORFs need a closer look: the map zooms and scrolls sideways.
  m_mapScroll = new QScrollArea;
  m_mapScroll->setObjectName("OrfMapScroll");
  m_mapScroll->setAccessibleName("Map of the open reading frames");
  m_mapScroll->setWidget(m_map);
  m_mapScroll->setWidgetResizable(true);
  m_mapScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_mapScroll->setFixedHeight(m_map->sizeHint().height() +
                              m_mapScroll->horizontalScrollBar()->sizeHint().height() + 4);
  SEZoom = new QSpinBox;
  SEZoom->setObjectName("SEZoom");
  SEZoom->setRange(1, 1000);
  SEZoom->setSuffix(" x");
  SEZoom->setToolTip("Zoom of the map");

  auto* top = new QHBoxLayout;
  auto* codeLabel = new QLabel("Genetic code:");
  codeLabel->setBuddy(CBCode);
  top->addWidget(codeLabel);
  top->addWidget(CBCode, 1);

  auto* orfOptions = new QHBoxLayout;
  auto* lengthLabel = new QLabel("Minimum length:");
  lengthLabel->setBuddy(SEMinLength);
  orfOptions->addWidget(lengthLabel);
  orfOptions->addWidget(SEMinLength);
  auto* startLabel = new QLabel("Start:");
  startLabel->setBuddy(CBStart);
  orfOptions->addWidget(startLabel);
  orfOptions->addWidget(CBStart);
  orfOptions->addWidget(CBNested);
  orfOptions->addWidget(CBCircular);
  orfOptions->addWidget(new QLabel("Zoom:"));
  orfOptions->addWidget(SEZoom);
  orfOptions->addStretch(1);
  orfOptions->addWidget(BtnExport);
  auto* orfPage = new QWidget;
  orfPage->setObjectName("TSOrfs");
  auto* orfLayout = new QVBoxLayout(orfPage);
  orfLayout->addLayout(orfOptions);
  orfLayout->addWidget(m_mapScroll);
  orfLayout->addWidget(LblOrfCount);
  orfLayout->addWidget(m_list, 1);

  PCFrames = new QTabWidget;
  PCFrames->setAccessibleName("Frames and open reading frames");
  PCFrames->setObjectName("PCFrames");
  PCFrames->addTab(m_view, "Frames");
  PCFrames->addTab(orfPage, "ORFs");

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(LblNote);
  layout->addWidget(PCFrames, 1);
  LblNote->hide();

  connect(CBCode, &QComboBox::currentIndexChanged, this, [this] { codeChanged(); });
  connect(PCFrames, &QTabWidget::currentChanged, this, [this] {
    if (PCFrames->currentIndex() == 1 && m_orfsStale)
      findOrfs();
  });
  const auto optionsChanged = [this] {
    m_orfsStale = true;
    if (isVisible() && PCFrames->currentIndex() == 1)
      findOrfs();
  };
  connect(SEMinLength, &QSpinBox::valueChanged, this, optionsChanged);
  connect(CBStart, &QComboBox::currentIndexChanged, this, optionsChanged);
  connect(CBNested, &QCheckBox::toggled, this, optionsChanged);
  // The box is the document's topology: a toggle sets it, and the change comes back
  // through documentChanged like one made anywhere else.
  connect(CBCircular, &QCheckBox::toggled, this, [this](bool circular) {
    this->context().setTopology(circular ? Topology::Circular : Topology::Linear);
  });
  connect(BtnExport, &QPushButton::clicked, this, [this] { BtnExportClick(); });
  connect(SEZoom, &QSpinBox::valueChanged, this, [this] { applyZoom(); });
  connect(m_view, &SixFrameView::codonChosen, this,
          [this](std::int64_t first, int) { selectInDna(first, 3); });
  connect(m_map, &OrfMap::orfClicked, this, [this](int index) { selectOrf(index); });
  connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && m_model->orfOfRow(current.row()) != m_map->selected())
              selectOrf(m_model->orfOfRow(current.row()));
          });
  // After a sort the selected ORF stays in sight.
  connect(m_list->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this] { m_list->scrollTo(m_list->currentIndex()); });
  connect(&context, &widgets::ToolContext::documentChanged, this,
          [this](unsigned changes) { documentChanged(changes); });
  showTopology();
  applyDisplayFont();
  widgets::NameControls(*this);
}

TFmSixFrames::~TFmSixFrames() = default;

void TFmSixFrames::showOrfTab() {
  PCFrames->setCurrentIndex(1);
}

void TFmSixFrames::applyDisplayFont() {
  ToolWindow::applyDisplayFont();
  QFont font = context().displayFont();
  // The columns must line up: a proportional display font gives way to the fixed one.
  if (!QFontInfo(font).fixedPitch() &&
      QFontMetrics(font).horizontalAdvance('i') != QFontMetrics(font).horizontalAdvance('W')) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  }
  m_view->setFont(font);
}

void TFmSixFrames::documentChanged(unsigned changes) {
  if ((changes & Document::TopologyChanged) != 0) {
    showTopology();
    m_orfsStale = true;
  }
  // The frames show the extracted text: a new text, or extraction done or undone (the
  // other pages coming and going leave them as they are).
  const bool shownExtracted = !m_dna.empty();
  if ((changes & Document::TextChanged) != 0 ||
      ((changes & Document::PagesChanged) != 0 && context().basesExtracted() != shownExtracted)) {
    if (!m_stale && isVisible()) {
      // Base extraction sets its flag after the text: look once the main window has
      // finished with the change.
      QTimer::singleShot(0, this, [this] {
        if (m_stale && isVisible())
          refresh();
      });
    }
    m_stale = true;
  }
  // Only the topology changed: the frames stay, the ORFs are found anew.
  if (!m_stale && m_orfsStale && isVisible() && PCFrames->currentIndex() == 1)
    findOrfs();
}

void TFmSixFrames::showTopology() {
  const QSignalBlocker quiet(CBCircular);
  CBCircular->setChecked(context().document().topology() == Topology::Circular);
}

void TFmSixFrames::showEvent(QShowEvent* event) {
  ToolWindow::showEvent(event);
  // What changed while the window was hidden.
  if (m_stale)
    refresh();
  else if (m_orfsStale && PCFrames->currentIndex() == 1)
    findOrfs();
}

void TFmSixFrames::refresh() {
  m_stale = false;
  m_orfsStale = true;
  const bool ready = context().basesExtracted() && !context().dnaText().empty();
  m_dna = ready ? context().dnaText() : std::string();
  LblNote->setVisible(!ready);
  LblNote->setText(context().dnaText().empty() ? "There is no sequence in the DNA page."
                                               : "Extract the bases first (Base extraction).");
  const GeneticCode& code = *FindGeneticCode(CBCode->currentData().toInt());
  m_view->setSequence(ready ? &m_dna : nullptr, code);
  m_orfs.clear();
  m_model->reset(&m_orfs, static_cast<std::int64_t>(m_dna.size()));
  m_map->setOrfs(&m_orfs, static_cast<std::int64_t>(m_dna.size()));
  BtnExport->setEnabled(false);
  LblOrfCount->clear();
  if (PCFrames->currentIndex() == 1)
    findOrfs();
}

OrfOptions TFmSixFrames::orfOptions() const {
  OrfOptions o;
  o.minCodons = SEMinLength->value();
  o.code = CBCode->currentData().toInt();
  o.start = CBStart->currentIndex() == 1   ? StartMode::AnyStart
            : CBStart->currentIndex() == 2 ? StartMode::None
                                           : StartMode::Atg;
  o.nested = CBNested->isChecked();
  o.circular = context().document().topology() == Topology::Circular;
  return o;
}

void TFmSixFrames::findOrfs() {
  m_orfsStale = false;
  widgets::BusyCursor busy;
  m_orfs = m_dna.empty() ? std::vector<Orf>() : FindOrfs(m_dna, orfOptions());
  m_model->reset(&m_orfs, static_cast<std::int64_t>(m_dna.size()));
  m_map->setOrfs(&m_orfs, static_cast<std::int64_t>(m_dna.size()));
  BtnExport->setEnabled(!m_orfs.empty());
  LblOrfCount->setText(m_dna.empty() ? QString() : QStringLiteral("%1 ORFs").arg(m_orfs.size()));
}

void TFmSixFrames::codeChanged() {
  if (const GeneticCode* code = FindGeneticCode(CBCode->currentData().toInt()))
    m_view->setCode(*code);
  m_orfsStale = true;
  if (isVisible() && PCFrames->currentIndex() == 1)
    findOrfs();
}

void TFmSixFrames::selectInDna(std::int64_t from, std::int64_t length) {
  // Only while the DNA page still holds the text the views were built from.
  if (m_dna.empty() || context().dnaText() != m_dna)
    return;
  if (!context().requestPage(widgets::ToolContext::DNA))
    return;
  context().pageBox(widgets::ToolContext::DNA)->setSelection(from, length);
}

void TFmSixFrames::selectOrf(int index) {
  if (index < 0 || index >= static_cast<int>(m_orfs.size()))
    return;
  m_map->setSelected(index);
  const QPoint box = m_map->pointOfOrf(index);
  m_mapScroll->ensureVisible(box.x(), box.y(), m_mapScroll->viewport()->width() / 3, 0);
  const QModelIndex row = m_model->index(m_model->rowOfOrf(index), 0);
  if (m_list->currentIndex().row() != row.row()) {
    m_list->selectionModel()->setCurrentIndex(
        row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  m_list->scrollTo(row);
  const Orf& o = m_orfs[static_cast<std::size_t>(index)];
  const auto L = static_cast<std::int64_t>(m_dna.size());
  const std::int64_t left = o.frame > 0 ? o.first : o.last(L);
  // A selection cannot run through the origin: an ORF that does is selected up to the end.
  selectInDna(left, std::min(o.length(), L - left));
}

void TFmSixFrames::applyZoom() {
  // Keep the middle of the view in the middle while zooming.
  QScrollBar* bar = m_mapScroll->horizontalScrollBar();
  const int viewWidth = m_mapScroll->viewport()->width();
  const double centre =
      m_map->width() > 0 ? (bar->value() + viewWidth / 2.0) / m_map->width() : 0.5;
  m_map->setMinimumWidth(SEZoom->value() == 1 ? 0 : viewWidth * SEZoom->value());
  // The scroll area lays the map out anew once the event loop runs.
  QTimer::singleShot(0, this, [this, centre, viewWidth] {
    m_mapScroll->horizontalScrollBar()->setValue(
        static_cast<int>(centre * m_map->width() - viewWidth / 2.0));
  });
}

bool TFmSixFrames::exportProteins(const QString& path) {
  std::string text;
  WriteOrfProteins(m_dna, m_orfs, *FindGeneticCode(orfOptions().code),
                   [&text](std::string_view piece) { text += piece; });
  const QString reason = widgets::writeWhole(path, text);
  if (!reason.isEmpty()) {
    widgets::MessageBox::warning(this, QStringLiteral("Could not write %1: %2").arg(path, reason));
    return false;
  }
  return true;
}

void TFmSixFrames::BtnExportClick() {
  if (m_orfs.empty())
    return;
  const QString path = widgets::AskSaveFileName(this, "Export proteins", "orfs.fasta",
                                                "FASTA files (*.fasta *.fa);;all files (*.*)");
  if (!path.isEmpty())
    exportProteins(path);
}

}  // namespace strandly::frames
