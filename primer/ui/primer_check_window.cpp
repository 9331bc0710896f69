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
#include <QToolButton>
#include <QVBoxLayout>

#include "core/alphabet.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/reference_window.h"
#include "primer/check_report.h"
#include "primer/ui/tm_dialog.h"
#include "widgets/busy_cursor.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"
#include "widgets/window_helpers.h"

namespace strandly::primer {

using widgets::SequenceEdit;

namespace {

constexpr int kClientWidth = 437;
constexpr int kClientHeight = 390;

}  // namespace

TFmPrimerCheck::TFmPrimerCheck(mainwindow::TFmStrandly& main, TFmTm& tmDialog, QWidget* parent)
    : QWidget(parent, Qt::Window), m_main(main), m_tm(tmDialog) {
  setObjectName("FmPrimerCheck");
  setWindowTitle("Primer Check");

  Label1 = new QLabel("Primer 1 ( 5' to 3' direction) :");
  REP1 = new SequenceEdit;
  REP1->setObjectName("REP1");
  SBBASEP1 = widgets::MakeToolButton("SBBASEP1", "Base extraction (upper case)", "base_upper");
  SBbaseLP1 = widgets::MakeToolButton("SBbaseLP1", "Base extraction (lower case)", "base_lower");
  SBCompP1 = widgets::MakeToolButton("SBCompP1", "Complement", "complement");
  Label2 = new QLabel("Primer 2 ( 5' to 3' direction) :");
  Label2->setObjectName("Label2");
  REP2 = new SequenceEdit;
  REP2->setObjectName("REP2");
  SBBASEP2 = widgets::MakeToolButton("SBBASEP2", "Base extraction (upper case)", "base_upper");
  SBBaseLP2 = widgets::MakeToolButton("SBBaseLP2", "Base extraction (lower case)", "base_lower");
  SBCompP2 = widgets::MakeToolButton("SBCompP2", "Complement", "complement");
  SBReset = widgets::MakeToolButton("SBReset", "Reset", "reset");
  ComboBox1 = new QComboBox;
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"AUTO", "GC=4, AT=2", "GC%", kNearestNeighbourName});
  Button1 = new QPushButton("Option");
  Button1->setObjectName("Button1");
  BtnCheck = new QPushButton("Check (F5)");
  BtnCheck->setObjectName("BtnCheck");
  BtnCheck->setDefault(true);
  REPrimerCheckResult = new SequenceEdit;
  REPrimerCheckResult->setObjectName("REPrimerCheckResult");
  REPrimerCheckResult->setReadOnly(true);
  // The duplex drawings keep their '|' marks under their bases only without wrapping.
  REPrimerCheckResult->setWrapMode(SequenceEdit::WrapMode::None);

  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  auto* tools1 = new QHBoxLayout;
  for (QToolButton* b : {SBBASEP1, SBbaseLP1, SBCompP1})
    tools1->addWidget(b);
  tools1->addStretch();
  tools1->addWidget(SBReset);
  grid->addLayout(tools1, 0, 1);
  grid->addWidget(REP1, 1, 0, 1, 2);
  grid->addWidget(Label2, 2, 0);
  auto* tools2 = new QHBoxLayout;
  for (QToolButton* b : {SBBASEP2, SBBaseLP2, SBCompP2})
    tools2->addWidget(b);
  tools2->addStretch();
  grid->addLayout(tools2, 2, 1);
  grid->addWidget(REP2, 3, 0, 1, 2);
  REP1->setFixedHeight(44);
  REP2->setFixedHeight(44);
  auto* methodRow = new QHBoxLayout;
  methodRow->addWidget(new QLabel("Tm Calc. Method:"));
  methodRow->addWidget(ComboBox1);
  methodRow->addWidget(Button1);
  methodRow->addStretch();
  methodRow->addWidget(BtnCheck);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(grid);
  layout->addLayout(methodRow);
  layout->addWidget(new QLabel("Check Results:"));
  layout->addWidget(REPrimerCheckResult, 1);

  for (QWidget* w :
       {static_cast<QWidget*>(SBBASEP1), static_cast<QWidget*>(SBbaseLP1),
        static_cast<QWidget*>(SBCompP1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(REP2),
        static_cast<QWidget*>(SBBASEP2), static_cast<QWidget*>(SBBaseLP2),
        static_cast<QWidget*>(SBCompP2), static_cast<QWidget*>(BtnCheck)}) {
    w->setEnabled(false);
  }

  connect(REP1, &SequenceEdit::textChanged, this, [this] { primer1Changed(); });
  connect(REP2, &SequenceEdit::textChanged, this, [this] { primer2Changed(); });
  connect(SBBASEP1, &QToolButton::clicked, this, [this] { SBBASEP1Click(true); });
  connect(SBbaseLP1, &QToolButton::clicked, this, [this] { SBBASEP1Click(false); });
  connect(SBBASEP2, &QToolButton::clicked, this, [this] { SBBASEP2Click(true); });
  connect(SBBaseLP2, &QToolButton::clicked, this, [this] { SBBASEP2Click(false); });
  connect(SBCompP1, &QToolButton::clicked, this, [this] { SBCompP1Click(); });
  connect(SBCompP2, &QToolButton::clicked, this, [this] { SBCompP2Click(); });
  connect(SBReset, &QToolButton::clicked, this, [this] { SBResetClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] {
    // The dialog shows the fields of the method chosen here.
    m_tm.setNearestNeighbour(ComboBox1->currentIndex() == static_cast<int>(TmMethod::tmNN));
    m_tm.exec();
  });
  connect(BtnCheck, &QPushButton::clicked, this, [this] { BtnCheckClick(); });

  // F5 checks, but only when the button could be pressed too.
  auto* checkKey = new QAction(this);
  checkKey->setShortcut(QKeySequence(Qt::Key_F5));
  addAction(checkKey);
  connect(checkKey, &QAction::triggered, this, [this] {
    if (BtnCheck->isEnabled())
      BtnCheckClick();
  });

  for (SequenceEdit* box : {REP1, REP2}) {
    box->setKeyPressHook([this, box](QKeyEvent* event) {
      if (event->matches(QKeySequence::Paste)) {
        paste(box);
        return true;
      }
      return false;
    });
    box->setContextMenuProvider([this, box] {
      auto* menu = new QMenu(this);
      menu->setAttribute(Qt::WA_DeleteOnClose);
      widgets::AddMenuItem(menu, "Copy", QKeySequence::Copy, [box] { box->copy(); });
      widgets::AddMenuItem(menu, "Cut", QKeySequence::Cut, [box] { box->cut(); });
      widgets::AddMenuItem(menu, "Paste", QKeySequence::Paste, [this, box] { paste(box); });
      widgets::AddMenuItem(menu, "Select All", QKeySequence::SelectAll,
                           [box] { box->selectAll(); });
      return menu;
    });
  }
  REPrimerCheckResult->setContextMenuProvider([this] {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    widgets::AddMenuItem(menu, "Copy", QKeySequence::Copy, [this] { REPrimerCheckResult->copy(); });
    widgets::AddMenuItem(menu, "Select All", QKeySequence::SelectAll,
                         [this] { REPrimerCheckResult->selectAll(); });
    return menu;
  });
  restoreSize();
}

void TFmPrimerCheck::restoreSize() {
  resize(kClientWidth, kClientHeight);
}

void TFmPrimerCheck::showOrRaise() {
  if (widgets::RaiseIfShown(*this))
    return;
  if (!m_placed) {
    m_placed = true;
    mainwindow::CentreOnScreen(*this);
  }
  show();
}

void TFmPrimerCheck::applyDisplayFont() {
  for (SequenceEdit* box : {REP1, REP2, REPrimerCheckResult})
    box->setFont(m_main.displayFont());
}

void TFmPrimerCheck::showEvent(QShowEvent* event) {
  restoreSize();
  m_ready1 = m_ready2 = false;
  ComboBox1->setCurrentIndex(0);
  REP2->setEnabled(false);
  QWidget::showEvent(event);
  REP1->setFocus();
}

void TFmPrimerCheck::closeEvent(QCloseEvent* event) {
  m_ready1 = m_ready2 = false;
  SBCompP1->setEnabled(false);
  BtnCheck->setEnabled(false);
  REP1->clear();
  REP2->clear();
  REPrimerCheckResult->clear();
  QWidget::closeEvent(event);
}

void TFmPrimerCheck::primer1Changed() {
  if (m_main.fontChanging())
    return;
  REPrimerCheckResult->clear();
  BtnCheck->setEnabled(false);
  SBCompP1->setEnabled(false);
  m_ready1 = false;
  const bool has = REP1->length() != 0;
  for (QWidget* w : {static_cast<QWidget*>(SBBASEP1), static_cast<QWidget*>(SBbaseLP1),
                     static_cast<QWidget*>(REP2), static_cast<QWidget*>(Label2)}) {
    w->setEnabled(has);
  }
}

void TFmPrimerCheck::primer2Changed() {
  if (m_main.fontChanging())
    return;
  REPrimerCheckResult->clear();
  BtnCheck->setEnabled(false);
  SBCompP2->setEnabled(false);
  m_ready2 = false;
  const bool has = REP2->length() != 0;
  SBBASEP2->setEnabled(has);
  SBBaseLP2->setEnabled(has);
}

void TFmPrimerCheck::extract(SequenceEdit* box, bool upper) {
  std::string bases = core::ExtractBases(box->text());
  if (upper) {
    core::ToUpperAscii(bases);
  } else {
    core::ToLowerAscii(bases);
  }
  box->setText(std::move(bases));
}

void TFmPrimerCheck::SBBASEP1Click(bool upper) {
  extract(REP1, upper);
  SBBASEP1->setEnabled(false);
  SBbaseLP1->setEnabled(false);
  SBCompP1->setEnabled(true);
  m_ready1 = true;
  if (REP2->length() == 0 || m_ready2)
    BtnCheck->setEnabled(true);
}

void TFmPrimerCheck::SBBASEP2Click(bool upper) {
  extract(REP2, upper);
  SBBASEP2->setEnabled(false);
  SBBaseLP2->setEnabled(false);
  SBCompP2->setEnabled(true);
  m_ready2 = true;
  if (m_ready1)
    BtnCheck->setEnabled(true);
}

void TFmPrimerCheck::SBCompP1Click() {
  widgets::BusyCursor busy;
  REP1->setText(core::ReverseComplement(REP1->text()));
  m_ready1 = true;
  SBBASEP1->setEnabled(true);
  SBbaseLP1->setEnabled(true);
  SBCompP1->setEnabled(false);
  if (REP2->length() == 0 || m_ready2)
    BtnCheck->setEnabled(true);
}

void TFmPrimerCheck::SBCompP2Click() {
  widgets::BusyCursor busy;
  REP2->setText(core::ReverseComplement(REP2->text()));
  m_ready2 = true;
  SBBASEP2->setEnabled(true);
  SBBaseLP2->setEnabled(true);
  SBCompP2->setEnabled(false);
  if (m_ready1)
    BtnCheck->setEnabled(true);
}

void TFmPrimerCheck::SBResetClick() {
  restoreSize();
  m_ready1 = m_ready2 = false;
  ComboBox1->setCurrentIndex(0);
  SBCompP1->setEnabled(false);
  SBCompP2->setEnabled(false);
  BtnCheck->setEnabled(false);
  REP1->clear();
  REP2->clear();
  REPrimerCheckResult->clear();
  REP1->setFocus();
}

void TFmPrimerCheck::paste(SequenceEdit* box) {
  box->replaceSelection(widgets::TrimmedClipboardText());
}

void TFmPrimerCheck::BtnCheckClick() {
  REPrimerCheckResult->setFont(m_main.displayFont());
  REPrimerCheckResult->clear();
  const auto method = static_cast<TmMethod>(ComboBox1->currentIndex());
  auto report = MakeCheckReport(REP1->text(), REP2->text(), method, m_tm.options());
  if (const CheckError* error = std::get_if<CheckError>(&report)) {
    widgets::MessageBox::warning(this, QString::fromStdString(error->message()));
    return;
  }
  REPrimerCheckResult->setText(std::move(std::get<std::string>(report)));
}

}  // namespace strandly::primer
