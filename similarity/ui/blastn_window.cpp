#include "similarity/ui/blastn_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/alphabet.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/reference_window.h"
#include "similarity/engine.h"
#include "similarity/report.h"
#include "widgets/busy_cursor.h"
#include "widgets/job_runner.h"
#include "widgets/message_box.h"
#include "widgets/report_collector.h"
#include "widgets/sequence_edit.h"
#include "widgets/window_helpers.h"

namespace strandly::similarity {

using widgets::SequenceEdit;

namespace {

constexpr int kClientWidth = 400;
constexpr int kClientHeight = 380;

// A spin edit that changes only through its arrows.
QSpinBox* spin(const char* name, ParamRange range) {
  auto* s = new QSpinBox;
  s->setObjectName(name);
  s->setRange(range.Min, range.Max);
  s->setValue(range.Default);
  s->findChild<QLineEdit*>()->setReadOnly(true);
  return s;
}

}  // namespace

TFmBlastn::TFmBlastn(mainwindow::TFmStrandly& main, QWidget* parent)
    : QWidget(parent, Qt::Window), m_main(main) {
  setObjectName("FmBlastn");
  setWindowTitle("Similarity Search with Gap Penalty");

  REBlastn = new SequenceEdit;
  REBlastn->setObjectName("REBlastn");
  SBReset = widgets::MakeToolButton("SBReset", "Reset", "reset");
  SBBASE = widgets::MakeToolButton("SBBASE", "Base extraction (upper case)", "base_upper");
  SBbaseL = widgets::MakeToolButton("SBbaseL", "Base extraction (lower case)", "base_lower");
  SBComp = widgets::MakeToolButton("SBComp", "Complement", "complement");
  SEPenaltyForMismatch = spin("SEPenaltyForMismatch", kPenaltyForMismatchRange);
  SERewardForMatch = spin("SERewardForMatch", kRewardForMatchRange);
  SEWordSize = spin("SEWordSize", kWordSizeRange);
  SEDropOffForExtension = spin("SEDropOffForExtension", kDropOffForExtensionRange);
  SEPenaltyForExtendGap = spin("SEPenaltyForExtendGap", kPenaltyToExtendGapRange);
  CBDust = new QCheckBox("Mask low-complexity regions of the query (DUST)");
  CBDust->setObjectName("CBDust");
  BtnDefValue = new QPushButton("Default");
  BtnDefValue->setObjectName("BtnDefValue");
  BtnExe = new QPushButton("Execute");
  BtnExe->setObjectName("BtnExe");
  BtnExe->setDefault(true);
  REBlastnResult = new SequenceEdit;
  REBlastnResult->setObjectName("REBlastnResult");
  REBlastnResult->setReadOnly(true);
  // Query, match and Sbjct rows stay under each other only without wrapping.
  REBlastnResult->setWrapMode(SequenceEdit::WrapMode::None);
  SBBlastn = new QStatusBar;
  SBBlastn->setObjectName("SBBlastn");
  SBBlastn->setSizeGripEnabled(false);
  PBBlastn = new QProgressBar(SBBlastn);
  PBBlastn->setObjectName("PBBlastn");
  PBBlastn->setRange(0, 100);
  PBBlastn->setTextVisible(false);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Search Text:"));
  top->addStretch();
  for (QToolButton* b : {SBReset, SBBASE, SBbaseL, SBComp})
    top->addWidget(b);
  auto* params = new QGridLayout;
  const std::pair<const char*, QSpinBox*> rows[] = {
      {"Penalty for Mismatch", SEPenaltyForMismatch},
      {"Reward for Match", SERewardForMatch},
      {"Word Size", SEWordSize},
      {"Dropoff for Extensions", SEDropOffForExtension},
      {"Penalty to Extend Gap", SEPenaltyForExtendGap},
  };
  int r = 0;
  for (const auto& [label, box] : rows) {
    params->addWidget(new QLabel(label), r / 2, (r % 2) * 2);
    params->addWidget(box, r / 2, (r % 2) * 2 + 1);
    ++r;
  }
  params->addWidget(CBDust, 3, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnDefValue);
  buttons->addWidget(BtnExe);
  params->addLayout(buttons, 2, 2, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 0);
  layout->addLayout(top);
  layout->addWidget(REBlastn, 1);
  layout->addLayout(params);
  layout->addWidget(new QLabel("Search Result:"));
  layout->addWidget(REBlastnResult, 3);
  layout->addWidget(SBBlastn);
  resize(kClientWidth, kClientHeight);

  for (QToolButton* b : {SBBASE, SBbaseL, SBComp})
    b->setEnabled(false);
  BtnExe->setEnabled(false);

  m_jobs = new widgets::JobRunner(this);
  connect(m_jobs, &widgets::JobRunner::progress, PBBlastn, &QProgressBar::setValue);
  connect(m_jobs, &widgets::JobRunner::finished, this, [this] { searchFinished(); });
  connect(m_jobs, &widgets::JobRunner::cancelled, this, [this] { searchEnded(); });
  connect(m_jobs, &widgets::JobRunner::failed, this, [this](const QString& message) {
    searchEnded();
    widgets::MessageBox::warning(this, message);
  });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { cancelSearch(); });

  connect(REBlastn, &SequenceEdit::textChanged, this, [this] { REBlastnChange(); });
  connect(SBBASE, &QToolButton::clicked, this, [this] { SBBASEClick(true); });
  connect(SBbaseL, &QToolButton::clicked, this, [this] { SBBASEClick(false); });
  connect(SBComp, &QToolButton::clicked, this, [this] { SBCompClick(); });
  connect(SBReset, &QToolButton::clicked, this, [this] { SBResetClick(); });
  connect(BtnDefValue, &QPushButton::clicked, this, [this] { BtnDefValueClick(); });
  connect(BtnExe, &QPushButton::clicked, this, [this] { BtnExeClick(); });
  for (QSpinBox* s : {SEPenaltyForMismatch, SERewardForMatch, SEWordSize, SEDropOffForExtension,
                      SEPenaltyForExtendGap}) {
    connect(s, &QSpinBox::valueChanged, this, [this] { clearResult(); });
  }
  connect(CBDust, &QCheckBox::toggled, this, [this] { clearResult(); });

  REBlastn->setKeyPressHook([this](QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
      paste();
      return true;
    }
    return false;
  });
  REBlastn->setContextMenuProvider([this] {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    widgets::AddMenuItem(menu, "Copy", QKeySequence::Copy, [this] { REBlastn->copy(); });
    widgets::AddMenuItem(menu, "Paste", QKeySequence::Paste, [this] { paste(); });
    widgets::AddMenuItem(menu, "Select All", QKeySequence::SelectAll,
                         [this] { REBlastn->selectAll(); });
    return menu;
  });
  REBlastnResult->setContextMenuProvider([this] {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    widgets::AddMenuItem(menu, "Copy", QKeySequence::Copy, [this] { REBlastnResult->copy(); });
    widgets::AddMenuItem(menu, "Select All", QKeySequence::SelectAll,
                         [this] { REBlastnResult->selectAll(); });
    return menu;
  });
}

void TFmBlastn::showOrRaise() {
  if (widgets::RaiseIfShown(*this))
    return;
  if (!m_placed) {
    m_placed = true;
    mainwindow::CentreOnScreen(*this);
  }
  show();
}

void TFmBlastn::applyDisplayFont() {
  REBlastn->setFont(m_main.displayFont());
  REBlastnResult->setFont(m_main.displayFont());
}

void TFmBlastn::showEvent(QShowEvent* event) {
  resize(kClientWidth, kClientHeight);
  QWidget::showEvent(event);
  placeProgressBar();
  REBlastn->setFocus();
}

void TFmBlastn::closeEvent(QCloseEvent* event) {
  cancelSearch();
  for (QToolButton* b : {SBBASE, SBbaseL, SBComp})
    b->setEnabled(false);
  REBlastn->clear();
  REBlastnResult->clear();
  QWidget::closeEvent(event);
}

void TFmBlastn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeProgressBar();
}

void TFmBlastn::placeProgressBar() {
  PBBlastn->setGeometry(0, 2, static_cast<int>(std::lround(SBBlastn->width() * 0.7)),
                        std::max(0, SBBlastn->height() - 2));
}

void TFmBlastn::clearResult() {
  // Every change of what the search reads also ends a running search.
  cancelSearch();
  if (REBlastnResult->length() != 0)
    REBlastnResult->clear();
}

void TFmBlastn::REBlastnChange() {
  if (m_main.fontChanging())
    return;
  BtnExe->setEnabled(false);
  SEWordSize->setValue(kWordSizeRange.Default);
  clearResult();
  const bool empty = REBlastn->length() == 0;
  SBBASE->setEnabled(!empty);
  SBbaseL->setEnabled(!empty);
  SBComp->setEnabled(false);
}

void TFmBlastn::SBBASEClick(bool upper) {
  widgets::BusyCursor busy;
  clearResult();
  std::string bases = core::ExtractBases(REBlastn->text());
  if (upper) {
    core::ToUpperAscii(bases);
  } else {
    core::ToLowerAscii(bases);
  }
  REBlastn->setText(std::move(bases));
  SBBASE->setEnabled(false);
  SBbaseL->setEnabled(false);
  if (REBlastn->length() != 0) {
    SBComp->setEnabled(true);
    BtnExe->setEnabled(true);
  }
}

void TFmBlastn::SBCompClick() {
  widgets::BusyCursor busy;
  clearResult();
  REBlastn->setText(core::ReverseComplement(REBlastn->text()));
  SBComp->setEnabled(false);
  SBBASE->setEnabled(true);
  SBbaseL->setEnabled(true);
  BtnExe->setEnabled(true);
}

void TFmBlastn::SBResetClick() {
  REBlastn->clear();
  for (QToolButton* b : {SBBASE, SBbaseL, SBComp})
    b->setEnabled(false);
  REBlastn->setFocus();
}

void TFmBlastn::BtnDefValueClick() {
  SEPenaltyForMismatch->setValue(kPenaltyForMismatchRange.Default);
  SERewardForMatch->setValue(kRewardForMatchRange.Default);
  SEWordSize->setValue(kWordSizeRange.Default);
  SEDropOffForExtension->setValue(kDropOffForExtensionRange.Default);
  SEPenaltyForExtendGap->setValue(kPenaltyToExtendGapRange.Default);
}

void TFmBlastn::resetForNewDna() {
  BtnDefValueClick();
  clearResult();
}

void TFmBlastn::paste() {
  widgets::BusyCursor busy;
  REBlastn->replaceSelection(widgets::TrimmedClipboardText());
}

struct TFmBlastn::SearchOutcome {
  // A repeat-rich subject can give millions of alignments: past what the pane holds in
  // memory the report goes to a file.
  widgets::ReportCollector Report;
  // The word sizes the fallback lowered to, shown once the search has finished so that a
  // cancelled search leaves the word-size field as it was.
  std::vector<std::int32_t> WordSizes;
};

bool TFmBlastn::searching() const {
  return m_jobs->running();
}

void TFmBlastn::cancelSearch() {
  m_jobs->cancel();
  // A search that ended just before the cancel and whose end is still on its way is
  // dropped as well: its result no longer fits what the window shows.
  m_outcome.reset();
}

void TFmBlastn::BtnExeClick() {
  if (m_jobs->running()) {
    cancelSearch();
    return;
  }
  const std::string& dna = m_main.dnaText();
  if (dna.empty()) {
    widgets::MessageBox::information(this, "The DNA page is empty: there is nothing to search.");
    return;
  }
  SimilarityParams params;
  params.PenaltyForMismatch = SEPenaltyForMismatch->value();
  params.RewardForMatch = SERewardForMatch->value();
  params.WordSize = SEWordSize->value();
  params.DropOffForExtension = SEDropOffForExtension->value();
  params.PenaltyToExtendGap = SEPenaltyForExtendGap->value();
  params.Dust = CBDust->isChecked();
  auto outcome = std::make_shared<SearchOutcome>();
  // The worker searches copies: the DNA page and the query may change while it runs (a
  // change cancels the search).
  const bool started = m_jobs->start(
      [outcome, params, query = REBlastn->text(), subject = dna,
       dnaPerLine = m_main.settings().dnaPerLine](const ProgressSink& sink,
                                                  const std::atomic<bool>&) {
        try {
          const SimilaritySearchRun run(query, subject, params, sink, [&outcome](std::int32_t w) {
            outcome->WordSizes.push_back(w);
          });
          WriteSimilarityReport(run, subject, dnaPerLine, outcome->Report.writer(), sink);
        } catch (const std::exception& e) {
          // A subject too long for 32-bit positions, or a score that leaves 32 bits.
          throw std::runtime_error(std::string("The search stopped: ") + e.what());
        }
      });
  if (!started)
    return;
  m_outcome = std::move(outcome);
  PBBlastn->setValue(0);
  BtnExe->setText("Cancel");
  BtnExe->setToolTip("Stop the search (Esc)");
}

void TFmBlastn::searchEnded() {
  m_outcome.reset();
  BtnExe->setText("Execute");
  BtnExe->setToolTip(QString());
  PBBlastn->setValue(0);
}

void TFmBlastn::searchFinished() {
  const std::shared_ptr<SearchOutcome> outcome = m_outcome;
  searchEnded();
  if (!outcome)
    return;
  // The word-size field shows the size the search ended with (its handler empties the
  // result).
  for (const std::int32_t w : outcome->WordSizes)
    SEWordSize->setValue(w);
  if (outcome->Report.stopped()) {
    widgets::MessageBox::warning(this, outcome->Report.error());
    return;
  }
  REBlastnResult->setFont(m_main.displayFont());
  if (!outcome->Report.showIn(*REBlastnResult)) {
    widgets::MessageBox::warning(this, outcome->Report.error());
    return;
  }
  PBBlastn->setValue(100);
  PBBlastn->repaint();
  QThread::msleep(100);
  PBBlastn->setValue(0);
}

}  // namespace strandly::similarity
