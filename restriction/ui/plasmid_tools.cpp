#include "restriction/ui/plasmid_tools.h"

#include <QAction>
#include <QSignalBlocker>

#include "document/sequence_document.h"
#include "restriction/ui/plasmid_map_window.h"
#include "widgets/tool_context.h"

namespace strandly::restriction {

using widgets::ToolContext;

PlasmidTools::PlasmidTools(ToolContext& context)
    : m_context(context), m_window(std::make_unique<PlasmidMapWindow>(context)) {
  m_circular = new QAction(QStringLiteral("&Circular"), this);
  m_circular->setObjectName(QStringLiteral("MnuCircular"));
  m_circular->setCheckable(true);
  m_circular->setStatusTip(
      QStringLiteral("Read the sequence as a circle: sites across the origin, plasmid digests"));
  m_showMap = new QAction(QStringLiteral("&Plasmid Map and Digest..."), this);
  m_showMap->setObjectName(QStringLiteral("MnuPlasmidMap"));
  m_showMap->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  m_showMap->setToolTip(QStringLiteral("Plasmid map and virtual digest"));
  m_showMap->setIconText(QStringLiteral("Map"));

  m_context.addToolCommand(m_showMap, true);
  m_context.addToolCommand(m_circular, false);

  connect(m_showMap, &QAction::triggered, this, [this] { m_window->showOrRaise(); });
  connect(m_circular, &QAction::toggled, this, [this](bool circular) {
    m_context.setTopology(circular ? Topology::Circular : Topology::Linear);
  });
  connect(&m_context, &widgets::ToolContext::documentChanged, this, &PlasmidTools::documentChanged);
  documentChanged(document::SequenceDocument::TopologyChanged);
}

PlasmidTools::~PlasmidTools() = default;

void PlasmidTools::documentChanged(unsigned changes) {
  // The command shows the document's topology; the map window follows the document itself.
  if (changes & document::SequenceDocument::TopologyChanged) {
    const QSignalBlocker quiet(m_circular);
    m_circular->setChecked(m_context.document().topology() == Topology::Circular);
  }
}

}  // namespace strandly::restriction
