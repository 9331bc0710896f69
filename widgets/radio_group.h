#pragma once

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

namespace strandly::widgets {

// A framed group of radio buttons addressed by item index, laid out in columns.
class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& title, const QStringList& items, int columns = 1,
             QWidget* parent = nullptr)
      : QGroupBox(title, parent), m_buttons(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
      auto* b = new QRadioButton(items.at(i));
      b->setObjectName(QStringLiteral("%1Item%2").arg(objectName()).arg(i));
      m_buttons->addButton(b, i);
      grid->addWidget(b, i % rows, i / rows);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
  }

  int itemIndex() const { return m_buttons->checkedId(); }
  void setItemIndex(int index) {
    if (QAbstractButton* b = m_buttons->button(index))
      b->setChecked(true);
  }
  QRadioButton* item(int index) const {
    return static_cast<QRadioButton*>(m_buttons->button(index));
  }
  // Places a widget inside an item's row (for "Last [n] bases are G or C.").
  void putBeside(int index, QWidget* widget) {
    auto* grid = static_cast<QGridLayout*>(layout());
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(item(index)), &row, &column, &rowSpan, &columnSpan);
    grid->addWidget(widget, row, column + 1);
  }

 signals:
  void itemClicked(int index);

 private:
  QButtonGroup* m_buttons;
};

}  // namespace strandly::widgets
