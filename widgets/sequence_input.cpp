#include "widgets/sequence_input.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/alphabet.h"
#include "widgets/busy_cursor.h"
#include "widgets/sequence_edit.h"
#include "widgets/window_helpers.h"

namespace strandly::widgets {

SequenceInput::SequenceInput(const Names& names, const QString& label, ResetPlace resetPlace,
                             QWidget* parent)
    : QWidget(parent) {
  m_label = new QLabel(label);
  m_box = new SequenceEdit;
  m_box->setObjectName(names.box);
  m_label->setBuddy(m_box);
  m_upper = MakeToolButton(names.upper, "Base extraction (upper case)", "base_upper");
  m_lower = MakeToolButton(names.lower, "Base extraction (lower case)", "base_lower");
  m_complement = MakeToolButton(names.complement, "Complement", "complement");
  if (names.reset != nullptr)
    m_reset = MakeToolButton(names.reset, "Reset", "reset");

  auto* tools = new QHBoxLayout;
  tools->setSpacing(2);
  tools->addWidget(m_label);
  tools->addStretch();
  if (m_reset != nullptr && resetPlace == ResetPlace::First)
    tools->addWidget(m_reset);
  for (QToolButton* b : {m_upper, m_lower, m_complement})
    tools->addWidget(b);
  constexpr int kResetGap = 12;
  if (m_reset != nullptr && resetPlace == ResetPlace::Last) {
    tools->addSpacing(kResetGap);
    tools->addWidget(m_reset);
  } else if (resetPlace == ResetPlace::RoomOnly) {
    // The gap, the spacing before the button and the button itself (a spacer at the end
    // takes no spacing of its own).
    tools->addSpacing(kResetGap + tools->spacing() + m_complement->sizeHint().width());
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addLayout(tools);
  layout->addWidget(m_box, 1);
  // The box comes first for Tab: typing the sequence is the first thing to do.
  setTabOrder(m_box, m_upper);
  setTabOrder(m_upper, m_lower);
  setTabOrder(m_lower, m_complement);
  if (m_reset != nullptr)
    setTabOrder(m_complement, m_reset);
  setFocusProxy(m_box);

  for (QToolButton* b : {m_upper, m_lower, m_complement})
    b->setEnabled(false);

  connect(m_upper, &QToolButton::clicked, this, [this] { extractClick(true); });
  connect(m_lower, &QToolButton::clicked, this, [this] { extractClick(false); });
  connect(m_complement, &QToolButton::clicked, this, [this] { complementClick(); });
  if (m_reset != nullptr)
    connect(m_reset, &QToolButton::clicked, this, &SequenceInput::resetClicked);
  connect(m_box, &SequenceEdit::textChanged, this, [this] { textChanged(); });

  m_box->setKeyPressHook([this](QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
      paste();
      return true;
    }
    if (m_enter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
      m_enter();
      return true;
    }
    return false;
  });
  m_box->setContextMenuProvider([this] {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddMenuItem(menu, "Copy", QKeySequence::Copy, [this] { m_box->copy(); });
    AddMenuItem(menu, "Cut", QKeySequence::Cut, [this] { m_box->cut(); });
    AddMenuItem(menu, "Paste", QKeySequence::Paste, [this] { paste(); });
    AddMenuItem(menu, "Select All", QKeySequence::SelectAll, [this] { m_box->selectAll(); });
    return menu;
  });
}

void SequenceInput::clear() {
  m_box->clear();
  m_cleaned = false;
  for (QToolButton* b : {m_upper, m_lower, m_complement})
    b->setEnabled(false);
}

void SequenceInput::setText(const std::string& text) {
  m_box->setText(std::string_view(text));
  m_box->setSelection(m_box->length(), 0);
}

void SequenceInput::textChanged() {
  if (m_ignore && m_ignore())
    return;
  m_cleaned = false;
  const bool has = m_box->length() != 0;
  m_upper->setEnabled(has);
  m_lower->setEnabled(has);
  m_complement->setEnabled(false);
  emit edited();
}

void SequenceInput::extractClick(bool upper) {
  BusyCursor busy;
  std::string bases = core::ExtractBases(m_box->text());
  if (upper) {
    core::ToUpperAscii(bases);
  } else {
    core::ToLowerAscii(bases);
  }
  setText(bases);
  const bool empty = bases.empty();
  m_upper->setEnabled(false);
  m_lower->setEnabled(false);
  m_complement->setEnabled(!empty);
  m_cleaned = true;
  emit extracted(upper, empty);
}

void SequenceInput::complementClick() {
  BusyCursor busy;
  setText(core::ReverseComplement(m_box->text()));
  m_complement->setEnabled(false);
  m_upper->setEnabled(true);
  m_lower->setEnabled(true);
  m_cleaned = true;
  emit complemented();
}

void SequenceInput::paste() {
  BusyCursor busy;
  m_box->replaceSelection(TrimmedClipboardText());
}

}  // namespace strandly::widgets
