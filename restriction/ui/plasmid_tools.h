#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "records/record.h"
#include "restriction/circular_scan.h"

class QAction;

namespace strandly::widgets {
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::restriction {

class PlasmidMapWindow;
class RestrictionMapView;

// The plasmid map window's place in the main window: the "Circular" command (checkable; it
// shows and sets the document's topology), the Tools menu and tool button.
class PlasmidTools : public QObject {
  Q_OBJECT

 public:
  PlasmidTools(widgets::ToolContext& context, RestrictionMapView& restrictionView);
  ~PlasmidTools() override;

  PlasmidMapWindow& window() { return *m_window; }
  QAction* circularAction() const { return m_circular; }
  Topology shape() const;

 private:
  void documentChanged(unsigned changes);

  widgets::ToolContext& m_context;
  RestrictionMapView& m_restrictionView;
  std::unique_ptr<PlasmidMapWindow> m_window;
  QAction* m_circular = nullptr;
  QAction* m_showMap = nullptr;
};

}  // namespace strandly::restriction
