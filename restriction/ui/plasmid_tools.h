#pragma once

#include <QObject>

#include <memory>

class QAction;

namespace strandly::widgets {
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::restriction {

class PlasmidMapWindow;

// The plasmid map window's place in the main window: the "Circular" command (checkable; it
// shows and sets the document's topology) and the map's command, in the Tools menu and on
// the tool bar.
class PlasmidTools : public QObject {
  Q_OBJECT

 public:
  explicit PlasmidTools(widgets::ToolContext& context);
  ~PlasmidTools() override;

  PlasmidMapWindow& window() { return *m_window; }
  QAction* circularAction() const { return m_circular; }

 private:
  void documentChanged(unsigned changes);

  widgets::ToolContext& m_context;
  std::unique_ptr<PlasmidMapWindow> m_window;
  QAction* m_circular = nullptr;
  QAction* m_showMap = nullptr;
};

}  // namespace strandly::restriction
