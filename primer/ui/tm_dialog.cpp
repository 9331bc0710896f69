#include "primer/ui/tm_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "mainwindow/ui/reference_window.h"
#include "widgets/message_box.h"

namespace strandly::primer {

TFmTm::TFmTm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("FmTm");
  setWindowTitle("Tm calc option for GC% method");
  setModal(true);

  // The formula, with "10" as a subscript and "+" as superscripts.
  auto* formula = new QLabel(
      "<b>Tm = 81.5 + 16.6 x log<sub>10</sub> [Na<sup>+</sup> + K<sup>+</sup>] + 0.41 x ( GC% ) "
      "- 500 / L - 0.62 x F</b>");
  formula->setObjectName("LabelFormula");
  formula->setTextFormat(Qt::RichText);
  auto* saltLabel = new QLabel("Monovalent cation (Na<sup>+</sup> + K<sup>+</sup>) conc. [mol/L]:");
  saltLabel->setTextFormat(Qt::RichText);
  auto* formamideLabel = new QLabel("Formamide conc. [mol/L]:");

  Edit_SaltConc = new QLineEdit(kDefaultSaltConc);
  Edit_SaltConc->setObjectName("Edit_SaltConc");
  Edit_FConc = new QLineEdit(kDefaultFormamideConc);
  Edit_FConc->setObjectName("Edit_FConc");
  Button1 = new QPushButton("Default");
  Button1->setObjectName("Button1");
  Button2 = new QPushButton("Cancel");
  Button2->setObjectName("Button2");
  Button3 = new QPushButton("OK");
  Button3->setObjectName("Button3");
  Button3->setDefault(true);

  auto* fields = new QGridLayout;
  fields->addWidget(saltLabel, 0, 0);
  fields->addWidget(Edit_SaltConc, 0, 1);
  fields->addWidget(formamideLabel, 1, 0);
  fields->addWidget(Edit_FConc, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addStretch();
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(formula);
  layout->addSpacing(8);
  layout->addLayout(fields);
  layout->addStretch();
  layout->addLayout(buttons);
  // Tab order: the buttons first, then the fields.
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Button3);
  setTabOrder(Button3, Edit_SaltConc);
  setTabOrder(Edit_SaltConc, Edit_FConc);
  setFixedSize(468, 173);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

TmOptions TFmTm::options() const {
  return TmOptions{Edit_SaltConc->text().toStdString(), Edit_FConc->text().toStdString()};
}

void TFmTm::showEvent(QShowEvent* event) {
  m_savedSalt = Edit_SaltConc->text();
  m_savedFormamide = Edit_FConc->text();
  mainwindow::CentreOnScreen(*this);
  QDialog::showEvent(event);
}

void TFmTm::keyPressEvent(QKeyEvent* event) {
  // Escape is Cancel: the texts go back to what they were.
  if (event->key() == Qt::Key_Escape) {
    Button2Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFmTm::Button1Click() {
  Edit_SaltConc->setText(kDefaultSaltConc);
  Edit_FConc->setText(kDefaultFormamideConc);
}

void TFmTm::Button2Click() {
  Edit_SaltConc->setText(m_savedSalt);
  Edit_FConc->setText(m_savedFormamide);
  reject();
}

void TFmTm::Button3Click() {
  if (!SaltIsValid(Edit_SaltConc->text().toStdString())) {
    widgets::MessageBox::information(this, kSaltMessage);
    return;
  }
  accept();
}

}  // namespace strandly::primer
