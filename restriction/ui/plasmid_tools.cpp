#include "restriction/ui/plasmid_tools.h"

#include <QAction>
#include <QSignalBlocker>

#include "document/save_policy.h"
#include "widgets/data_folder.h"
#include "widgets/tool_context.h"
#include "restriction/enzyme_file.h"
#include "restriction/ui/map_view.h"
#include "restriction/ui/plasmid_map_window.h"
#include "widgets/sequence_edit.h"

namespace strandly::restriction {

using widgets::ToolContext;

PlasmidTools::PlasmidTools(widgets::ToolContext& tools, RestrictionMapView& restrictionView)
    : m_context(tools), m_restrictionView(restrictionView) {
  PlasmidMapContext context;
  context.text = [this]() -> std::string_view { return m_context.dnaText(); };
  context.name = [this]() -> std::string {
    const document::SequenceDocument& doc = m_context.document();
    if (const records::Record* r = doc.singleRecord(); r != nullptr && !r->name.empty())
      return r->name;
    return doc.hasFile() ? document::BaseNameOf(doc.filePath()) : std::string("sequence");
  };
  context.record = [this] { return m_context.document().singleRecord(); };
  context.shape = [this] { return shape(); };
  context.select = [this](std::int64_t start, std::int64_t end) {
    const auto length = static_cast<std::int64_t>(m_context.dnaText().size());
    // The page is a line: a range through the origin is shown from its start to the end.
    if (end < start)
      end = length;
    if (start < 1 || start > length || !m_context.requestPage(ToolContext::DNA))
      return;
    widgets::SequenceEdit* box = m_context.pageBox(ToolContext::DNA);
    box->setSelection(static_cast<qsizetype>(start - 1), static_cast<qsizetype>(end - start + 1));
    m_context.raiseDocument();
  };
  context.enzymeFile = EnzymeDataPath(widgets::DataFolder().toStdString());
  m_window = std::make_unique<PlasmidMapWindow>(std::move(context));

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
  connect(&m_context, &widgets::ToolContext::documentChanged, this,
          &PlasmidTools::documentChanged);
  documentChanged(document::SequenceDocument::TopologyChanged);
}

PlasmidTools::~PlasmidTools() = default;

Topology PlasmidTools::shape() const {
  return m_context.document().topology();
}

void PlasmidTools::documentChanged(unsigned changes) {
  if (changes & document::SequenceDocument::TopologyChanged) {
    const Topology topology = m_context.document().topology();
    const QSignalBlocker quiet(m_circular);
    m_circular->setChecked(topology == Topology::Circular);
    m_restrictionView.setShape(topology);
  }
  if (m_window->isVisible())
    m_window->refresh();
}

}  // namespace strandly::restriction
