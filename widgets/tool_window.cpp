#include "widgets/tool_window.h"

#include <QKeyEvent>
#include <QMenu>

#include "widgets/accessible_interfaces.h"
#include "widgets/job_runner.h"
#include "widgets/sequence_edit.h"
#include "widgets/tool_context.h"
#include "widgets/window_helpers.h"

namespace strandly::widgets {

ToolWindow::ToolWindow(ToolContext& context, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_context(context) {
  // A screen reader sees the tool window as a window, not as a filler.
  InstallAccessibleInterfaces();
}

void ToolWindow::showOrRaise() {
  if (RaiseIfShown(*this))
    return;
  if (!m_placed) {
    m_placed = true;
    CentreOnScreen(*this);
  }
  show();
  if (QWidget* first = firstFocus())
    first->setFocus();
}

void ToolWindow::applyDisplayFont() {
  for (SequenceEdit* box : m_fontBoxes)
    box->setFont(m_context.displayFont());
}

void ToolWindow::addFontBox(SequenceEdit* box) {
  m_fontBoxes.push_back(box);
  box->setFont(m_context.displayFont());
}

SequenceEdit* ToolWindow::makeResultPane(const char* name) {
  auto* pane = new SequenceEdit;
  pane->setObjectName(name);
  pane->setReadOnly(true);
  pane->setContextMenuProvider([this, pane] {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddMenuItem(menu, "Copy", QKeySequence::Copy, [pane] { pane->copy(); });
    AddMenuItem(menu, "Select All", QKeySequence::SelectAll, [pane] { pane->selectAll(); });
    return menu;
  });
  addFontBox(pane);
  return pane;
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
  // A key event reaches the window only when no control took it (an open list or an item
  // being edited keeps its Esc), and a running job's Esc is a shortcut that comes first.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      (m_jobs == nullptr || !m_jobs->running())) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

JobRunner& ToolWindow::jobs() {
  if (m_jobs == nullptr)
    m_jobs = new JobRunner(this);
  return *m_jobs;
}

}  // namespace strandly::widgets
