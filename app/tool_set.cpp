#include "app/tool_set.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>

#include "frames/ui/six_frames_window.h"
#include "mainwindow/ui/main_window.h"
#include "primer/ui/primer_check_window.h"
#include "primer/ui/primer_window.h"
#include "primer/ui/tm_dialog.h"
#include "readout/ui/read_window.h"
#include "readout/ui/sound_output.h"
#include "restriction/ui/map_view.h"
#include "restriction/ui/plasmid_tools.h"
#include "search/ui/search_window.h"
#include "search/ui/selector_window.h"
#include "settings/ui/settings_store.h"
#include "similarity/ui/blastn_window.h"
#include "widgets/accessible_names.h"
#include "widgets/sequence_edit.h"

namespace strandly::app {

using mainwindow::TFmStrandly;

ToolSet::ToolSet(TFmStrandly& main, readout::SoundOutput* sound)
    : m_main(main), m_context(std::make_unique<MainWindowContext>(main)) {
  // The restriction map page: the main window hosts it and owns it from here on.
  m_map = new restriction::RestrictionMapView(*m_context);
  main.hostPage(TFmStrandly::RestrictionMap, m_map);
  QObject::connect(main.command("SBReMap"), &QAction::triggered, m_map,
                   &restriction::RestrictionMapView::SBReMapClick);
  if (sound == nullptr) {
    m_ownSound = std::make_unique<readout::QtSoundOutput>(readout::TFmRead::soundFolder());
    sound = m_ownSound.get();
  }
  m_read = std::make_unique<readout::TFmRead>(*m_context, *sound);
  // Tool windows are top-level windows of their own; the main window is not their parent,
  // so they can stand beside it, but they live exactly as long as this set.
  m_tm = std::make_unique<primer::TFmTm>(&main);
  m_tm->setStore(main.settingsStore());
  m_primer = std::make_unique<primer::TFmPrimer>(*m_context, *m_tm);
  m_primerCheck = std::make_unique<primer::TFmPrimerCheck>(*m_context, *m_tm);
  m_blastn = std::make_unique<similarity::TFmBlastn>(*m_context);
  m_search = std::make_unique<search::TFm_Search>(*m_context);
  m_selector = std::make_unique<search::TFm_Selector>(*m_context);
  m_sixFrames = std::make_unique<frames::TFmSixFrames>(*m_context);
  m_plasmid = std::make_unique<restriction::PlasmidTools>(*m_context);
  main.setToolHooks(this);
  followMainWindow();
  addSixFramesCommand();

  QObject::connect(main.command("Find1"), &QAction::triggered, m_search.get(),
                   [this] { m_search->showOrRaise(); });
  // "Search Next" (F3) repeats Find Next of the search window while it has a search text.
  QObject::connect(main.command("FindNext1"), &QAction::triggered, m_search.get(), [this] {
    if (m_search->hasSearchText())
      m_search->Btn_FindNextClick();
  });
  for (const char* name : {"Selecter1", "Selector1"}) {
    QObject::connect(main.command(name), &QAction::triggered, m_selector.get(),
                     [this] { m_selector->showOrRaise(); });
  }
  QObject::connect(main.command("PrimerSearch1"), &QAction::triggered, m_primer.get(),
                   [this] { m_primer->showFromMenu(); });
  QObject::connect(main.command("PrimerEvaluation1"), &QAction::triggered, m_primerCheck.get(),
                   [this] { m_primerCheck->showOrRaise(); });
  QObject::connect(main.command("LocalBlast1"), &QAction::triggered, m_blastn.get(),
                   [this] { m_blastn->showOrRaise(); });
  QObject::connect(main.command("Tm1"), &QAction::triggered, m_tm.get(), [this] {
    m_tm->setNearestNeighbour(false);
    m_tm->exec();
  });
  applyDisplayFont();
  // The tool commands are in the menus now: every control of the main window is named.
  // The page boxes take their tabs' names; the tabs themselves are named here (the map
  // page names its picture).
  if (QWidget* pages = m_main.findChild<QTabWidget*>(QStringLiteral("PCStrandly")))
    pages->setAccessibleName(QStringLiteral("Pages"));
  widgets::NameControls(m_main);
}

// "Six frames" goes into the Tools menu and onto the tool bar.
void ToolSet::addSixFramesCommand() {
  auto* action = new QAction(QIcon(QStringLiteral(":/icons/six_frames")), "Six frames", &m_main);
  action->setObjectName("SixFrames1");
  action->setToolTip("Six frames and open reading frames");
  action->setShortcut(QKeySequence(Qt::Key_F7));
  QObject::connect(action, &QAction::triggered, m_sixFrames.get(),
                   [this] { m_sixFrames->showOrRaise(); });
  m_context->addToolCommand(action, true);
}

ToolSet::~ToolSet() {
  m_main.setToolHooks(nullptr);
}

void ToolSet::followMainWindow() {
  using widgets::ToolContext;
  using Page = ToolContext::Page;
  ToolContext* context = m_context.get();
  // A page switch stops the read-out first; then the search window offers its ambiguity box
  // on the pages of sequence letters (DNA, Complement, Reverse) and the primer search its
  // Find on the DNA page only.
  QObject::connect(context, &ToolContext::pageChanged, m_read.get(),
                   [this] { m_read->stopReading(); });
  QObject::connect(context, &ToolContext::pageChanged, m_search.get(), [this](Page page) {
    m_search->setAmbiguousEnabled(page == Page::DNA || page == Page::Complement ||
                                  page == Page::Reverse);
  });
  QObject::connect(context, &ToolContext::pageChanged, m_primer.get(),
                   [this](Page page) { m_primer->setFindEnabledOnDnaPage(page == Page::DNA); });
  // A selection change clears the read-out's letter; one that starts after the first
  // character lets the search go on from the caret.
  QObject::connect(context, &ToolContext::selectionChanged, m_read.get(),
                   [this](Page page) { m_read->selectionChanged(page == Page::DNA); });
  QObject::connect(context, &ToolContext::selectionChanged, m_search.get(), [this](Page page) {
    if (m_context->pageBox(page)->selectionStart() > 0)
      m_search->selectionMovedFromTop();
  });
  // Keys typed into the DNA page are sounded while the read-out window is shown.
  QObject::connect(context, &ToolContext::dnaKeyPressed, m_read.get(),
                   [this](QKeyEvent* event) { m_read->echoKey(event); });
  // A new display font reaches every tool box while the font change is still under way.
  QObject::connect(context, &ToolContext::displayFontChanged, context,
                   [this] { applyDisplayFont(); });
}

void ToolSet::closeSearch() {
  m_search->hide();
}
void ToolSet::resetSelector() {
  m_selector->resetEdits();
}
void ToolSet::closeSelector() {
  m_selector->hide();
}
void ToolSet::applyDisplayFont() {
  m_search->applyDisplayFont();
  m_primer->applyDisplayFont();
  m_primerCheck->applyDisplayFont();
  m_blastn->applyDisplayFont();
  m_sixFrames->applyDisplayFont();
  m_map->fontChanged();
}
void ToolSet::storeWindowPlaces() {
  if (m_primer->isVisible())
    m_main.settings().primerSearch = m_primer->currentPlace();
}
void ToolSet::clearRestrictionMap() {
  m_map->clear();
}
bool ToolSet::readOutRunning() const {
  return m_read->isRunning();
}
void ToolSet::copyRestrictionMap() {
  m_map->copyMap();
}
QImage ToolSet::restrictionMapImage() const {
  return m_map->mapImage();
}
void ToolSet::closeSimilarity() {
  if (!m_blastn->isVisible())
    return;
  if (m_blastn->isMinimized())
    m_blastn->showNormal();
  m_blastn->close();
}
void ToolSet::resetSimilarity() {
  m_blastn->resetForNewDna();
}
void ToolSet::closePrimerSearch() {
  if (!m_primer->isVisible())
    return;
  if (m_primer->isMinimized())
    m_primer->showNormal();
  m_primer->close();
}
void ToolSet::clearPrimerResults() {
  m_primer->clearResults();
}

}  // namespace strandly::app
