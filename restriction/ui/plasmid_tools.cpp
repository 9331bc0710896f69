#include "restriction/ui/plasmid_tools.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QToolBar>

#include "mainwindow/ui/main_window.h"
#include "restriction/enzyme_file.h"
#include "restriction/ui/map_view.h"
#include "restriction/ui/plasmid_map_window.h"
#include "widgets/sequence_edit.h"

namespace strandly::restriction {

using mainwindow::TFmStrandly;

PlasmidTools::PlasmidTools(TFmStrandly& main, RestrictionMapView& restrictionView)
    : m_main(main), m_restrictionView(restrictionView) {
  PlasmidMapContext context;
  context.text = [this]() -> std::string_view { return m_main.dnaText(); };
  context.name = [this]() -> std::string {
    if (const records::Record* r = record(); r != nullptr && !r->name.empty())
      return r->name;
    const QFileInfo file(m_main.windowTitle());
    return file.exists() ? file.completeBaseName().toStdString() : std::string("sequence");
  };
  context.record = [this] { return record(); };
  context.shape = [this] { return shape(); };
  context.select = [this](std::int64_t start, std::int64_t end) {
    const auto length = static_cast<std::int64_t>(m_main.dnaText().size());
    // The page is a line: a range through the origin is shown from its start to the end.
    if (end < start)
      end = length;
    if (start < 1 || start > length || !m_main.requestPage(TFmStrandly::DNA))
      return;
    widgets::SequenceEdit* box = m_main.pageBox(TFmStrandly::DNA);
    box->setSelection(static_cast<qsizetype>(start - 1), static_cast<qsizetype>(end - start + 1));
    m_main.raise();
  };
  context.enzymeFile =
      EnzymeDataPath(QCoreApplication::applicationDirPath().toStdString() + "/");
  m_window = std::make_unique<PlasmidMapWindow>(std::move(context));

  m_circular = new QAction(QStringLiteral("&Circular"), &main);
  m_circular->setObjectName(QStringLiteral("MnuCircular"));
  m_circular->setCheckable(true);
  m_circular->setStatusTip(
      QStringLiteral("Read the sequence as a circle: sites across the origin, plasmid digests"));
  m_showMap = new QAction(QStringLiteral("&Plasmid Map and Digest..."), &main);
  m_showMap->setObjectName(QStringLiteral("MnuPlasmidMap"));
  m_showMap->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  m_showMap->setToolTip(QStringLiteral("Plasmid map and virtual digest"));
  m_showMap->setIconText(QStringLiteral("Map"));

  QMenu* tools = nullptr;
  for (QAction* a : main.menuBar()->actions()) {
    if (a->menu() != nullptr && a->menu()->objectName() == QLatin1String("ToolsMenu"))
      tools = a->menu();
  }
  if (tools == nullptr) {
    tools = new QMenu(QStringLiteral("Tools(&T)"), &main);
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    // Before Option and Help, after the commands on the sequence.
    const QList<QAction*> menus = main.menuBar()->actions();
    QAction* before = menus.size() >= 2 ? menus[menus.size() - 2] : nullptr;
    main.menuBar()->insertMenu(before, tools);
  }
  tools->addAction(m_showMap);
  tools->addAction(m_circular);
  if (auto* bar = main.findChild<QToolBar*>(QStringLiteral("ToolBar"))) {
    bar->addSeparator();
    bar->addAction(m_showMap);
  }

  connect(m_showMap, &QAction::triggered, this, [this] { m_window->showOrRaise(); });
  connect(m_circular, &QAction::toggled, this, [this](bool circular) {
    m_restrictionView.setShape(circular ? Shape::Circular : Shape::Linear);
    if (m_window->isVisible())
      m_window->refresh();
  });
  connect(&main, &TFmStrandly::dnaTextChanged, this, &PlasmidTools::documentChanged);
  documentChanged();
}

PlasmidTools::~PlasmidTools() = default;

Shape PlasmidTools::shape() const {
  return m_circular->isChecked() ? Shape::Circular : Shape::Linear;
}

const records::Record* PlasmidTools::record() {
  // The features hold for the DNA page only while it is the record's own sequence.
  if (!m_record ||
      records::ExtractedLength(*m_record) != static_cast<std::int64_t>(m_main.dnaText().size()))
    return nullptr;
  return &*m_record;
}

void PlasmidTools::documentChanged() {
  // A newly opened file sets the topology from its own header; edits keep the user's choice.
  const QString path = m_main.windowTitle();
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
