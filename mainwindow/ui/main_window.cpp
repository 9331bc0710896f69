#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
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

#include "mainwindow/ui/about_box.h"
#include "mainwindow/ui/document_signals.h"
#include "mainwindow/ui/option_dialog.h"
#include "mainwindow/ui/reference_window.h"
#include "settings/ui/settings_store.h"
#include "widgets/busy_cursor.h"
#include "widgets/data_folder.h"
#include "widgets/elided_label.h"
#include "widgets/job_bar.h"
#include "widgets/message_box.h"
#include "widgets/print_job.h"
#include "widgets/progress_sink.h"
#include "widgets/sequence_edit.h"
#include "widgets/window_helpers.h"

namespace strandly::mainwindow {

using widgets::BusyCursor;
using widgets::MessageBox;
using widgets::SequenceEdit;

namespace {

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
    if (changes & document::SequenceDocument::TopologyChanged)
      updateEditCommands();
  });
  followDnaEdits();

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
    emit dnaKeyPressed(event);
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

  // Edits of the DNA page. The box takes Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z itself too; the
  // window's commands undo the DNA page whichever of its controls has the focus.
  m_undoCommand = make("MnuUndo", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
  m_redoCommand = make("MnuRedo", "Redo");
  m_redoCommand->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  m_reverseComplementCommand = make("MnuReverseComplement", "Reverse-complement selection",
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  m_reverseComplementCommand->setStatusTip(
      "Replace the selected bases by their reverse complement, where they stand");
  m_setOriginCommand =
      make("MnuSetOrigin", "Set origin here", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  m_setOriginCommand->setStatusTip(
      "Make the base at the cursor the first of the circular sequence");
  for (QAction* a : {m_undoCommand, m_redoCommand, m_reverseComplementCommand, m_setOriginCommand})
    a->setShortcutVisibleInContextMenu(true);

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
  connect(m_undoCommand, &QAction::triggered, this, [this] { undoEdit(); });
  connect(m_redoCommand, &QAction::triggered, this, [this] { redoEdit(); });
  connect(m_reverseComplementCommand, &QAction::triggered, this,
          [this] { reverseComplementSelection(); });
  connect(m_setOriginCommand, &QAction::triggered, this, [this] { setOriginHere(); });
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
  edit->addActions({m_undoCommand, m_redoCommand});
  edit->addSeparator();
  edit->addAction(Font1);
  edit->addSeparator();
  edit->addActions({Copy1, Cut1, Paste1, SelectAll1});
  edit->addSeparator();
  edit->addActions({m_reverseComplementCommand, m_setOriginCommand});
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
  // The button that shows the commands a narrow window has no room for.
  if (auto* more = m_toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName("More commands");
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
  m_progress->setAccessibleName("Progress of the running command");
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
    widgets::PlaceWindow(*this, *m_settings.mainBounds);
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
  if (activePage() == DNA) {
    updateEditCommands();
    menu->addActions({m_undoCommand, m_redoCommand});
    menu->addSeparator();
    menu->addActions({m_reverseComplementCommand, m_setOriginCommand});
    menu->addSeparator();
  }
  menu->addAction(Selector1);
  return menu;
}

void TFmStrandly::undoEdit() {
  if (activePage() != DNA)
    return;
  BusyCursor busy;
  m_boxes[DNA]->undo();
}

void TFmStrandly::redoEdit() {
  if (activePage() != DNA)
    return;
  BusyCursor busy;
  m_boxes[DNA]->redo();
}

void TFmStrandly::reverseComplementSelection() {
  updateEditCommands();
  if (!m_reverseComplementCommand->isEnabled())
    return;
  BusyCursor busy;
  m_boxes[DNA]->reverseComplementSelection();
}

void TFmStrandly::setOriginHere() {
  updateEditCommands();
  if (!m_setOriginCommand->isEnabled())
    return;
  BusyCursor busy;
  m_boxes[DNA]->rotateTo(m_boxes[DNA]->cursorPosition());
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
    // The frame is known only now; the stored place is fitted again with it.
    if (m_settings.mainBounds)
      widgets::PlaceWindow(*this, *m_settings.mainBounds);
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
