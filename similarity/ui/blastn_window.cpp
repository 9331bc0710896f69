#include "similarity/ui/blastn_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/alphabet.h"
#include "settings/settings.h"
#include "similarity/engine.h"
#include "similarity/report.h"
#include "widgets/accessible_names.h"
#include "widgets/busy_cursor.h"
#include "widgets/message_box.h"
#include "widgets/pane_job.h"
#include "widgets/report_collector.h"
#include "widgets/sequence_edit.h"
#include "widgets/sequence_input.h"
#include "widgets/tool_context.h"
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
  m_search =
      new widgets::PaneJob(*this, jobs(), BtnExe, SBBlastn, "PBBlastn", "Stop the search (Esc)");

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
  REBlastn->setFocus();
}

void TFmBlastn::closeEvent(QCloseEvent* event) {
  cancelSearch();
  m_input->clear();
  REBlastnResult->clear();
  QWidget::closeEvent(event);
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
  return m_search->running();
}

void TFmBlastn::cancelSearch() {
  m_search->cancel();
}

void TFmBlastn::BtnExeClick() {
  if (searching()) {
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
  m_search->start(
      [outcome, params, query = REBlastn->text(), subject = dna,
       dnaPerLine = m_context.settings().dnaPerLine](const ProgressSink& sink,
                                                     const std::atomic<bool>& cancel) {
        try {
          const Result<SimilaritySearchRun> run = SearchSimilarity(
              query, subject, params,
              {sink, [&outcome](std::int32_t w) { outcome->WordSizes.push_back(w); }, &cancel});
          if (!run)
            throw std::runtime_error(run.refusal().message);
          WriteSimilarityReport(*run, subject, dnaPerLine, outcome->Report.writer(), sink, &cancel);
          outcome->Report.finish();  // joins or maps the report here, not in the window
        } catch (const std::exception& e) {
          // A subject too long for 32-bit positions, or a score that leaves 32 bits.
          throw std::runtime_error(std::string("The search stopped: ") + e.what());
        }
      },
      [this, outcome] { searchFinished(*outcome); });
}

void TFmBlastn::searchFinished(SearchOutcome& outcome) {
  // The word-size field shows the size the search ended with (its handler empties the
  // result).
  for (const std::int32_t w : outcome.WordSizes)
    SEWordSize->setValue(w);
  if (outcome.Report.stopped()) {
    widgets::MessageBox::warning(this, outcome.Report.error());
    return;
  }
  REBlastnResult->setFont(m_context.displayFont());
  if (!outcome.Report.showIn(*REBlastnResult)) {
    widgets::MessageBox::warning(this, outcome.Report.error());
    return;
  }
  m_search->bar()->setValue(100);
  m_search->bar()->repaint();
  QThread::msleep(100);
  m_search->bar()->setValue(0);
}

}  // namespace strandly::similarity
