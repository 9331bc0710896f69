#include "primer/ui/primer_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "primer/ui/tm_dialog.h"
#include "settings/ui/settings_store.h"
#include "widgets/accessible_names.h"
#include "widgets/message_box.h"
#include "widgets/pane_job.h"
#include "widgets/progress_sink.h"
#include "widgets/radio_group.h"
#include "widgets/refusal.h"
#include "widgets/report_collector.h"
#include "widgets/sequence_edit.h"
#include "widgets/tool_context.h"
#include "widgets/window_helpers.h"

namespace strandly::primer {

using widgets::RadioGroup;
using widgets::ToolContext;

namespace {

// A spin edit; `typed` false means its value changes only through the arrows.
QSpinBox* spin(const char* name, IntRange range, int value, bool typed = false) {
  auto* s = new QSpinBox;
  s->setObjectName(name);
  s->setRange(range.Min, range.Max);
  s->setValue(value);
  s->setKeyboardTracking(false);
  if (!typed)
    s->findChild<QLineEdit*>()->setReadOnly(true);
  return s;
}

QWidget* row(std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(4);
  for (QWidget* x : widgets)
    h->addWidget(x);
  h->addStretch();
  return w;
}

}  // namespace

TFmPrimer::TFmPrimer(widgets::ToolContext& context, TFmTm& tmDialog, QWidget* parent)
    : ToolWindow(context, parent),
      m_context(context),
      m_tm(tmDialog),
      m_paneMemoryLimit(widgets::kMaxPaneMemory) {
  setObjectName("FmPrimer");
  setWindowTitle("Primer Search");

  const PrimerSearchSettings defaults;
  SEPrimLenMain = spin("SEPrimLenMain", kLengthRange, defaults.Length);
  SEPrimLenSub = spin("SEPrimLenSub", kLengthToleranceRange, defaults.LengthTolerance);
  auto* lengthGroup = new QGroupBox("Primer Length");
  auto* lengthRow = new QHBoxLayout(lengthGroup);
  lengthRow->addWidget(SEPrimLenMain);
  lengthRow->addWidget(new QLabel("+/-"));
  lengthRow->addWidget(SEPrimLenSub);
  lengthRow->addWidget(new QLabel("mer"));

  RGPrimDirection = new RadioGroup("Direction", {"sense", "anti-sense"});
  RGPrimDirection->setObjectName("RGPrimDirection");
  RGPrimDirection->setItemIndex(0);
  RGStartBase = new RadioGroup(
      "Start With", {"A", "G", "T", "C", "Not A", "Not G", "Not T", "Not C", "Don't Care"}, 3);
  RGStartBase->setObjectName("RGStartBase");
  RGStartBase->setItemIndex(static_cast<int>(StartBase::DontCare));

  SELastBaseNo = spin("SELastBaseNo", kEndCountRange, defaults.EndCount);
  SELastBaseNo->setMaximum(std::min(kEndCountRange.Max, defaults.Length));
  RGLastBase = new RadioGroup("End  With", {"Last", "Don't Care"});
  RGLastBase->setObjectName("RGLastBase");
  RGLastBase->putBeside(0, row({SELastBaseNo, new QLabel("bases are G or C.")}));
  RGLastBase->setItemIndex(0);

  SETmMain = spin("SETmMain", kTmRange, defaults.Tm);
  SETmSub = spin("SETmSub", kTmToleranceRange, defaults.TmTolerance);
  ComboBox1 = new QComboBox;
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"AUTO", "GC=4, AT=2", "GC%", kNearestNeighbourName});
  Button1 = new QPushButton("Option");
  Button1->setObjectName("Button1");
  auto* tmGroup = new QGroupBox("Tm");
  auto* tmGrid = new QGridLayout(tmGroup);
  tmGrid->addWidget(row({SETmMain, new QLabel("+/-"), SETmSub, new QLabel("deg.C.")}), 0, 0, 1, 2);
  // The label names the method box for a screen reader (which reads a box's label only from
  // a label beside it in the same parent, not its value): both sit in the group itself.
  auto* methodLabel = new QLabel("Calc. Method:");
  methodLabel->setBuddy(ComboBox1);
  tmGrid->addWidget(methodLabel, 1, 0);
  auto* methodRow = new QHBoxLayout;
  methodRow->setSpacing(4);
  methodRow->addWidget(ComboBox1);
  methodRow->addWidget(Button1);
  methodRow->addStretch();
  tmGrid->addLayout(methodRow, 1, 1);

  SE_GC1 = spin("SE_GC1", kGcBoundRange, defaults.GcLow, true);
  SE_GC2 = spin("SE_GC2", kGcBoundRange, defaults.GcHigh, true);
  RG_GC = new RadioGroup("GC%", {"", "Don't Care"});
  RG_GC->setObjectName("RG_GC");
  RG_GC->putBeside(0, row({SE_GC1, new QLabel("% < GC% <"), SE_GC2, new QLabel("%")}));
  RG_GC->setItemIndex(1);

  SELastFiveGCNum = spin("SELastFiveGCNum", kLastFiveLimitRange, defaults.LastFiveLimit, true);
  RGLastFiveBase =
      new RadioGroup("Number of GC in the 5 bases from 3' end", {"G or C are", "Don't Care"});
  RGLastFiveBase->setObjectName("RGLastFiveBase");
  RGLastFiveBase->putBeside(0, row({SELastFiveGCNum, new QLabel("bases or Less.")}));
  RGLastFiveBase->setItemIndex(1);

  SEMaxPolyX = spin("SEMaxPolyX", kPolyXLimitRange, defaults.PolyXLimit);
  RGMaxPolyX = new RadioGroup("Maximum Poly-X", {"", "Don't Care"});
  RGMaxPolyX->setObjectName("RGMaxPolyX");
  RGMaxPolyX->putBeside(0, row({SEMaxPolyX, new QLabel("bases")}));
  RGMaxPolyX->setItemIndex(0);

  SEMaxComp = spin("SEMaxComp", kCompLimitRange, defaults.CompLimit);
  RGMaxComp = new RadioGroup("Complementarity Score", {"Less than the Score of", "Don't Care"});
  RGMaxComp->setObjectName("RGMaxComp");
  RGMaxComp->putBeside(0, row({SEMaxComp}));
  RGMaxComp->setItemIndex(0);

  SEMaxDg = spin("SEMaxDg", kDgLimitRange, defaults.DgLimit, true);
  RGMaxDg =
      new RadioGroup("Hairpin and 3' dimer dG (nearest neighbour)", {"At least", "Don't Care"});
  RGMaxDg->setObjectName("RGMaxDg");
  RGMaxDg->putBeside(0, row({SEMaxDg, new QLabel("kcal/mol")}));
  RGMaxDg->setItemIndex(1);
  SEMaxDg->setEnabled(false);

  PrimBtnFind = new QPushButton("Find (F4)");
  PrimBtnFind->setObjectName("PrimBtnFind");
  PrimBtnFind->setDefault(true);

  REPrimer = makeResultPane("REPrimer");
  // One candidate per line, its fields in columns: lines scroll sideways instead of wrapping.
  REPrimer->setWrapMode(widgets::SequenceEdit::WrapMode::None);
  m_statusBar = new QStatusBar;
  m_statusBar->setSizeGripEnabled(false);
  m_search = new widgets::PaneJob(*this, jobs(), PrimBtnFind, m_statusBar, "PBSearch",
                                  "Stop the search (Esc)");

  auto* panel = new QGridLayout;
  panel->setSpacing(4);
  auto* lengthAndDirection = new QVBoxLayout;
  lengthAndDirection->addWidget(lengthGroup);
  lengthAndDirection->addWidget(RGPrimDirection);
  panel->addLayout(lengthAndDirection, 0, 0);
  panel->addWidget(RGStartBase, 0, 1);
  panel->addWidget(RGLastBase, 0, 2);
  panel->addWidget(tmGroup, 1, 0);
  panel->addWidget(RG_GC, 1, 1);
  panel->addWidget(RGLastFiveBase, 1, 2);
  panel->addWidget(RGMaxPolyX, 2, 0);
  panel->addWidget(RGMaxComp, 2, 1);
  auto* findBox = new QVBoxLayout;
  findBox->addStretch();
  findBox->addWidget(PrimBtnFind, 0, Qt::AlignRight);
  panel->addLayout(findBox, 2, 2, 2, 1);
  panel->addWidget(RGMaxDg, 3, 0, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 0);
  layout->setSpacing(4);
  layout->addLayout(panel);
  auto* resultLabel = new QLabel("Primer Candidates:");
  resultLabel->setBuddy(REPrimer);
  layout->addWidget(resultLabel);
  // The numbers stand in sentences of labels around them; each is named as a whole.
  const std::pair<QWidget*, const char*> numberNames[] = {
      {SEPrimLenMain, "Primer length [mer]"},
      {SEPrimLenSub, "Primer length tolerance [mer]"},
      {SELastBaseNo, "3' end bases that are G or C"},
      {SETmMain, "Tm [deg.C]"},
      {SETmSub, "Tm tolerance [deg.C]"},
      {SE_GC1, "Lowest GC%"},
      {SE_GC2, "Highest GC%"},
      {SELastFiveGCNum, "Most G or C in the last five bases"},
      {SEMaxPolyX, "Longest run of one base"},
      {SEMaxComp, "Most complementary bases"},
      {SEMaxDg, "Most stable structure dG [kcal/mol]"},
  };
  for (const auto& [control, name] : numberNames)
    control->setAccessibleName(name);
  layout->addWidget(REPrimer, 1);
  layout->addWidget(m_statusBar);

  // The rules' starting states follow their "Don't Care" defaults.
  SE_GC1->setEnabled(false);
  SE_GC2->setEnabled(false);
  SELastFiveGCNum->setEnabled(false);

  auto* findKey = new QAction(this);
  findKey->setShortcut(QKeySequence(Qt::Key_F4));
  addAction(findKey);
  connect(findKey, &QAction::triggered, this, [this] {
    if (PrimBtnFind->isEnabled() && !searching())
      PrimBtnFindClick();
  });
  connect(PrimBtnFind, &QPushButton::clicked, this, [this] { PrimBtnFindClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] {
    // The dialog shows the fields of the method chosen here.
    m_tm.setNearestNeighbour(ComboBox1->currentIndex() == static_cast<int>(TmMethod::tmNN));
    m_tm.execFor(this);
  });

  for (QSpinBox* s :
       {SEPrimLenMain, SEPrimLenSub, SETmMain, SETmSub, SELastBaseNo, SELastFiveGCNum}) {
    connect(s, &QSpinBox::valueChanged, this, [this] { invalidate(); });
  }
  for (RadioGroup* g : {RGStartBase, RGPrimDirection}) {
    connect(g, &RadioGroup::itemClicked, this, [this] { invalidate(); });
  }
  connect(RGLastBase, &RadioGroup::itemClicked, this, [this](int i) {
    SELastBaseNo->setEnabled(i == 0);
    invalidate();
  });
  connect(RGLastFiveBase, &RadioGroup::itemClicked, this, [this](int i) {
    SELastFiveGCNum->setEnabled(i == 0);
    invalidate();
  });
  connect(SE_GC1, &QSpinBox::valueChanged, this, [this] {
    invalidate();
    if (SE_GC1->value() >= SE_GC2->value())
      SE_GC1->setValue(std::max(0, SE_GC2->value() - 1));
  });
  connect(SE_GC2, &QSpinBox::valueChanged, this, [this] {
    invalidate();
    if (SE_GC2->value() <= SE_GC1->value())
      SE_GC2->setValue(std::min(100, SE_GC1->value() + 1));
  });
  connect(RG_GC, &RadioGroup::itemClicked, this, [this](int i) {
    SE_GC1->setEnabled(i == 0);
    SE_GC2->setEnabled(i == 0);
  });
  connect(RGMaxPolyX, &RadioGroup::itemClicked, this,
          [this](int i) { SEMaxPolyX->setEnabled(i == 0); });
  connect(RGMaxComp, &RadioGroup::itemClicked, this,
          [this](int i) { SEMaxComp->setEnabled(i == 0); });
  connect(RGMaxDg, &RadioGroup::itemClicked, this, [this](int i) { SEMaxDg->setEnabled(i == 0); });
  connect(SEMaxDg, &QSpinBox::valueChanged, this, [this] { invalidate(); });
  // Leaving the length box bounds the end count by the length.
  connect(SEPrimLenMain, &QSpinBox::editingFinished, this, [this] {
    SELastBaseNo->setMaximum(std::min(kEndCountRange.Max, SEPrimLenMain->value()));
  });
  connect(SEPrimLenMain, &QSpinBox::valueChanged, this, [this](int length) {
    // The arrows change the length without leaving the box; keep the bound in step.
    SELastBaseNo->setMaximum(std::min(kEndCountRange.Max, length));
  });

  applyStoredPlace();
  widgets::NameControls(*this);
}

TFmPrimer::~TFmPrimer() {
  // The boxes go with the QWidget part, after this one: a focused length box that reports
  // editingFinished as it goes must not reach the handlers of this window.
  SEPrimLenMain->disconnect(this);
}

void TFmPrimer::applyStoredPlace() {
  settings::Rect place = m_context.settings().primerSearch;
  if (settings::SettingsStore* store = m_context.settingsStore()) {
    place = store->loadPrimerSearchPlace();
  }
  if (place == settings::kPrimerSearchDefault)
    place.height = std::max(place.height, firstHeight());
  widgets::PlaceWindow(*this, place);
}

void TFmPrimer::showFromMenu() {
  if (widgets::RaiseIfShown(*this))
    return;
  ComboBox1->setCurrentIndex(static_cast<int>(TmMethod::tmAuto));
  show();
}

void TFmPrimer::showEvent(QShowEvent* event) {
  applyStoredPlace();
  QWidget::showEvent(event);
}

settings::Rect TFmPrimer::currentPlace() const {
  const QRect frame = frameGeometry();
  return settings::Rect{frame.left(), frame.top(), width(), height()};
}

void TFmPrimer::closeEvent(QCloseEvent* event) {
  invalidate();
  const settings::Rect place = currentPlace();
  m_context.settings().primerSearch = place;
  if (settings::SettingsStore* store = m_context.settingsStore()) {
    store->savePrimerSearchPlace(place);
  }
  QWidget::closeEvent(event);
}

// The rules' panel takes most of the designed first height; a window that opens at it
// grows so that the candidates' pane shows ten lines. A height the user chose is kept.
int TFmPrimer::firstHeight() {
  constexpr int kResultLines = 10;
  const int pane = kResultLines * QFontMetrics(REPrimer->font()).lineSpacing() +
                   2 * REPrimer->frameWidth() +
                   REPrimer->horizontalScrollBar()->sizeHint().height();
  return layout()->sizeHint().height() - REPrimer->sizeHint().height() + pane;
}

void TFmPrimer::setFindEnabledOnDnaPage(bool onDnaPage) {
  m_onDnaPage = onDnaPage;
  PrimBtnFind->setEnabled(onDnaPage);
}

void TFmPrimer::clearResults() {
  // What the search reads changed: a running search no longer fits either.
  cancelSearch();
  if (REPrimer->length() != 0)
    REPrimer->clear();
}

void TFmPrimer::invalidate() {
  clearResults();
  widgets::SequenceEdit* dna = m_context.pageBox(ToolContext::DNA);
  if (dna->selectionLength() != 0)
    dna->setSelection(dna->selectionStart(), 0);
}

PrimerSearchSettings TFmPrimer::currentSettings() const {
  PrimerSearchSettings s;
  s.Length = SEPrimLenMain->value();
  s.LengthTolerance = SEPrimLenSub->value();
  s.Direction = static_cast<PrimerDirection>(RGPrimDirection->itemIndex());
  s.Start = static_cast<StartBase>(RGStartBase->itemIndex());
  s.EndRule = RGLastBase->itemIndex() == 0;
  s.EndCount = SELastBaseNo->value();
  s.Tm = SETmMain->value();
  s.TmTolerance = SETmSub->value();
  s.Method = static_cast<TmMethod>(ComboBox1->currentIndex());
  s.Options = m_tm.options();
  s.GcRule = RG_GC->itemIndex() == 0;
  s.GcLow = SE_GC1->value();
  s.GcHigh = SE_GC2->value();
  s.LastFiveRule = RGLastFiveBase->itemIndex() == 0;
  s.LastFiveLimit = SELastFiveGCNum->value();
  s.PolyXRule = RGMaxPolyX->itemIndex() == 0;
  s.PolyXLimit = SEMaxPolyX->value();
  s.CompRule = RGMaxComp->itemIndex() == 0;
  s.CompLimit = SEMaxComp->value();
  s.DgRule = RGMaxDg->itemIndex() == 0;
  s.DgLimit = SEMaxDg->value();
  return s;
}

struct TFmPrimer::SearchOutcome {
  explicit SearchOutcome(std::size_t limit) : Report(limit) {}
  widgets::ReportCollector Report;
  std::optional<Refusal> Refused;
};

bool TFmPrimer::searching() const {
  return m_search->running();
}

void TFmPrimer::cancelSearch() {
  m_search->cancel();
}

void TFmPrimer::PrimBtnFindClick() {
  if (searching()) {
    cancelSearch();
    return;
  }
  auto outcome = std::make_shared<SearchOutcome>(m_paneMemoryLimit);
  // The worker searches a copy: the DNA page may change meanwhile (a change cancels).
  // Rules at "Don't Care" on a genome list tens of millions of lines; the collector moves
  // such a report to a file.
  m_search->start(
      [outcome, settings = currentSettings(), text = m_context.dnaText()](
          const ProgressSink& sink, const std::atomic<bool>& cancel) {
        const Result<std::int64_t> result =
            WritePrimerReport(text, settings, outcome->Report.writer(), sink, &cancel);
        if (!result) {
          outcome->Refused = result.refusal();
        } else {
          outcome->Report.finish();  // joins or maps the report here, not in the window
        }
      },
      [this, outcome] { searchFinished(*outcome); });
}

void TFmPrimer::searchFinished(SearchOutcome& outcome) {
  // A finished search replaces what the pane showed, a refused one included.
  widgets::SequenceEdit* dna = m_context.pageBox(ToolContext::DNA);
  dna->setSelection(dna->selectionStart(), 0);
  if (REPrimer->length() != 0)
    REPrimer->clear();
  if (outcome.Refused) {
    widgets::ShowRefusal(this, *outcome.Refused);
    return;
  }
  if (outcome.Report.stopped()) {
    widgets::MessageBox::warning(this, outcome.Report.error());
    return;
  }
  REPrimer->setFont(m_context.displayFont());
  if (!outcome.Report.showIn(*REPrimer))
    widgets::MessageBox::warning(this, outcome.Report.error());
}

}  // namespace strandly::primer
