#include "search/ui/selector_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

#include "widgets/accessible_names.h"
#include "widgets/sequence_edit.h"
#include "widgets/tool_context.h"
#include "widgets/window_helpers.h"

namespace strandly::search {

using widgets::ToolContext;

TFm_Selector::TFm_Selector(widgets::ToolContext& context, QWidget* parent)
    : ToolWindow(context, parent,
                 Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_context(context) {
  setObjectName("Fm_Selector");
  setWindowTitle("Selector");
  Edit_SelStart = new QLineEdit("0");
  Edit_SelStart->setObjectName("Edit_SelStart");
  Edit_SelStart->setAccessibleName("First position");
  Label1 = new QLabel("-");
  Label1->setObjectName("Label1");
  Edit_SelEnd = new QLineEdit("0");
  Edit_SelEnd->setObjectName("Edit_SelEnd");
  Edit_SelEnd->setAccessibleName("Last position");
  Btn_Selector = new QPushButton("Select");
  Btn_Selector->setObjectName("Btn_Selector");
  Btn_Selector->setEnabled(false);
  Btn_Selector->setDefault(true);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 8, 8, 8);
  row->addWidget(Edit_SelStart, 1);
  row->addWidget(Label1);
  row->addWidget(Edit_SelEnd, 1);
  row->addWidget(Btn_Selector);
  setFixedSize(301, 50);

  for (QLineEdit* edit : {Edit_SelStart, Edit_SelEnd}) {
    // Digits come in through the key handler only: no paste, no drops, no menu.
    edit->installEventFilter(this);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setDragEnabled(false);
    edit->setAcceptDrops(false);
    edit->setAlignment(Qt::AlignRight);
    connect(edit, &QLineEdit::textChanged, this, [this] { editChanged(); });
  }
  connect(Btn_Selector, &QPushButton::clicked, this, [this] { Btn_SelectorClick(); });
  widgets::NameControls(*this);
}

void TFm_Selector::resetEdits() {
  Edit_SelStart->setText("0");
  Edit_SelEnd->setText("0");
}

std::optional<qint64> TFm_Selector::valueOf(const QLineEdit* edit) {
  bool ok = false;
  const qint64 v = edit->text().toLongLong(&ok);
  if (!ok)
    return std::nullopt;
  return v;
}

bool TFm_Selector::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit == nullptr || event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
      key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Home ||
      key->key() == Qt::Key_End || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
      key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape ||
      key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
    return false;  // the box handles these as usual
  }
  const QString text = key->text();
  if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128) {
    QString value = edit->text();
    int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (value == QLatin1String("0")) {
      value = text;
      at = 0;
    } else {
      value.insert(at, text);
    }
    // The positions are 32-bit numbers: a digit that would leave that range is refused.
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (!ok || value.size() > 10 || v > std::numeric_limits<std::int32_t>::max())
      return true;
    edit->setText(value);
    edit->setCursorPosition(at + 1);
    return true;
  }
  // Every other character, and paste or cut, is ignored.
  return !text.isEmpty() || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut);
}

void TFm_Selector::editChanged() {
  for (QLineEdit* edit : {Edit_SelStart, Edit_SelEnd}) {
    if (edit->text().isEmpty()) {
      const QSignalBlocker block(edit);
      edit->setText("0");
      edit->setCursorPosition(1);
    }
  }
  const auto s = valueOf(Edit_SelStart);
  const auto e = valueOf(Edit_SelEnd);
  Btn_Selector->setEnabled(s && e && *e > *s);
}

void TFm_Selector::Btn_SelectorClick() {
  widgets::SequenceEdit* box = m_context.activeBox();
  if (box == nullptr)
    return;
  const auto sv = valueOf(Edit_SelStart);
  const auto ev = valueOf(Edit_SelEnd);
  if (!sv || !ev)
    return;
  const qint64 t = box->length();
  // Position 0 is taken as 1: the first character.
  const qint64 s = std::max<qint64>(*sv, 1);
  const qint64 e = *ev;
  const qint64 start = std::max<qint64>(0, s <= t ? s - 1 : t - 1);
  qint64 length = 0;
  if (e <= t) {
    length = e - s + 1;
  } else {
    Edit_SelEnd->setText(QString::number(t));
    // The end box now shows T: select up to it, as it says.
    length = s > t ? 0 : t - s + 1;
  }
  if (s > t)
    Edit_SelStart->setText(QString::number(t));
  box->setSelection(start, std::max<qint64>(0, length));
}

}  // namespace strandly::search
