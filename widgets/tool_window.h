#pragma once

#include <QWidget>

#include <vector>

namespace strandly::widgets {

class JobRunner;
class SequenceEdit;
class ToolContext;

// What every tool window shares: shown or brought to the front by its command, centred on
// the screen the first time it is shown, its sequence and result boxes in the display
// font, read-only result panes with their Copy / Select All menu, and one job runner for
// its long work.
class ToolWindow : public QWidget {
  Q_OBJECT

 public:
  // Shows the window (centred at its first showing, focus on firstFocus()); a shown window
  // is brought to the front instead, restored when minimised.
  void showOrRaise();
  // Every box registered with addFontBox() takes the display font.
  virtual void applyDisplayFont();

 protected:
  ToolWindow(ToolContext& context, QWidget* parent, Qt::WindowFlags flags = Qt::Window);

  ToolContext& context() const { return m_context; }
  // A read-only result pane with Copy and Select All in its menu, in the display font.
  SequenceEdit* makeResultPane(const char* name);
  void addFontBox(SequenceEdit* box);
  // The window's job runner, made at the first use.
  JobRunner& jobs();
  // The control that takes the focus when the window is shown by showOrRaise().
  virtual QWidget* firstFocus() const { return nullptr; }
  // Whether the next showing is the first (the window is then centred).
  bool placed() const { return m_placed; }
  void setPlaced(bool placed) { m_placed = placed; }
  // Esc closes the window, unless a control used it or a job of the window is running
  // (Esc then cancels the job, and the window stays).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ToolContext& m_context;
  std::vector<SequenceEdit*> m_fontBoxes;
  JobRunner* m_jobs = nullptr;
  bool m_placed = false;
};

}  // namespace strandly::widgets
