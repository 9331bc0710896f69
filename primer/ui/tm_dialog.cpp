#include "primer/ui/tm_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "settings/ui/settings_store.h"
#include "widgets/accessible_names.h"
#include "widgets/message_box.h"
#include "widgets/window_helpers.h"

namespace strandly::primer {

namespace {

// The dialog's two sizes: the salt and formamide fields, and the nearest-neighbour ones.
constexpr QSize kGcSize(468, 173);
constexpr QSize kNnSize(468, 300);

QDoubleSpinBox* NumberBox(const char* name, double low, double high, int decimals, double value) {
  auto* box = new QDoubleSpinBox;
  box->setObjectName(name);
  box->setRange(low, high);
  box->setDecimals(decimals);
  box->setValue(value);
  return box;
}

}  // namespace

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
  saltLabel->setBuddy(Edit_SaltConc);
  formamideLabel->setBuddy(Edit_FConc);
  fields->addWidget(saltLabel, 0, 0);
  fields->addWidget(Edit_SaltConc, 0, 1);
  fields->addWidget(formamideLabel, 1, 0);
  fields->addWidget(Edit_FConc, 1, 1);
  m_gcPanel = new QWidget;
  auto* gcLayout = new QVBoxLayout(m_gcPanel);
  gcLayout->setContentsMargins(0, 0, 0, 0);
  gcLayout->addWidget(formula);
  gcLayout->addSpacing(8);
  gcLayout->addLayout(fields);

  const NnConditions defaults;
  Edit_Na = NumberBox("Edit_Na", 0, 10000, 2, defaults.MonovalentMm);
  Edit_Mg = NumberBox("Edit_Mg", 0, 1000, 2, defaults.MagnesiumMm);
  Edit_Dntp = NumberBox("Edit_Dntp", 0, 1000, 2, defaults.DntpMm);
  Edit_Oligo = NumberBox("Edit_Oligo", 0.01, 1e9, 2, defaults.OligoNm);
  Edit_DgTemp = NumberBox("Edit_DgTemp", -20, 120, 1, TmOptions{}.structureTempC);
  ComboBox_Salt = new QComboBox;
  ComboBox_Salt->setObjectName("ComboBox_Salt");
  ComboBox_Salt->addItems({"SantaLucia 1998", "Owczarzy 2004", "Owczarzy 2008 (Mg2+)"});
  m_nnPanel = new QWidget;
  auto* nn = new QGridLayout(m_nnPanel);
  nn->setContentsMargins(0, 0, 0, 0);
  auto* nnTitle = new QLabel(
      "<b>Nearest neighbour (SantaLucia 1998)</b><br>Mg<sup>2+</sup> and dNTPs count as "
      "Na<sup>+</sup> + 120 x sqrt(Mg<sup>2+</sup> - dNTP) [mM]");
  nnTitle->setTextFormat(Qt::RichText);
  nn->addWidget(nnTitle, 0, 0, 1, 2);
  int row = 1;
  const auto add = [&](const QString& label, QWidget* field) {
    auto* text = new QLabel(label);
    text->setTextFormat(Qt::RichText);
    text->setBuddy(field);
    nn->addWidget(text, row, 0);
    nn->addWidget(field, row, 1);
    ++row;
  };
  add("&Na<sup>+</sup> + K<sup>+</sup> conc. [mM]:", Edit_Na);
  add("M&g<sup>2+</sup> conc. [mM]:", Edit_Mg);
  add("&dNTP conc., all four [mM]:", Edit_Dntp);
  add("O&ligo conc., both strands [nM]:", Edit_Oligo);
  Edit_Oligo->setToolTip(
      "The total strand concentration: both strands of the duplex together, in equal amounts");
  add("&Salt correction:", ComboBox_Salt);
  add("Hairpin and dimer d&G at [deg.C]:", Edit_DgTemp);
  m_nnPanel->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addStretch();
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_gcPanel);
  layout->addWidget(m_nnPanel);
  layout->addStretch();
  layout->addLayout(buttons);
  // Tab order as the fields stand: top to bottom, then the buttons left to right.
  setTabOrder(Edit_SaltConc, Edit_FConc);
  setTabOrder(Edit_FConc, Edit_Na);
  setTabOrder(Edit_Na, Edit_Mg);
  setTabOrder(Edit_Mg, Edit_Dntp);
  setTabOrder(Edit_Dntp, Edit_Oligo);
  setTabOrder(Edit_Oligo, ComboBox_Salt);
  setTabOrder(ComboBox_Salt, Edit_DgTemp);
  setTabOrder(Edit_DgTemp, Button1);
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Button3);
  fitSize(kGcSize);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  widgets::NameControls(*this);
}

TmOptions TFmTm::options() const {
  TmOptions o;
  o.saltConc = Edit_SaltConc->text().toStdString();
  o.formamideConc = Edit_FConc->text().toStdString();
  o.nn.MonovalentMm = Edit_Na->value();
  o.nn.MagnesiumMm = Edit_Mg->value();
  o.nn.DntpMm = Edit_Dntp->value();
  o.nn.OligoNm = Edit_Oligo->value();
  o.nn.Salt = static_cast<SaltCorrection>(ComboBox_Salt->currentIndex());
  o.structureTempC = Edit_DgTemp->value();
  return o;
}

void TFmTm::setNnFields(const NnConditions& c, double structureTempC) {
  Edit_Na->setValue(c.MonovalentMm);
  Edit_Mg->setValue(c.MagnesiumMm);
  Edit_Dntp->setValue(c.DntpMm);
  Edit_Oligo->setValue(c.OligoNm);
  ComboBox_Salt->setCurrentIndex(static_cast<int>(c.Salt));
  Edit_DgTemp->setValue(structureTempC);
}

void TFmTm::setNearestNeighbour(bool nearest) {
  m_nearest = nearest;
  m_gcPanel->setVisible(!nearest);
  m_nnPanel->setVisible(nearest);
  setWindowTitle(nearest ? "Tm calc option for nearest-neighbour method"
                         : "Tm calc option for GC% method");
  fitSize(nearest ? kNnSize : kGcSize);
}

// The designed size, widened where the text needs more (the formula in a wider font
// would otherwise be cut at its end).
void TFmTm::fitSize(QSize designed) {
  setFixedSize(designed.expandedTo(sizeHint()));
}

int TFmTm::execFor(QWidget* opener) {
  const int result = exec();
  // Closing a modal dialog hands the focus to its parent, the main window; the user goes
  // on where the dialog was opened.
  if (opener != nullptr) {
    opener->raise();
    opener->activateWindow();
  }
  return result;
}

void TFmTm::setStore(settings::SettingsStore* store) {
  m_store = store;
  if (store != nullptr) {
    const TmOptions stored = store->loadNearestNeighbour();
    setNnFields(stored.nn, stored.structureTempC);
  }
}

void TFmTm::showEvent(QShowEvent* event) {
  m_savedSalt = Edit_SaltConc->text();
  m_savedFormamide = Edit_FConc->text();
  m_savedNn = options();
  widgets::CentreOnScreen(*this);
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
  // Only the fields on show go back to their defaults.
  if (m_nearest) {
    setNnFields(NnConditions{}, TmOptions{}.structureTempC);
    return;
  }
  Edit_SaltConc->setText(kDefaultSaltConc);
  Edit_FConc->setText(kDefaultFormamideConc);
}

void TFmTm::Button2Click() {
  Edit_SaltConc->setText(m_savedSalt);
  Edit_FConc->setText(m_savedFormamide);
  setNnFields(m_savedNn.nn, m_savedNn.structureTempC);
  reject();
}

void TFmTm::Button3Click() {
  if (m_nearest) {
    const TmOptions o = options();
    if (auto refused = ValidateNnConditions(o.nn)) {
      widgets::MessageBox::information(this, QString::fromStdString(*refused));
      return;
    }
    if (m_store != nullptr) {
      m_store->saveNearestNeighbour(o);
    }
    accept();
    return;
  }
  if (!SaltIsValid(Edit_SaltConc->text().toStdString())) {
    widgets::MessageBox::information(this, kSaltMessage);
    return;
  }
  accept();
}

}  // namespace strandly::primer
