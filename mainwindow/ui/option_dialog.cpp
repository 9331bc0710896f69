#include "mainwindow/ui/option_dialog.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "mainwindow/ui/reference_window.h"

namespace strandly::mainwindow {
namespace {

// A spin box whose value changes only through its arrows, the arrow keys, Page Up/Down and
// the mouse wheel: the counts must stay on their steps, so the text is not typed into.
class ArrowSpinBox : public QSpinBox {
 public:
  ArrowSpinBox(const char* name, int minimum, int maximum, int step, QWidget* parent)
      : QSpinBox(parent) {
    setObjectName(name);
    setRange(minimum, maximum);
    setSingleStep(step);
    setAlignment(Qt::AlignRight);
    lineEdit()->setReadOnly(true);
  }
};

QGroupBox* Group(const char* title, QSpinBox* box, QWidget* parent) {
  auto* group = new QGroupBox(title, parent);
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(box);
  layout->addStretch();
  return group;
}

}  // namespace

TOptionDlg::TOptionDlg(settings::AppSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_settings(settings) {
  setObjectName("OptionDlg");
  setWindowTitle("Options");
  setModal(true);

  m_codons = new ArrowSpinBox("SECodons", settings::kMinCodonsPerLine, settings::kMaxCodonsPerLine,
                              1, this);
  m_dnaPerLine = new ArrowSpinBox("SpinEdit1", settings::kMinResiduesPerLine,
                                  settings::kMaxResiduesPerLine, 10, this);
  m_aaPerLine = new ArrowSpinBox("SpinEdit2", settings::kMinResiduesPerLine,
                                 settings::kMaxResiduesPerLine, 10, this);
  for (QSpinBox* box : {m_codons, m_dnaPerLine, m_aaPerLine}) {
    box->setMinimumWidth(70);
  }

  m_ok = new QPushButton("Done", this);
  m_ok->setObjectName("OKBtn");
  m_ok->setDefault(true);
  QFont bold = m_ok->font();
  bold.setBold(true);
  m_ok->setFont(bold);
  connect(m_ok, &QPushButton::clicked, this, &TOptionDlg::OKBtnClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Group("Codon numbers per line in DNA/AminoAcid page", m_codons, this));
  layout->addWidget(Group("Nucleic acid residues per line in DNA/Number page", m_dnaPerLine, this));
  layout->addWidget(Group("Amino acid residues per line in AA/Number page", m_aaPerLine, this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  FormCreate();
}

void TOptionDlg::FormCreate() {
  // QSpinBox::setValue clamps to the range.
  m_codons->setValue(m_settings.codonsPerLine);
  m_dnaPerLine->setValue(m_settings.dnaPerLine);
  m_aaPerLine->setValue(m_settings.aaPerLine);
}

void TOptionDlg::OKBtnClick() {
  m_settings.codonsPerLine = m_codons->value();
  m_settings.dnaPerLine = m_dnaPerLine->value();
  m_settings.aaPerLine = m_aaPerLine->value();
  accept();
}

void TOptionDlg::done(int result) {
  QDialog::done(result);
  FormCreate();
}

void TOptionDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(*this);
}

}  // namespace strandly::mainwindow
