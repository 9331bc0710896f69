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
#include "widgets/accessible_names.h"
#include "widgets/tool_context.h"
#include "settings/settings.h"
#include "similarity/engine.h"
#include "similarity/report.h"
#include "widgets/busy_cursor.h"
#include "widgets/job_runner.h"
#include "widgets/message_box.h"
#include "widgets/report_collector.h"
#include "widgets/sequence_edit.h"
#include "widgets/sequence_input.h"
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

TFmBlastn::TFmBlastn(widgets::ToolContext& context, QWidget* parent)
    : ToolWindow(context, parent), m_context(context) {
  setObjectName("FmBlastn");
  setWindowTitle("Similarity Search with Gap Penalty");

  m_input = new widgets::SequenceInput({"REBlastn", "SBBASE", "SBbaseL", "SBComp", "SBReset"},
                                       "Search Text:", widgets::SequenceInput::ResetPlace::First);
  REBlastn = m_input->box();
  addFontBox(REBlastn);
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
  REBlastnResult = makeResultPane("REBlastnResult");
  // Query, match and Sbjct rows stay under each other only without wrapping.
  REBlastnResult->setWrapMode(SequenceEdit::WrapMode::None);
  SBBlastn = new QStatusBar;
  SBBlastn->setObjectName("SBBlastn");
  SBBlastn->setSizeGripEnabled(false);
  PBBlastn = new QProgressBar(SBBlastn);
  PBBlastn->setObjectName("PBBlastn");
  PBBlastn->setRange(0, 100);
  PBBlastn->setTextVisible(false);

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
    auto* text = new QLabel(label);
    text->setBuddy(box);
    params->addWidget(text, r / 2, (r % 2) * 2);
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
  layout->addWidget(m_input, 1);
  layout->addLayout(params);
  auto* resultLabel = new QLabel("Search Result:");
  resultLabel->setBuddy(REBlastnResult);
  layout->addWidget(resultLabel);
  layout->addWidget(REBlastnResult, 3);
  layout->addWidget(SBBlastn);
  resize(kClientWidth, kClientHeight);

  BtnExe->setEnabled(false);

  m_jobs = &jobs();
  connect(m_jobs, &widgets::JobRunner::progress, PBBlastn, &QProgressBar::setValue);
  connect(m_jobs, &widgets::JobRunner::finished, this, [this] { searchFinished(); });
  connect(m_jobs, &widgets::JobRunner::cancelled, this, [this] { searchEnded(); });
  connect(m_jobs, &widgets::JobRunner::failed, this, [this](const QString& message) {
    searchEnded();
    widgets::MessageBox::warning(this, message);
  });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { cancelSearch(); });

  m_input->setIgnoreChanges([this] { return m_context.fontChanging(); });
  connect(m_input, &widgets::SequenceInput::edited, this, [this] { REBlastnChange(); });
  connect(m_input, &widgets::SequenceInput::extracted, this, [this](bool, bool empty) {
    if (!empty)
      BtnExe->setEnabled(true);
  });
  connect(m_input, &widgets::SequenceInput::complemented, this,
          [this] { BtnExe->setEnabled(true); });
  connect(m_input, &widgets::SequenceInput::resetClicked, this, [this] { SBResetClick(); });
  connect(BtnDefValue, &QPushButton::clicked, this, [this] { BtnDefValueClick(); });
  connect(BtnExe, &QPushButton::clicked, this, [this] { BtnExeClick(); });
  for (QSpinBox* s : {SEPenaltyForMismatch, SERewardForMatch, SEWordSize, SEDropOffForExtension,
                      SEPenaltyForExtendGap}) {
    connect(s, &QSpinBox::valueChanged, this, [this] { clearResult(); });
  }
  connect(CBDust, &QCheckBox::toggled, this, [this] { clearResult(); });

  widgets::NameControls(*this);
}

QWidget* TFmBlastn::firstFocus() const {
  return REBlastn;
}

void TFmBlastn::showEvent(QShowEvent* event) {
  resize(kClientWidth, kClientHeight);
  QWidget::showEvent(event);
  placeProgressBar();
  REBlastn->setFocus();
}

void TFmBlastn::closeEvent(QCloseEvent* event) {
  cancelSearch();
  m_input->clear();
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
  if (m_context.fontChanging())
    return;
  BtnExe->setEnabled(false);
  SEWordSize->setValue(kWordSizeRange.Default);
  clearResult();
}

void TFmBlastn::SBBASEClick(bool upper) {
  m_input->extractClick(upper);
}

void TFmBlastn::SBCompClick() {
  m_input->complementClick();
}

void TFmBlastn::SBResetClick() {
  m_input->clear();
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
  const std::string& dna = m_context.dnaText();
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
       dnaPerLine = m_context.settings().dnaPerLine](const ProgressSink& sink,
                                                  const std::atomic<bool>& cancel) {
        try {
          const Result<SimilaritySearchRun> run = SearchSimilarity(
              query, subject, params,
              {sink, [&outcome](std::int32_t w) { outcome->WordSizes.push_back(w); }, &cancel});
          if (!run)
            throw std::runtime_error(run.refusal().message);
          WriteSimilarityReport(*run, subject, dnaPerLine, outcome->Report.writer(), sink,
                                &cancel);
          outcome->Report.finish();  // joins or maps the report here, not in the window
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
  REBlastnResult->setFont(m_context.displayFont());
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
