#include "widgets/accessible_names.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QWidget>

namespace strandly::widgets {
namespace {

// A label's text as it is read: without rich-text markup and the '&' of its mnemonic.
QString PlainLabelText(const QLabel& label) {
  QString text = label.text();
  if (label.textFormat() == Qt::RichText || Qt::mightBeRichText(text))
    text = QTextDocumentFragment::fromHtml(text).toPlainText();
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return text.trimmed().remove(QRegularExpression(QStringLiteral("\\s*:$")));
}

// The text of the tab whose page holds `widget` (a box that fills a page is named by it).
QString TabText(const QWidget& widget) {
  for (const QWidget* page = &widget; page != nullptr; page = page->parentWidget()) {
    // A page of a tab widget sits in its stack, whose parent is the tab widget.
    const QWidget* stack = page->parentWidget();
    auto* tabs =
        stack != nullptr ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs == nullptr)
      continue;
    const int index = tabs->indexOf(const_cast<QWidget*>(page));
    if (index >= 0)
      return tabs->tabText(index).remove(QLatin1Char('&'));
  }
  return {};
}

}  // namespace

void NameControls(QWidget& window) {
  // Buddies first: a label names the control it stands for.
  for (QLabel* label : window.findChildren<QLabel*>()) {
    QWidget* buddy = label->buddy();
    if (buddy != nullptr && buddy->accessibleName().isEmpty())
      buddy->setAccessibleName(PlainLabelText(*label));
  }
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  for (QWidget* w : widgets) {
    const QString hint = w->toolTip().isEmpty() ? w->statusTip() : w->toolTip();
    if (w->accessibleName().isEmpty()) {
      QString name;
      if (auto* button = qobject_cast<QAbstractButton*>(w))
        name = button->text().remove(QRegularExpression(QStringLiteral("&(?!&)")));
      if (name.isEmpty())
        name = hint;
      if (name.isEmpty())
        name = TabText(*w);
      if (!name.isEmpty())
        w->setAccessibleName(name);
    }
    if (w->accessibleDescription().isEmpty() && !hint.isEmpty())
      w->setAccessibleDescription(hint);
  }
}

}  // namespace strandly::widgets
