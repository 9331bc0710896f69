#include "restriction/ui/plasmid_tools.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QToolBar>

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
    if (const records::Record* r = record(); r != nullptr && !r->name.empty())
      return r->name;
    const QFileInfo file(m_context.documentTitle());
    return file.exists() ? file.completeBaseName().toStdString() : std::string("sequence");
  };
  context.record = [this] { return record(); };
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
  context.enzymeFile =
      EnzymeDataPath(QCoreApplication::applicationDirPath().toStdString() + "/");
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
    m_restrictionView.setShape(circular ? Shape::Circular : Shape::Linear);
    if (m_window->isVisible())
      m_window->refresh();
  });
  connect(&m_context, &widgets::ToolContext::dnaTextChanged, this, &PlasmidTools::documentChanged);
  documentChanged();
}

PlasmidTools::~PlasmidTools() = default;

Shape PlasmidTools::shape() const {
  return m_circular->isChecked() ? Shape::Circular : Shape::Linear;
}

const records::Record* PlasmidTools::record() {
  // The features hold for the DNA page only while it is the record's own sequence.
  if (!m_record ||
      records::ExtractedLength(*m_record) != static_cast<std::int64_t>(m_context.dnaText().size()))
    return nullptr;
  return &*m_record;
}

void PlasmidTools::documentChanged() {
  // A newly opened file sets the topology from its own header; edits keep the user's choice.
  const QString path = m_context.documentTitle();
  const QFileInfo info(path);
  const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
  if (path == m_path && modified == m_modified)
    return;
  m_path = path;
  m_modified = modified;
  m_record.reset();
  if (info.exists() && info.isFile() && info.size() < (1ll << 31)) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      if (records::DetectFormat(text) != records::RecordFormat::PlainText) {
        records::ReadResult read = records::ReadRecords(text);
        if (!read.records.empty())
          m_record = std::move(read.records.front());
      }
    }
  }
  m_circular->setChecked(m_record && m_record->topology == records::Topology::Circular);
  if (m_window->isVisible())
    m_window->refresh();
}

}  // namespace strandly::restriction
