#include "primer/ui/primer_check_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include "core/alphabet.h"
#include "primer/check_report.h"
#include "primer/ui/tm_dialog.h"
#include "widgets/accessible_names.h"
#include "widgets/busy_cursor.h"
#include "widgets/job_runner.h"
#include "widgets/message_box.h"
#include "widgets/pane_job.h"
#include "widgets/refusal.h"
#include "widgets/sequence_edit.h"
#include "widgets/sequence_input.h"
#include "widgets/tool_context.h"
#include "widgets/window_helpers.h"

namespace strandly::primer {

using widgets::SequenceEdit;

namespace {

constexpr int kClientWidth = 437;
constexpr int kClientHeight = 390;
// Primers longer than this together are checked on the worker: the complementarity
// alignments grow with the square of the length (two 10,000-base primers take a second).
constexpr std::size_t kCheckAtOnceUpTo = 2000;

}  // namespace

TFmPrimerCheck::TFmPrimerCheck(widgets::ToolContext& context, TFmTm& tmDialog, QWidget* parent)
    : ToolWindow(context, parent), m_context(context), m_tm(tmDialog) {
  setObjectName("FmPrimerCheck");
  setWindowTitle("Primer Check");

  m_input1 = new widgets::SequenceInput(
      {"REP1", "SBBASEP1", "SBbaseLP1", "SBCompP1", "SBReset"},
      "Primer 1 ( 5' to 3' direction) :", widgets::SequenceInput::ResetPlace::Last);
  m_input2 = new widgets::SequenceInput(
      {"REP2", "SBBASEP2", "SBBaseLP2", "SBCompP2"},
      "Primer 2 ( 5' to 3' direction) :", widgets::SequenceInput::ResetPlace::RoomOnly);
  m_input2->label()->setObjectName("Label2");
  REP1 = m_input1->box();
  REP2 = m_input2->box();
  for (SequenceEdit* box : {REP1, REP2}) {
    box->setFixedHeight(44);
    addFontBox(box);
  }
  ComboBox1 = new QComboBox;
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"AUTO", "GC=4, AT=2", "GC%", kNearestNeighbourName});
  Button1 = new QPushButton("Option");
  Button1->setObjectName("Button1");
  BtnCheck = new QPushButton("Check (F5)");
  BtnCheck->setObjectName("BtnCheck");
  BtnCheck->setDefault(true);
  REPrimerCheckResult = makeResultPane("REPrimerCheckResult");
  // The duplex drawings keep their '|' marks under their bases only without wrapping.
  REPrimerCheckResult->setWrapMode(SequenceEdit::WrapMode::None);
  m_statusBar = new QStatusBar;
  m_statusBar->setObjectName("SBPrimerCheck");
  m_statusBar->setSizeGripEnabled(false);
  m_check =
      new widgets::PaneJob(*this, jobs(), BtnCheck, m_statusBar, "PBCheck", "Stop the check (Esc)");
  // A check asked for while another ran starts once that one's end has been delivered
  // (after the job's own handling of it); a cancel by the user is said so.
  connect(&jobs(), &widgets::JobRunner::cancelled, this, [this] {
    if (!m_checkAgain && isVisible())
      m_statusBar->showMessage("Check cancelled.");
  });
  for (auto ended : {&widgets::JobRunner::finished, &widgets::JobRunner::cancelled}) {
    connect(&jobs(), ended, this, [this] {
      if (std::exchange(m_checkAgain, false))
        startCheck();
    });
  }
  connect(&jobs(), &widgets::JobRunner::failed, this, [this] {
    if (std::exchange(m_checkAgain, false))
      startCheck();
  });

  auto* methodLabel = new QLabel("Tm Calc. Method:");
  methodLabel->setBuddy(ComboBox1);
  auto* methodRow = new QHBoxLayout;
  methodRow->addWidget(methodLabel);
  methodRow->addWidget(ComboBox1);
  methodRow->addWidget(Button1);
  methodRow->addStretch();
  methodRow->addWidget(BtnCheck);
  auto* resultLabel = new QLabel("Check Results:");
  resultLabel->setBuddy(REPrimerCheckResult);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(m_input1);
  layout->addWidget(m_input2);
  layout->addLayout(methodRow);
  layout->addWidget(resultLabel);
  layout->addWidget(REPrimerCheckResult, 1);
  layout->addWidget(m_statusBar);
  setTabOrder(m_input1->resetButton(), REP2);
  setTabOrder(m_input2->complementButton(), ComboBox1);
  setTabOrder(ComboBox1, Button1);
  setTabOrder(Button1, BtnCheck);
  setTabOrder(BtnCheck, REPrimerCheckResult);

  m_input2->setEnabled(false);
  BtnCheck->setEnabled(false);

  for (widgets::SequenceInput* input : {m_input1, m_input2})
    input->setIgnoreChanges([this] { return m_context.fontChanging(); });
  connect(m_input1, &widgets::SequenceInput::edited, this, [this] { primer1Changed(); });
  connect(m_input2, &widgets::SequenceInput::edited, this, [this] { primer2Changed(); });
  connect(m_input1, &widgets::SequenceInput::extracted, this, [this] { primer1Cleaned(); });
  connect(m_input1, &widgets::SequenceInput::complemented, this, [this] { primer1Cleaned(); });
  connect(m_input2, &widgets::SequenceInput::extracted, this, [this] { primer2Cleaned(); });
  connect(m_input2, &widgets::SequenceInput::complemented, this, [this] { primer2Cleaned(); });
  connect(m_input1, &widgets::SequenceInput::resetClicked, this, [this] { SBResetClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] {
    // The dialog shows the fields of the method chosen here.
    m_tm.setNearestNeighbour(ComboBox1->currentIndex() == static_cast<int>(TmMethod::tmNN));
    m_tm.execFor(this);
  });
  connect(BtnCheck, &QPushButton::clicked, this, [this] { BtnCheckClick(); });

  // F5 checks, but only when the button could be pressed too.
  auto* checkKey = new QAction(this);
  checkKey->setShortcut(QKeySequence(Qt::Key_F5));
  addAction(checkKey);
  connect(checkKey, &QAction::triggered, this, [this] {
    if (BtnCheck->isEnabled())
      startCheck();
  });
  restoreSize();
  widgets::NameControls(*this);
}

void TFmPrimerCheck::restoreSize() {
  resize(kClientWidth, kClientHeight);
}

QWidget* TFmPrimerCheck::firstFocus() const {
  return REP1;
}

void TFmPrimerCheck::showEvent(QShowEvent* event) {
  restoreSize();
  ComboBox1->setCurrentIndex(0);
  m_input2->setEnabled(false);
  QWidget::showEvent(event);
  REP1->setFocus();
}

void TFmPrimerCheck::closeEvent(QCloseEvent* event) {
  cancelCheck();
  m_statusBar->clearMessage();
  BtnCheck->setEnabled(false);
  m_input1->clear();
  m_input2->clear();
  REPrimerCheckResult->clear();
  QWidget::closeEvent(event);
}

void TFmPrimerCheck::primer1Changed() {
  // The check that runs is of the primers as they were.
  cancelCheck();
  REPrimerCheckResult->clear();
  BtnCheck->setEnabled(false);
  // The second primer is offered once there is a first.
  m_input2->setEnabled(REP1->length() != 0);
}

void TFmPrimerCheck::primer2Changed() {
  cancelCheck();
  REPrimerCheckResult->clear();
  BtnCheck->setEnabled(false);
}

void TFmPrimerCheck::primer1Cleaned() {
  if (REP2->length() == 0 || m_input2->cleaned())
    BtnCheck->setEnabled(true);
}

void TFmPrimerCheck::primer2Cleaned() {
  if (m_input1->cleaned())
    BtnCheck->setEnabled(true);
}

void TFmPrimerCheck::SBBASEP1Click(bool upper) {
  m_input1->extractClick(upper);
}

void TFmPrimerCheck::SBBASEP2Click(bool upper) {
  m_input2->extractClick(upper);
}

void TFmPrimerCheck::SBCompP1Click() {
  m_input1->complementClick();
}

void TFmPrimerCheck::SBCompP2Click() {
  m_input2->complementClick();
}

void TFmPrimerCheck::SBResetClick() {
  cancelCheck();
  restoreSize();
  ComboBox1->setCurrentIndex(0);
  BtnCheck->setEnabled(false);
  m_input1->clear();
  m_input2->clear();
  REPrimerCheckResult->clear();
  REP1->setFocus();
}

bool TFmPrimerCheck::checking() const {
  return m_check->running();
}

void TFmPrimerCheck::cancelCheck() {
  m_checkAgain = false;
  m_check->cancel();
}

void TFmPrimerCheck::BtnCheckClick() {
  if (checking()) {
    cancelCheck();
    return;
  }
  startCheck();
}

void TFmPrimerCheck::startCheck() {
  m_statusBar->clearMessage();
  REPrimerCheckResult->setFont(m_context.displayFont());
  REPrimerCheckResult->clear();
  if (checking()) {
    m_check->cancel();
    m_checkAgain = true;
    return;
  }
  const auto method = static_cast<TmMethod>(ComboBox1->currentIndex());
  std::string primer1 = REP1->text();
  std::string primer2 = REP2->text();
  if (primer1.size() + primer2.size() <= kCheckAtOnceUpTo) {
    Result<std::string> report = MakeCheckReport(primer1, primer2, method, m_tm.options());
    showReport(report);
    return;
  }
  // The worker checks copies: the boxes may change meanwhile (a change cancels).
  auto made = std::make_shared<std::optional<Result<std::string>>>();
  m_check->start(
      [made, primer1 = std::move(primer1), primer2 = std::move(primer2), method,
       options = m_tm.options()](const ProgressSink& progress, const std::atomic<bool>& cancel) {
        made->emplace(MakeCheckReport(primer1, primer2, method, options, progress, &cancel));
      },
      [this, made] {
        if (*made)
          showReport(**made);
      });
}

void TFmPrimerCheck::showReport(Result<std::string>& report) {
  if (!report) {
    widgets::ShowRefusal(this, report.refusal());
    return;
  }
  REPrimerCheckResult->setText(std::move(*report));
}

}  // namespace strandly::primer
