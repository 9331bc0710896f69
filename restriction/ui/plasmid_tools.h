#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "records/record.h"
#include "restriction/circular_scan.h"

class QAction;

namespace strandly::widgets {
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::restriction {

class PlasmidMapWindow;
class RestrictionMapView;

// The plasmid map window's place in the main window: the "Circular" command (checkable, set
// from the file's LOCUS or ID line when a file is opened, then the user's), the Tools menu
// and tool button, and the document's record for the features. The topology is kept here
// per opened file until the document itself carries it.
class PlasmidTools : public QObject {
  Q_OBJECT

 public:
  PlasmidTools(widgets::ToolContext& context, RestrictionMapView& restrictionView);
  ~PlasmidTools() override;

  PlasmidMapWindow& window() { return *m_window; }
  QAction* circularAction() const { return m_circular; }
  Shape shape() const;

 private:
  void documentChanged();
  const records::Record* record();

  widgets::ToolContext& m_context;
  RestrictionMapView& m_restrictionView;
  std::unique_ptr<PlasmidMapWindow> m_window;
  QAction* m_circular = nullptr;
  QAction* m_showMap = nullptr;
  QString m_path;  // the file the topology and record were read from
  QDateTime m_modified;
  std::optional<records::Record> m_record;
};

}  // namespace strandly::restriction
