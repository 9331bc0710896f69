#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "core/alphabet.h"
#include "document/save_policy.h"
#include "core/layouts.h"
#include "core/translation.h"
#include "core/atomic_file.h"
#include "mainwindow/ui/about_box.h"
#include "widgets/data_folder.h"
#include "mainwindow/ui/document_signals.h"
#include "mainwindow/ui/option_dialog.h"
#include "mainwindow/ui/reference_window.h"
#include "settings/ui/settings_store.h"
#include "mainwindow/window_place.h"
#include "records/record.h"
#include "widgets/busy_cursor.h"
#include "widgets/elided_label.h"
#include "widgets/job_bar.h"
#include "widgets/message_box.h"
#include "widgets/print_job.h"
#include "widgets/progress_sink.h"
#include "widgets/sequence_edit.h"
#include "widgets/text_limits.h"

namespace strandly::mainwindow {

using widgets::BusyCursor;
using widgets::MessageBox;
using widgets::SequenceEdit;

namespace {

// The boxes hold at most this many characters, as the program has always allowed.
constexpr auto kMaxBoxText = static_cast<qint64>(widgets::kMaxBoxText);

struct PageInfo {
  const char* tabName;
  const char* caption;
  const char* boxName;
};

constexpr PageInfo kPages[TFmStrandly::PageCount] = {
    {"DNA", "DNA", "REDNA"},
    {"AminoAcid", "AminoAcid", "REAA"},
    {"RestrictionMap", "RestrictionMap", "RERESMAP"},
    {"Complement", "Complement", "RECOMP"},
    {"Reverse", "Reverse", "REReverse"},
    {"DNAA", "DNA/AminoAcid", "REDNAA"},
    {"DNAN", "DNA/Number", "REDNAN"},
    {"AAN", "AA/Number", "REAAN"},
};

QString folderOf(const QString& path) {
  QString dir = QFileInfo(path).absolutePath();
  if (!dir.endsWith(QLatin1Char('/')))
    dir += QLatin1Char('/');
  return dir;
}

// Blanks and line breaks around pasted text are not part of the sequence.
std::string trimmedForPaste(const QString& clip) {
  QByteArray bytes = clip.toLatin1();
  qsizetype b = 0;
  qsizetype e = bytes.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && blank(bytes[b]))
    ++b;
  while (e > b && blank(bytes[e - 1]))
    --e;
  return std::string(bytes.constData() + b, static_cast<std::size_t>(e - b));
}

QIcon toolIcon(const char* name) {
  return QIcon(QStringLiteral(":/icons/%1").arg(name));
}

}  // namespace

TFmStrandly::TFmStrandly(settings::AppSettings& settings, settings::SettingsStore* store,
                         QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_store(store) {
  setObjectName("FmStrandly");
  setWindowTitle(settings::kAppTitle);
  setWindowIcon(toolIcon("strandly"));
  m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  m_documentSignals = new DocumentSignals(m_document, this);
  m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);

  createPages();
  createActions();
  createMenus();
  createToolBar();
  createStatusBar();
  m_document.setTextSource([this] { return std::string_view(m_boxes[DNA]->text()); });
  connect(m_documentSignals, &DocumentSignals::changed, this, [this](unsigned changes) {
    if (changes & document::SequenceDocument::PathChanged)
      updateCaption();
  });

  m_displayFont =
      m_settings.font ? settings::ToQFont(*m_settings.font) : settings::DefaultDisplayFont();

  m_optionDlg = new TOptionDlg(m_settings, this);
  m_ambi = new TFmAmbi(this);
  m_codon = new TFmCodon(this);
  m_about = new TAboutBox(this);

  applyInitialBounds();
  emptyDocumentState();
}

TFmStrandly::~TFmStrandly() {
  // A running job is stopped and its thread joined before the print job it may be using and
  // the boxes it would fill go.
  delete m_jobs;
  m_jobs = nullptr;
}

void TFmStrandly::setToolHooks(ToolWindowHooks* hooks) {
  m_hooks = hooks ? hooks : &m_noHooks;
}

// ---------------------------------------------------------------- construction

void TFmStrandly::createPages() {
  m_pages = new QTabWidget(this);
  m_pages->setObjectName("PCStrandly");
  QFont tabFont(QStringLiteral("Arial"));
  m_pages->tabBar()->setFont(tabFont);
  // All eight tabs stay in view at the designed width: no scroll arrows, tight tabs.
  m_pages->setUsesScrollButtons(false);
  m_pages->tabBar()->setExpanding(false);
  m_pages->setStyleSheet(QStringLiteral(
      "QTabBar::tab { padding: 3px 6px; margin-right: 1px; border: 1px solid #a8a8a8;"
      " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px;"
      " background: #e4e4e4; }"
      "QTabBar::tab:selected { background: palette(base); }"
      "QTabBar::tab:hover:!selected { background: #f0f0f0; }"));
  m_pages->tabBar()->installEventFilter(this);
  m_pages->installEventFilter(this);

  for (int i = 0; i < PageCount; ++i) {
    auto* page = new QWidget;
    page->setObjectName(kPages[i].tabName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new SequenceEdit;
    box->setObjectName(kPages[i].boxName);
    box->setReadOnly(i != DNA);
    box->setFont(QFont(i == DNA ? QStringLiteral("Courier New") : QStringLiteral("Monospace")));
    box->setContextMenuProvider([this] { return makePopupMenu(); });
    m_boxes[static_cast<std::size_t>(i)] = box;
    layout->addWidget(box);
    m_pages->addTab(page, QString::fromLatin1(kPages[i].caption));
    const Page p = static_cast<Page>(i);
    connect(box, &SequenceEdit::selectionChanged, this, [this, p] { boxSelectionChanged(p); });
  }
  // Complement and Reverse do not take the Enter key; the other derived boxes are read-only
  // anyway, and Enter in the DNA box is an ordinary line break.
  m_boxes[DNA]->setKeyPressHook([this](QKeyEvent* event) {
    m_hooks->echoKey(event);
    return false;
  });
  connect(m_boxes[DNA], &SequenceEdit::textChanged, this, [this] { REDNAChange(); });
  connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { pageArrived(index); });
  setCentralWidget(m_pages);
}

void TFmStrandly::createActions() {
  auto make = [this](const char* name, const QString& text, const QKeySequence& key = {}) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty())
      a->setShortcut(key);
    return a;
  };
  MnuOpen = make("MnuOpen", "Open", QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuSave = make("mnuSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuSaveAs = make("mnuSaveAs", "Save As");
  PrintSetup1 = make("PrintSetup1", "Print Setup");
  Print1 = make("Print1", "Print", QKeySequence(Qt::CTRL | Qt::Key_P));
  mnuExit = make("mnuExit", "Exit(&X)");
  Font1 = make("Font1", "Font(&F)");
  Copy1 = make("Copy1", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
  Cut1 = make("Cut1", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X));
  Paste1 = make("Paste1", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
  SelectAll1 = make("SelectAll1", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A));
  Selecter1 = make("Selecter1", "Selector", QKeySequence(Qt::Key_F2));
  MnuWordWrap = make("MnuWordWrap", "Word Wrap");
  MnuWordWrap->setCheckable(true);
  MnuWordWrap->setChecked(true);
  MnuWordWrap->setVisible(false);
  Find1 = make("Find1", "Search", QKeySequence(Qt::CTRL | Qt::Key_F));
  FindNext1 = make("FindNext1", "Search Next", QKeySequence(Qt::Key_F3));
  PrimerSearch1 = make("PrimerSearch1", "Primer Search", QKeySequence(Qt::Key_F4));
  PrimerEvaluation1 = make("PrimerEvaluation1", "Primer Check", QKeySequence(Qt::Key_F5));
  LocalBlast1 = make("LocalBlast1", "Similarity Search with Gap", QKeySequence(Qt::Key_F6));
  MnuFormat = make("MnuFormat", "View(&V)");
  Tm1 = make("Tm1", "Tm(&T)");
  Help1 = make("Help1", "Help", QKeySequence(QKeySequence::HelpContents));
  MnuAmbi = make("MnuAmbi", "Ambiguous Code");
  MnuCodon = make("MnuCodon", "Codon Table");
  AboutA1 = make("AboutA1", "About(&A)");
  // The context menu's twins show the same keys; the main menu's actions carry them.
  Copy2 = make("Copy2", "Copy");
  Cut2 = make("Cut2", "Cut");
  Paste2 = make("Paste2", "Paste");
  SelectAll2 = make("SelectAll2", "Select All");
  Selector1 = make("Selector1", "Selector");
  const std::pair<QAction*, QAction*> twins[] = {{Copy2, Copy1},
                                                 {Cut2, Cut1},
                                                 {Paste2, Paste1},
                                                 {SelectAll2, SelectAll1},
                                                 {Selector1, Selecter1}};
  for (const auto& [twin, main] : twins) {
    twin->setShortcut(main->shortcut());
    twin->setShortcutVisibleInContextMenu(true);
    twin->setShortcutContext(Qt::WidgetShortcut);  // shown only; the main menu's key acts
  }

  SBReset = make("SBReset", "Reset");
  SBBASE = make("SBBASE", "Base extraction (upper case)");
  SBbaseL = make("SBbaseL", "Base extraction (lower case)");
  SBComp = make("SBComp", "Complement");
  SBReverse = make("SBReverse", "Reverse");
  SBTranslation = make("SBTranslation", "Translation");
  SBReMap = make("SBReMap", "Restriction map");
  SBRead = make("SBRead", "Read Out");
  const std::pair<QAction*, const char*> icons[] = {
      {SBReset, "reset"},           {SBBASE, "base_upper"}, {SBbaseL, "base_lower"},
      {SBComp, "complement"},       {SBReverse, "reverse"}, {SBTranslation, "translation"},
      {SBReMap, "restriction_map"}, {SBRead, "read_out"},
  };
  for (const auto& [action, icon] : icons) {
    action->setIcon(toolIcon(icon));
    action->setToolTip(action->text());
  }

  connect(MnuOpen, &QAction::triggered, this, [this] { MnuOpenClick(); });
  connect(mnuSave, &QAction::triggered, this, [this] { mnuSaveClick(); });
  connect(mnuSaveAs, &QAction::triggered, this, [this] { mnuSaveAsClick(); });
  connect(PrintSetup1, &QAction::triggered, this, [this] { PrintSetup1Click(); });
  connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
  connect(mnuExit, &QAction::triggered, this, [this] { close(); });
  connect(Font1, &QAction::triggered, this, [this] { Font1Click(); });
  for (QAction* a : {Copy1, Copy2}) {
    connect(a, &QAction::triggered, this, [this] { Copy1Click(); });
  }
  for (QAction* a : {Cut1, Cut2})
    connect(a, &QAction::triggered, this, [this] { Cut1Click(); });
  for (QAction* a : {Paste1, Paste2}) {
    connect(a, &QAction::triggered, this, [this] { Paste1Click(); });
  }
  for (QAction* a : {SelectAll1, SelectAll2}) {
    connect(a, &QAction::triggered, this, [this] { SelectAll1Click(); });
  }
  connect(MnuFormat, &QAction::triggered, this, [this] { MnuFormatClick(); });
  connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });
  connect(MnuAmbi, &QAction::triggered, this, [this] { MnuAmbiClick(); });
  connect(MnuCodon, &QAction::triggered, this, [this] { MnuCodonClick(); });
  connect(AboutA1, &QAction::triggered, this, [this] { AboutA1Click(); });
  connect(SBReset, &QAction::triggered, this, [this] { SBResetClick(); });
  connect(SBBASE, &QAction::triggered, this, [this] { SBBASEClick(); });
  connect(SBbaseL, &QAction::triggered, this, [this] { SBbaseLClick(); });
  connect(SBComp, &QAction::triggered, this, [this] { SBCompClick(); });
  connect(SBReverse, &QAction::triggered, this, [this] { SBReverseClick(); });
  connect(SBTranslation, &QAction::triggered, this, [this] { SBTranslationClick(); });
  // Selector, search, primer, similarity, Tm, restriction map and read-out commands are
  // connected by their windows (setToolHooks and the tool windows' own wiring).
}

void TFmStrandly::createMenus() {
  QMenu* file = menuBar()->addMenu("File(&F)");
  file->addActions({MnuOpen, mnuSave, mnuSaveAs});
  file->addSeparator();
  file->addActions({PrintSetup1, Print1});
  file->addSeparator();
  file->addAction(mnuExit);

  QMenu* edit = menuBar()->addMenu("Edit(&E)");
  edit->addAction(Font1);
  edit->addSeparator();
  edit->addActions({Copy1, Cut1, Paste1, SelectAll1});
  edit->addSeparator();
  edit->addAction(Selecter1);
  QAction* hiddenSeparator = edit->addSeparator();
  hiddenSeparator->setVisible(false);
  edit->addAction(MnuWordWrap);

  QMenu* search = menuBar()->addMenu("Search(&S)");
  search->addActions({Find1, FindNext1});
  search->addSeparator();
  search->addActions({PrimerSearch1, PrimerEvaluation1});
  search->addSeparator();
  search->addAction(LocalBlast1);

  QMenu* option = menuBar()->addMenu("Option(&O)");
  option->addActions({MnuFormat, Tm1});

  QMenu* help = menuBar()->addMenu("Help(&H)");
  help->addAction(Help1);
  help->addSeparator();
  help->addActions({MnuAmbi, MnuCodon});
  help->addSeparator();
  help->addAction(AboutA1);
}

void TFmStrandly::createToolBar() {
  m_toolBar = addToolBar("Tools");
  m_toolBar->setObjectName("ToolBar");
  m_toolBar->setMovable(false);
  m_toolBar->setIconSize(QSize(24, 24));
  m_toolBar->addActions({SBReset, SBBASE, SBbaseL, SBComp, SBReverse, SBTranslation, SBReMap});
  m_toolBar->addSeparator();
  m_toolBar->addAction(SBRead);
  // The buttons carry the commands' names too, for tests and accessibility.
  for (QAction* a : m_toolBar->actions()) {
    if (QWidget* w = m_toolBar->widgetForAction(a); w && !a->isSeparator()) {
      w->setObjectName(a->objectName() + "Button");
    }
  }
}

void TFmStrandly::createStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName("SBStrandly");
  bar->setSizeGripEnabled(false);
  auto* area = new QWidget(bar);
  area->setObjectName("SBStrandlyPanels");
  area->setMinimumHeight(QFontMetrics(area->font()).height() + 8);
  for (std::size_t i = 0; i < m_panels.size(); ++i) {
    auto* label = new widgets::ElidedLabel(area);
    label->setObjectName(QStringLiteral("Panel%1").arg(i));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    m_panels[i] = label;
  }
  m_progress = new QProgressBar(area);
  m_progress->setObjectName("PBmain");
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);
  auto* cancel = new QToolButton(area);
  cancel->setObjectName("JobCancel");
  cancel->setText("Cancel");
  cancel->setToolTip("Stop the running command (Esc); nothing it made is kept");
  cancel->setAccessibleName("Cancel");
  m_cancelJob = cancel;
  m_jobs = new widgets::JobBar(m_progress, cancel, this);
  // Esc ends a running command from anywhere in the window.
  m_cancelJobAction = new QAction("Cancel the running command", this);
  m_cancelJobAction->setObjectName("CancelJob");
  m_cancelJobAction->setShortcut(QKeySequence(Qt::Key_Escape));
  m_cancelJobAction->setEnabled(false);
  addAction(m_cancelJobAction);
  connect(m_cancelJobAction, &QAction::triggered, m_jobs, &widgets::JobBar::cancel);
  connect(m_jobs, &widgets::JobBar::started, this, [this] {
    m_cancelJobAction->setEnabled(true);
    updateCommandStates();
  });
  connect(m_jobs, &widgets::JobBar::ended, this, [this] {
    m_jobLayouts = 0;
    m_cancelJobAction->setEnabled(false);
    updateCommandStates();
  });
  connect(m_jobs, &widgets::JobBar::cancelled, this,
          [this] { statusBar()->showMessage("Cancelled: nothing was changed.", 4000); });
  bar->addWidget(area, 1);
  setStatusBar(bar);
  area->installEventFilter(this);
}

void TFmStrandly::placeStatusPanels() {
  QWidget* area = m_panels[0]->parentWidget();
  std::array<int, 4> w = settings::StatusPanelWidths(width());
  const int h = area->height();
  // Panels 0 and 1 grow into the free room on the right to show a long composition or
  // range whole; only what still does not fit is elided in the middle.
  int spare = area->width() - (w[0] + w[1] + w[2] + w[3]);
  for (std::size_t i = 0; i < 2 && spare > 0; ++i) {
    const QLabel* label = m_panels[i];
    const int need =
        label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth() + 6;
    const int grow = std::clamp(need - w[i], 0, spare);
    w[i] += grow;
    spare -= grow;
  }
  int x = 0;
  for (std::size_t i = 0; i < m_panels.size(); ++i) {
    m_panels[i]->setGeometry(x, 0, w[i], h);
    x += w[i];
  }
  // The progress bar lies over panel 2, its Cancel button at its right end while a job runs.
  const int cancelWidth = std::min(m_cancelJob->sizeHint().width(), std::max(0, w[2] / 2));
  m_progress->setGeometry(w[0] + w[1] + 2, 2, std::max(0, w[2] - 2 - cancelWidth),
                          std::max(0, h - 2));
  m_cancelJob->setGeometry(w[0] + w[1] + w[2] - cancelWidth, 1, cancelWidth, std::max(0, h - 1));
}

void TFmStrandly::applyInitialBounds() {
  if (m_settings.mainBounds) {
    // A place stored on another screen set-up is brought into the screen area it is
    // nearest to, and a size larger than that screen is cut to it.
    const settings::Rect& r = *m_settings.mainBounds;
    const QPoint centre(r.left + r.width / 2, r.top + r.height / 2);
    const QScreen* screen = QGuiApplication::screenAt(centre);
    if (screen == nullptr)
      screen = QGuiApplication::primaryScreen();
    settings::Rect place = r;
    if (screen != nullptr) {
      const QRect avail = screen->availableGeometry();
      place =
          ClampPlace(r, settings::Rect{avail.left(), avail.top(), avail.width(), avail.height()});
    }
    move(place.left, place.top);
    resize(place.width, place.height);
    return;
  }
  resize(settings::kMainWidth, settings::kMainHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    move(avail.center() - QPoint(settings::kMainWidth / 2, settings::kMainHeight / 2));
  }
}

// ---------------------------------------------------------------- access

const std::string& TFmStrandly::dnaText() const {
  return m_boxes[DNA]->text();
}

void TFmStrandly::hostPage(Page page, QWidget* content) {
  QWidget* tab = m_pages->widget(page);
  content->setParent(tab);
  tab->layout()->addWidget(content);
}

QAction* TFmStrandly::command(const char* objectName) const {
  return findChild<QAction*>(QString::fromLatin1(objectName));
}

TFmStrandly::Page TFmStrandly::activePage() const {
  return static_cast<Page>(std::max(0, m_pages->currentIndex()));
}

SequenceEdit* TFmStrandly::activeBox() const {
  return m_boxes[activePage()];
}

ProgressSink TFmStrandly::progressSink() const {
  return widgets::BarSink(m_progress);
}

int TFmStrandly::progressValue() const {
  return m_progress->value();
}

void TFmStrandly::setStatus(int panel, const QString& text) {
  QLabel* label = m_panels[static_cast<std::size_t>(panel)];
  label->setText(text);
  // A text too long for its panel can still be read in the tooltip.
  label->setToolTip(panel <= 1 ? text : QString());
  if (panel <= 1)
    placeStatusPanels();
}

// ---------------------------------------------------------------- document state

void TFmStrandly::updateCommandStates() {
  const document::CommandStates s = document::DeriveCommandStates(m_document, activePage());
  const std::pair<QAction*, bool> states[] = {
      {mnuSave, s.save},
      {mnuSaveAs, s.saveAs},
      {Paste1, s.paste},
      {Paste2, s.pastePopup},
      {SBBASE, s.extract},
      {SBbaseL, s.extract},
      {SBComp, s.complement},
      {SBReverse, s.reverse},
      {SBTranslation, s.translation},
      {SBReMap, s.restrictionMap},
      {PrimerSearch1, s.primerSearch},
      {LocalBlast1, s.similarity},
      {Find1, s.find},
      {FindNext1, s.findNext},
      {SelectAll1, s.selectAll},
      {Selecter1, s.selector},
  };
  // One long command at a time: the others wait until it ends or is cancelled.
  const bool busy = m_jobs != nullptr && m_jobs->running();
  for (const auto& [action, enabled] : states)
    action->setEnabled(enabled && !(busy && isJobCommand(action)));
  Print1->setEnabled(!busy);
}

bool TFmStrandly::isJobCommand(const QAction* action) const {
  return action == SBBASE || action == SBbaseL || action == SBComp || action == SBReverse ||
         action == SBTranslation || action == SBReMap;
}

void TFmStrandly::updateCaption() {
  const QString path = QString::fromStdString(m_document.filePath());
  setWindowFilePath(path);
  // The caption is the file's full path, or the program's title before the first save.
  setWindowTitle(path.isEmpty() ? QString::fromLatin1(settings::kAppTitle) : path);
}

void TFmStrandly::setTopology(Topology topology) {
  m_document.setTopology(topology);
}

void TFmStrandly::setRestrictionMapped(bool mapped) {
  m_document.setPageFilled(RestrictionMap, mapped);
  updateCommandStates();
}

void TFmStrandly::closeToolWindowsOnChange() {
  m_hooks->closePrimerSearch();
  m_hooks->closeSimilarity();
}

void TFmStrandly::resetDerivedState() {
  setStatus(0, {});
  setStatus(1, {});
  for (int i = AminoAcid; i < PageCount; ++i) {
    if (m_boxes[static_cast<std::size_t>(i)]->length() != 0) {
      m_boxes[static_cast<std::size_t>(i)]->clear();
    }
  }
  m_hooks->clearRestrictionMap();
  SequenceEdit* dna = m_boxes[DNA];
  if (dna->selectionLength() != 0)
    dna->setSelection(dna->cursorPosition(), 0);
  m_hooks->clearPrimerResults();
  m_hooks->resetSimilarity();
}

void TFmStrandly::emptyDocumentState() {
  m_pages->setCurrentIndex(DNA);
  for (SequenceEdit* box : m_boxes) {
    if (box->length() != 0)
      box->clear();
  }
  // The derived pages, the file and its records are gone with the text.
  m_document.clear();
  m_hooks->clearRestrictionMap();
  setStatus(0, {});
  setStatus(1, {});
  m_hooks->closePrimerSearch();
  m_hooks->closeSimilarity();
  m_hooks->closeSearch();
  m_hooks->resetSelector();
  updateCommandStates();
}

void TFmStrandly::REDNAChange() {
  // A job made from the text as it was would not fit the new one.
  if (m_jobs != nullptr)
    m_jobs->cancel();
  const std::string& text = dnaText();
  if (!text.empty()) {
    const bool extracted = m_document.basesExtracted();
    if (!extracted || !m_fontChanging) {
      resetDerivedState();
      if (extracted)
        closeToolWindowsOnChange();
      // A file being read is not a change of the user's; Open records it afterwards.
      if (!m_loading)
        m_document.edited();
    }
    setStatus(1, QString::number(m_boxes[DNA]->cursorPosition() + 1));
    updateCommandStates();
  } else {
    emptyDocumentState();
  }
  emit dnaTextChanged();
}

bool TFmStrandly::requestPage(Page page) {
  if (page == activePage())
    return true;
  if (dnaText().empty() || !basesExtracted())
    return false;
  SequenceEdit* leaving = activeBox();
  leaving->setSelection(leaving->selectionStart(), 0);
  m_pages->setCurrentIndex(page);
  return true;
}

bool TFmStrandly::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pages->tabBar() || watched == m_pages) {
    // Leaving a page: only after base extraction, and the selection left behind collapses.
    int target = -1;
    if (event->type() == QEvent::MouseButtonPress && watched == m_pages->tabBar()) {
      auto* me = static_cast<QMouseEvent*>(event);
      target = m_pages->tabBar()->tabAt(me->position().toPoint());
    } else if (event->type() == QEvent::Wheel && watched == m_pages->tabBar()) {
      return true;  // no page switching by the wheel
    } else if (event->type() == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(event);
      const int count = m_pages->count();
      const int current = m_pages->currentIndex();
      const bool ctrl = ke->modifiers() & Qt::ControlModifier;
      if (ctrl && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_PageDown)) {
        target = (current + 1) % count;
      } else if (ctrl && (ke->key() == Qt::Key_Backtab || ke->key() == Qt::Key_PageUp)) {
        target = (current + count - 1) % count;
      } else if (watched == m_pages->tabBar() &&
                 (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right ||
                  ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End)) {
        if (dnaText().empty() || !basesExtracted())
          return true;
      }
    }
    if (target >= 0 && target != m_pages->currentIndex()) {
      requestPage(static_cast<Page>(target));
      return true;
    }
  } else if (event->type() == QEvent::Resize && m_panels[0] &&
             watched == m_panels[0]->parentWidget()) {
    placeStatusPanels();
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFmStrandly::pageArrived(int index) {
  if (index < 0)
    return;
  const Page page = static_cast<Page>(index);
  m_hooks->stopReadOut();
  setStatus(1, {});
  BusyCursor busy;
  if (page == DNA) {
    m_hooks->setSearchAmbiguousEnabled(true);
    m_hooks->setPrimerFindEnabledOnDnaPage(true);
    setStatus(0, compositionText());
  } else {
    m_hooks->setSearchAmbiguousEnabled(page == Complement || page == Reverse);
    m_hooks->setPrimerFindEnabledOnDnaPage(false);
    setStatus(0, {});
  }
  updateCommandStates();
  showPosition(page);
}

void TFmStrandly::showPosition(Page page) {
  const SequenceEdit* box = m_boxes[page];
  setStatus(1, QString::fromStdString(settings::PositionText(
                   box->selectionStart(), box->selectionLength(), box->length())));
}

void TFmStrandly::boxSelectionChanged(Page page) {
  if (page != activePage())
    return;
  showPosition(page);
  m_hooks->readOutSelectionChanged(page == DNA);
  if (m_boxes[page]->selectionStart() > 0)
    m_hooks->selectionMovedFromTop();
}

void TFmStrandly::fillPage(Page page, std::string&& text) {
  SequenceEdit* box = m_boxes[page];
  box->setFont(m_displayFont);
  box->setText(std::move(text));
  box->setSelection(0, 0);
}

// ---------------------------------------------------------------- tool buttons

void TFmStrandly::extract(bool upper) {
  // The job works on a copy: the box may change (and cancel it) while it runs.
  auto source = std::make_shared<const std::string>(dnaText());
  struct Extracted {
    core::ExtractionResult result;
    std::size_t recordCount = 0;
    std::string numbered;
  };
  auto out = std::make_shared<Extracted>();
  const int perLine = m_settings.dnaPerLine;
  auto work = [source, out, upper, perLine](const ProgressSink& progress,
                                            const CancelFlag& cancel) {
    // A record file's header, feature and footer lines are not sequence: only its sequence
    // lines are extracted. Plain text is extracted as it stands.
    std::string_view text = *source;
    std::string sequenceLines;
    if (records::DetectFormat(text) != records::RecordFormat::PlainText) {
      sequenceLines = records::SequenceLines(text, &out->recordCount);
      text = sequenceLines;
    }
    out->result = core::ExtractWithComposition(text, progress);
    sequenceLines = std::string();
    ThrowIfCancelled(&cancel);
    if (upper) {
      core::ToUpperAscii(out->result.Bases);
    } else {
      core::ToLowerAscii(out->result.Bases);
    }
    ThrowIfCancelled(&cancel);
    if (!out->result.Bases.empty())
      out->numbered = core::NumberedLayout(out->result.Bases, perLine);
  };
  auto apply = [this, out] {
    if (out->result.Bases.empty()) {
      // Nothing was kept: the document returns to its empty state.
      m_boxes[DNA]->clear();
      return;
    }
    m_boxes[DNA]->setText(std::move(out->result.Bases));
    m_document.extracted(std::move(out->result.Composition), out->recordCount);
    setStatus(0, compositionText());
    fillPage(DNAN, std::move(out->numbered));
    updateCommandStates();
  };
  runJob(DnaPerLine, m_jobs->background(source->size(), kBackgroundFrom), std::move(work),
         std::move(apply));
}

void TFmStrandly::SBBASEClick() {
  extract(true);
}
void TFmStrandly::SBbaseLClick() {
  extract(false);
}

// Complement and Reverse: once the strand is made, its page is shown and filled.
void TFmStrandly::fillStrandPage(Page page,
                                 std::string (*make)(std::string_view, const ProgressSink&)) {
  auto source = std::make_shared<const std::string>(dnaText());
  auto out = std::make_shared<std::string>();
  auto work = [source, out, make](const ProgressSink& progress, const CancelFlag&) {
    *out = make(*source, progress);
  };
  auto apply = [this, out, page] {
    m_pages->setCurrentIndex(page);
    setStatus(0, {});
    setStatus(1, {});
    fillPage(page, std::move(*out));
    m_document.setPageFilled(page);
    updateCommandStates();
    showPosition(page);
  };
  runJob(0, m_jobs->background(source->size(), kBackgroundFrom), std::move(work), std::move(apply));
}

void TFmStrandly::SBCompClick() {
  fillStrandPage(Complement, [](std::string_view text, const ProgressSink& sink) {
    return core::ReverseComplement(text, sink);
  });
}

void TFmStrandly::SBReverseClick() {
  fillStrandPage(Reverse, [](std::string_view text, const ProgressSink& sink) {
    return core::ReverseText(text, sink);
  });
}

void TFmStrandly::SBTranslationClick() {
  auto source = std::make_shared<const std::string>(dnaText());
  struct Translated {
    std::string protein, numbered, codons;
  };
  auto out = std::make_shared<Translated>();
  const int aaPerLine = m_settings.aaPerLine;
  const int codonsPerLine = m_settings.codonsPerLine;
  auto work = [source, out, aaPerLine, codonsPerLine](const ProgressSink& progress,
                                                      const CancelFlag& cancel) {
    // Each layout's progress continues from where the bar stands.
    int at = 0;
    const ProgressSink sink = [&at, &progress](int value) {
      at = value;
      if (progress)
        progress(value);
    };
    out->protein = core::Translate(*source, sink);
    ThrowIfCancelled(&cancel);
    out->numbered = core::NumberedLayout(out->protein, aaPerLine, core::kNumberGroup, sink, at);
    ThrowIfCancelled(&cancel);
    out->codons = core::CodonLayout(*source, out->protein, codonsPerLine, sink, at);
  };
  auto apply = [this, out] {
    m_document.setPageFilled(DNAA);
    m_pages->setCurrentIndex(DNAA);
    setStatus(0, {});
    setStatus(1, {});
    m_hooks->setSearchAmbiguousEnabled(false);
    updateCommandStates();
    fillPage(AAN, std::move(out->numbered));
    fillPage(DNAA, std::move(out->codons));
    fillPage(AminoAcid, std::move(out->protein));
    showPosition(DNAA);
  };
  runJob(CodonsPerLine | AaPerLine, m_jobs->background(source->size(), kBackgroundFrom / 2),
         std::move(work), std::move(apply));
}

void TFmStrandly::runJob(unsigned layouts, bool inBackground, widgets::JobBar::Work work,
                         widgets::JobBar::Apply apply, std::function<void(const QString&)> failed) {
  if (m_jobs->running())
    return;
  m_jobLayouts = layouts;
  m_jobs->run(inBackground, std::move(work), std::move(apply), std::move(failed));
  // Work done at once on this thread has ended already.
  if (!m_jobs->running())
    m_jobLayouts = 0;
}

void TFmStrandly::beginRestrictionMap() {
  m_progress->setValue(0);
  m_pages->setCurrentIndex(RestrictionMap);
  setStatus(0, {});
  setStatus(1, {});
  m_hooks->setSearchAmbiguousEnabled(false);
  m_document.setPageFilled(RestrictionMap);
  updateCommandStates();
}

void TFmStrandly::SBResetClick() {
  // Unsaved work is asked about instead of the plain confirmation.
  if (m_document.isModified() && !dnaText().empty()) {
    if (!maybeSave())
      return;
  } else if (!MessageBox::confirm(this, "Do you really want to reset?")) {
    return;
  }
  // Emptying the DNA box runs the empty-document handling; run it anyway for a box that
  // was empty already, so the window ends in the same state either way.
  if (m_boxes[DNA]->length() != 0)
    m_boxes[DNA]->clear();
  emptyDocumentState();
  m_hooks->closeSelector();
}

// ---------------------------------------------------------------- edit commands

void TFmStrandly::SelectAll1Click() {
  activeBox()->selectAll();
}

void TFmStrandly::Copy1Click() {
  BusyCursor busy;
  if (activePage() == RestrictionMap) {
    // The map picture goes first; selected report text then takes its place.
    m_hooks->copyRestrictionMap();
    if (m_boxes[RestrictionMap]->selectionLength() == 0)
      return;
  }
  activeBox()->copy();
}

void TFmStrandly::Cut1Click() {
  BusyCursor busy;
  SequenceEdit* box = activeBox();
  if (box->isReadOnly()) {
    box->copy();  // text never leaves a derived page
    return;
  }
  box->cut();
}

void TFmStrandly::Paste1Click() {
  if (activePage() != DNA || !isActiveWindow())
    return;
  BusyCursor busy;
  const QString clip = QApplication::clipboard()->text();
  m_boxes[DNA]->replaceSelection(trimmedForPaste(clip));
}

QMenu* TFmStrandly::makePopupMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("PopupMenu1");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Cut (and then Paste) only while the DNA box can take the input focus.
  const bool dnaFocusable = activePage() == DNA && m_boxes[DNA]->isEnabled();
  Cut2->setEnabled(dnaFocusable);
  if (dnaFocusable)
    Paste2->setEnabled(true);
  menu->addActions({Copy2, Cut2, Paste2, SelectAll2});
  menu->addSeparator();
  menu->addAction(Selector1);
  return menu;
}

// ---------------------------------------------------------------- files

namespace {

constexpr const char* kPlainFilter = "Plain text (*.txt)";
constexpr const char* kFastaFilter = "FASTA (*.fasta *.fa *.fna *.ffn)";
constexpr const char* kGenBankFilter = "GenBank (*.gb *.gbk *.genbank)";

// What the file holds by its first lines, for the question before it is replaced.
records::RecordFormat FormatOfFile(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    return records::RecordFormat::PlainText;
  const QByteArray head = file.read(64 * 1024);
  return records::DetectFormat(
      std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
}

// Empty on success, else the system's reason; the old file stays whole on failure.
QString WriteWhole(const QString& path, const std::string& bytes) {
  return QString::fromLocal8Bit(core::writeWhole(QFile::encodeName(path).toStdString(), bytes));
}

}  // namespace

void TFmStrandly::MnuOpenClick() {
  if (!maybeSave())
    return;
  QString path = m_nextFileName;
  m_nextFileName.clear();
  if (path.isEmpty()) {
    path = QFileDialog::getOpenFileName(
        this, "Open", QString::fromStdString(m_settings.initDir),
        "Sequence files (*.txt *.seq *.fa *.fasta *.fna *.ffn *.gb *.gbk *.genbank *.embl);;"
        "text files (*.txt);;all files (*)");
  }
  if (path.isEmpty())
    return;
  // The start folder moves only when the file could be read.
  if (openFile(path))
    m_settings.initDir = folderOf(path).toStdString();
}

bool TFmStrandly::openFile(const QString& path) {
  const QFileInfo info(path);
  // A pipe or a device would block the window for good while it is read.
  if (info.exists() && !info.isFile()) {
    MessageBox::warning(
        this,
        QStringLiteral("Cannot open %1:\nit is not a regular file (a folder, pipe or device).")
            .arg(path));
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    MessageBox::warning(this, QStringLiteral("Cannot open %1:\n%2").arg(path, file.errorString()));
    return false;
  }
  if (file.size() > kMaxBoxText) {
    MessageBox::warning(this, QStringLiteral("%1 is too large: the sequence box holds at most "
                                             "1,000,000,000 characters.")
                                  .arg(path));
    return false;
  }
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  const qint64 got = file.read(bytes.data(), static_cast<qint64>(bytes.size()));
  if (got < 0 || !file.atEnd()) {
    MessageBox::warning(this, QStringLiteral("Cannot read %1:\n%2").arg(path, file.errorString()));
    return false;
  }
  bytes.resize(static_cast<std::size_t>(got));

  BusyCursor busy;
  setStatus(0, {});
  document::DecodedText decoded = document::DecodeTextFile(bytes);
  document::OriginalLines originals;
  if (decoded.unreadable > 0)
    originals = document::LinesBeyondLatin1(bytes);
  bytes = std::string();
  records::ReadResult read = records::ReadRecords(decoded.text);
  m_boxes[DNA]->setFont(m_displayFont);
  m_loading = true;
  m_boxes[DNA]->setText(std::move(decoded.text));
  m_loading = false;
  m_pages->setCurrentIndex(DNA);
  SBRead->setEnabled(!m_hooks->readOutRunning());
  m_hooks->closePrimerSearch();
  m_hooks->closeSimilarity();
  std::vector<records::RecordWarning> warnings = std::move(read.warnings);
  m_document.opened(info.absoluteFilePath().toStdString(), decoded.encoding, decoded.unreadable,
                    std::move(read));
  m_document.setOriginalLines(std::move(originals));
  updateCommandStates();
  setStatus(1, {});
  if (!warnings.empty()) {
    QString text = QStringLiteral("%1 was read with %2 %3:")
                       .arg(info.fileName())
                       .arg(warnings.size())
                       .arg(warnings.size() == 1 ? "warning" : "warnings");
    constexpr std::size_t kShown = 10;
    for (std::size_t i = 0; i < warnings.size() && i < kShown; ++i) {
      text += QStringLiteral("\nline %1: %2")
                  .arg(warnings[i].line)
                  .arg(QString::fromStdString(warnings[i].message));
    }
    if (warnings.size() > kShown)
      text += QStringLiteral("\n...");
    MessageBox::warning(this, text);
  }
  return true;
}

bool TFmStrandly::writeFile(const QString& path) {
  const QString reason = WriteWhole(path, document::EncodeTextFile(dnaText(), m_document.encoding()));
  if (!reason.isEmpty()) {
    MessageBox::warning(this, QStringLiteral("Cannot save %1:\n%2").arg(path, reason));
    return false;
  }
  return true;
}

bool TFmStrandly::saveTo(const QString& path, records::RecordFormat format) {
  if (QFileInfo::exists(path)) {
    const bool ownFile =
        QFileInfo(path).absoluteFilePath() == QString::fromStdString(m_document.filePath());
    const records::RecordFormat held =
        ownFile && !m_document.records().empty() ? m_document.fileFormat() : FormatOfFile(path);
    if (format == records::RecordFormat::PlainText && held != records::RecordFormat::PlainText) {
      // Plain text over a record would lose its header and features without a word.
      const QString what = ownFile && !m_document.records().empty()
                               ? QString::fromStdString(document::RecordDescription(m_document))
                               : QStringLiteral("a %1 file").arg(records::FormatName(held));
      const MessageBox::Answer answer = MessageBox::askOverwrite(
          this, QStringLiteral("Same file exist.\n%1 holds %2.\nDo you want to replace it with "
                               "plain text? (Save As keeps the record in a file of its own.)")
                    .arg(QFileInfo(path).fileName(), what));
      if (answer == MessageBox::Answer::SaveAs)
        return saveAs();
      if (answer != MessageBox::Answer::Yes)
        return false;
    } else if (!MessageBox::confirm(
                   this, "Same file exist.\nDo you want to overwrite the existing file?")) {
      return false;
    }
  }
  const document::SaveBytes saved = document::MakeSaveBytes(m_document, format);
  const std::size_t unrestored = saved.unrestored;
  const bool featuresDropped = saved.featuresDropped;
  const std::string& bytes = saved.bytes;
  // Characters that the box could not hold were read as '?'. Lines left as they were are
  // written back whole; for an edited one, ask rather than write it back changed.
  if (m_document.unreadableCharacters() > 0 && unrestored > 0 &&
      !MessageBox::confirm(
          this, QStringLiteral("%1 held %2 %3 that the sequence box cannot show; they read as "
                               "\"?\" and would be saved as \"?\".\nDo you want to save anyway?")
                    .arg(QString::fromStdString(m_document.displayName()))
                    .arg(m_document.unreadableCharacters())
                    .arg(m_document.unreadableCharacters() == 1 ? "character" : "characters"))) {
    return false;
  }
  const QString reason = WriteWhole(path, bytes);
  if (!reason.isEmpty()) {
    // Nothing else changes: not the caption, the document's file or the start folder.
    MessageBox::warning(this, QStringLiteral("Cannot save %1:\n%2").arg(path, reason));
    return false;
  }
  m_document.saved(QFileInfo(path).absoluteFilePath().toStdString(), format, m_document.encoding());
  m_settings.initDir = folderOf(path).toStdString();
  if (featuresDropped) {
    MessageBox::information(
        this, QStringLiteral("The sequence's length changed since the file was opened, so %1 "
                             "was written with a new LOCUS line and without the features.")
                  .arg(QFileInfo(path).fileName()));
  }
  return true;
}

bool TFmStrandly::save() {
  if (!m_document.hasFile())
    return saveAs();
  return saveTo(QString::fromStdString(m_document.filePath()), m_document.saveFormat());
}

bool TFmStrandly::saveAs() {
  QString path = m_nextFileName;
  m_nextFileName.clear();
  records::RecordFormat format;
  if (path.isEmpty()) {
    const QStringList filters = {kPlainFilter, kFastaFilter, kGenBankFilter, "all files (*)"};
    QFileDialog dialog(this, "Save As", QString::fromStdString(m_settings.initDir),
                       filters.join(";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("txt");
    // Save asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& f) {
      const qsizetype i = filters.indexOf(f);
      dialog.setDefaultSuffix(i == 1 ? "fasta" : i == 2 ? "gb" : "txt");
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    path = dialog.selectedFiles().constFirst();
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    format = chosen == 1   ? records::RecordFormat::Fasta
             : chosen == 2 ? records::RecordFormat::GenBank
             : chosen == 0 ? records::RecordFormat::PlainText
                           : document::FormatForFileName(path.toStdString());
  } else {
    format = document::FormatForFileName(path.toStdString());
  }
  BusyCursor busy;
  return saveTo(QFileInfo(path).absoluteFilePath(), format);
}

bool TFmStrandly::maybeSave() {
  if (!m_document.isModified() || dnaText().empty())
    return true;
  const MessageBox::Answer answer =
      MessageBox::askSaveChanges(this, QStringLiteral("Save the changes to %1?")
                                           .arg(QString::fromStdString(m_document.displayName())));
  if (answer == MessageBox::Answer::Save)
    return save();
  return answer == MessageBox::Answer::Discard;
}

void TFmStrandly::mnuSaveClick() {
  BusyCursor busy;
  save();
}

void TFmStrandly::mnuSaveAsClick() {
  saveAs();
}

// ---------------------------------------------------------------- printing

bool TFmStrandly::startPrinter(QPrinter& printer, const QString& title) {
  printer.setDocName(title);
  if (!QPrinterInfo::availablePrinters().isEmpty()) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    return true;
  }
  // No printer installed: offer a PDF file rather than printing into nowhere.
  QString path = m_nextFileName;
  m_nextFileName.clear();
  if (path.isEmpty()) {
    path = QFileDialog::getSaveFileName(this, "No printer is installed: print to a PDF file",
                                        QString::fromStdString(m_settings.initDir) + "strandly.pdf",
                                        "PDF files (*.pdf)");
  }
  if (path.isEmpty())
    return false;
  const QString name = m_pdfFile.start(path);
  if (name.isEmpty()) {
    MessageBox::warning(this, QStringLiteral("Cannot save %1:\n%2").arg(path, m_pdfFile.error()));
    return false;
  }
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(name);
  return true;
}

void TFmStrandly::finishPdf(bool printed) {
  const QString target = m_pdfFile.target();
  if (!m_pdfFile.finish(printed))
    MessageBox::warning(this, QStringLiteral("Cannot save %1:\n%2").arg(target, m_pdfFile.error()));
}

void TFmStrandly::PrintSetup1Click() {
  QPageSetupDialog dialog(m_printer.get(), this);
  dialog.exec();
}

void TFmStrandly::Print1Click() {
  if (activePage() == RestrictionMap) {
    QPrintDialog dialog(m_printer.get(), this);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      if (!startPrinter(*m_printer, "Strandly"))
        return;
    } else if (dialog.exec() != QDialog::Accepted) {
      return;
    }
    BusyCursor busy;
    QPainter painter;
    if (!painter.begin(m_printer.get())) {
      finishPdf(false);
      MessageBox::warning(this, "Printing could not start.");
      return;
    }
    const QImage map = m_hooks->restrictionMapImage();
    if (!map.isNull())
      painter.drawImage(QRect(QPoint(0, 500), QPoint(3000, 5000)), map);
    finishPdf(painter.end());
    return;
  }
  if (m_jobs->running() || !startPrinter(*m_printer, "Strandly"))
    return;
  printPage(activePage());
}

void TFmStrandly::printPage(Page page) {
  // The pages are drawn from a copy of the box's text, on the worker from a large text on;
  // nothing reaches the printer or the PDF's target before the last page is drawn, so a
  // cancelled print leaves nothing behind (an existing PDF keeps its contents).
  const SequenceEdit* box = m_boxes[page];
  m_printJob = std::make_unique<widgets::PrintJob>(*box, *m_printer);
  widgets::PrintJob* job = m_printJob.get();
  auto pages = std::make_shared<int>(0);
  auto work = [job, pages](const ProgressSink& progress, const CancelFlag& cancel) {
    *pages = job->print(progress, cancel);
  };
  auto apply = [this, job, pages] {
    if (*pages == 0) {
      finishPdf(false);
      MessageBox::warning(this, "Printing could not start.");
      return;
    }
    const QString refused = job->submit();
    if (!refused.isEmpty()) {
      MessageBox::warning(this, QStringLiteral("Printing failed:\n%1").arg(refused));
      return;
    }
    finishPdf(true);
  };
  auto failed = [this](const QString& message) {
    MessageBox::warning(this, QStringLiteral("Printing failed:\n%1").arg(message));
  };
  // The private copy goes on this thread once the job has ended in any way; a PDF not put
  // in place by then is dropped.
  auto release = [this] {
    if (m_pdfFile.active())
      finishPdf(false);
    m_printJob.reset();
  };
  const unsigned layouts = page == DNAN   ? DnaPerLine
                           : page == DNAA ? CodonsPerLine
                           : page == AAN  ? AaPerLine
                                          : 0u;
  runJob(layouts, m_jobs->background(static_cast<std::size_t>(box->length()), kPrintBackgroundFrom),
         std::move(work), std::move(apply), std::move(failed));
  if (!m_jobs->running()) {
    release();
    return;
  }
  QObject* guard = new QObject(this);
  connect(m_jobs, &widgets::JobBar::ended, guard, [release, guard] {
    release();
    guard->deleteLater();
  });
}

// ---------------------------------------------------------------- fonts and options

void TFmStrandly::applyFont(const QFont& font) {
  m_fontChanging = true;
  BusyCursor busy;
  m_displayFont = font;
  for (SequenceEdit* box : m_boxes)
    box->setFont(font);
  m_hooks->applyDisplayFont();
  m_fontChanging = false;
}

void TFmStrandly::Font1Click() {
  bool ok = false;
  const QFont chosen =
      QFontDialog::getFont(&ok, m_displayFont, this, "Font", QFontDialog::MonospacedFonts);
  if (!ok)
    return;
  applyFont(chosen);
}

void TFmStrandly::relayout(int oldCodons, int oldDna, int oldAa) {
  // A running job whose text is laid out by a changed option would bring the old layout.
  const unsigned changed = (m_settings.codonsPerLine != oldCodons ? CodonsPerLine : 0u) |
                           (m_settings.dnaPerLine != oldDna ? DnaPerLine : 0u) |
                           (m_settings.aaPerLine != oldAa ? AaPerLine : 0u);
  if ((changed & m_jobLayouts) != 0)
    m_jobs->cancel();
  if (m_settings.codonsPerLine != oldCodons) {
    BusyCursor busy;
    m_boxes[DNAA]->clear();
    if (basesExtracted() && translated()) {
      fillPage(DNAA, core::CodonLayout(dnaText(), m_boxes[AminoAcid]->text(),
                                       m_settings.codonsPerLine, progressSink(), 0));
    }
    m_progress->setValue(0);
  }
  if (m_settings.dnaPerLine != oldDna) {
    BusyCursor busy;
    m_boxes[DNAN]->clear();
    if (basesExtracted())
      fillPage(DNAN, core::NumberedLayout(dnaText(), m_settings.dnaPerLine));
    m_progress->setValue(0);
  }
  if (m_settings.aaPerLine != oldAa) {
    BusyCursor busy;
    m_boxes[AAN]->clear();
    if (basesExtracted() && translated()) {
      fillPage(AAN, core::NumberedLayout(m_boxes[AminoAcid]->text(), m_settings.aaPerLine));
    }
    m_progress->setValue(0);
  }
}

void TFmStrandly::MnuFormatClick() {
  const int codons = m_settings.codonsPerLine;
  const int dna = m_settings.dnaPerLine;
  const int aa = m_settings.aaPerLine;
  m_optionDlg->exec();
  relayout(codons, dna, aa);
}

void TFmStrandly::Help1Click() {
  const QString path = widgets::DataFolder() + "readme.htm";
  if (!m_openUrl(QUrl::fromLocalFile(path))) {
    MessageBox::information(this, QStringLiteral("No web browser could be started to show the "
                                                 "user guide.\nIt is the file %1")
                                      .arg(QDir::toNativeSeparators(path)));
  }
}

void TFmStrandly::MnuAmbiClick() {
  m_ambi->showOrRaise();
}
void TFmStrandly::MnuCodonClick() {
  m_codon->showOrRaise();
}
void TFmStrandly::AboutA1Click() {
  m_about->exec();
}

// ---------------------------------------------------------------- window events

void TFmStrandly::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (m_firstShow) {
    m_firstShow = false;
    updateCommandStates();
    applyFont(m_displayFont);
    placeStatusPanels();
  }
}

void TFmStrandly::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  placeStatusPanels();
}

void TFmStrandly::closeEvent(QCloseEvent* event) {
  // Unsaved work is asked about instead of the plain confirmation.
  const bool mayClose = m_document.isModified() && !dnaText().empty()
                            ? maybeSave()
                            : MessageBox::confirm(this, "Do you really want to exit?");
  if (!mayClose) {
    event->ignore();
    return;
  }
  BusyCursor busy;
  const QRect frame = frameGeometry();
  m_settings.mainBounds = settings::Rect{frame.left(), frame.top(), width(), height()};
  m_settings.font =
      settings::FromQFont(m_displayFont, m_boxes[DNA]->palette().color(QPalette::Text));
  m_hooks->storeWindowPlaces();
  if (m_store != nullptr)
    m_store->save(m_settings);
  event->accept();
  // Exit ends the program: the tool windows, always-on-top ones included, go with it.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != this && window->isVisible())
      window->close();
  }
}

}  // namespace strandly::mainwindow
