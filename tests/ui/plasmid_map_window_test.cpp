// The plasmid map and digest window driven offscreen, on pPCP1, and its commands on a
// stand-in context.
#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "tests/ui/fake_map_page.h"
#include "tests/ui/fake_tool_context.h"

#include "core/alphabet.h"
#include "records/record.h"
#include "restriction/ui/map_view.h"
#include "restriction/ui/plasmid_map_window.h"
#include "restriction/ui/plasmid_tools.h"
#include "widgets/sequence_edit.h"

using namespace strandly::restriction;
using strandly::widgets::SequenceEdit;

namespace {

strandly::records::Record ReadPPCP1() {
  QFile file(QStringLiteral(STRANDLY_PPCP1));
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  auto read = strandly::records::ReadRecords(std::string_view(bytes.constData(), bytes.size()));
  return read.records.at(0);
}

bool HasText(const Drawing& drawing, const std::string& text) {
  for (const DrawItem& item : drawing.Items) {
    if (item.Type == DrawItem::Kind::Text && item.Text == text)
      return true;
  }
  return false;
}

}  // namespace

class PlasmidMapWindowTest : public QObject {
  Q_OBJECT

 private:
  strandly::records::Record m_record;
  std::string m_text;
  std::vector<std::pair<std::int64_t, std::int64_t>> m_selected;

  std::unique_ptr<PlasmidMapWindow> makeWindow() {
    PlasmidMapContext context;
    context.text = [this]() -> std::string_view { return m_text; };
    context.name = [this] { return m_record.name; };
    context.record = [this] { return &m_record; };
    context.shape = [] { return strandly::Topology::Circular; };
    context.select = [this](std::int64_t a, std::int64_t b) { m_selected.push_back({a, b}); };
    context.enzymeFile = STRANDLY_ENZYME_DATA;
    auto window = std::make_unique<PlasmidMapWindow>(std::move(context));
    window->resize(1200, 800);
    window->show();
    window->refresh();
    return window;
  }

  void shoot(QWidget& widget, const char* name) {
    const QByteArray folder = qgetenv("STRANDLY_SHOTS");
    if (!folder.isEmpty())
      widget.grab().save(QString::fromUtf8(folder) + "/" + name);
  }

 private slots:
  void initTestCase() {
    m_record = ReadPPCP1();
    m_text = m_record.sequence;
    strandly::core::ExtractInPlace(m_text, strandly::core::LetterCase::Upper);
  }

  void mapListsFeaturesAndSelectsThem() {
    auto window = makeWindow();
    auto* list = window->findChild<QTreeWidget*>("FeatureList");
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 30);
    QVERIFY(HasText(window->mapDrawing(), "NC_005816"));
    QVERIFY(HasText(window->mapDrawing(), "pla"));
    QVERIFY(HasText(window->mapDrawing(), "HindIII (7835)"));
    // A row of the list selects the feature's range in the DNA page.
    QTreeWidgetItem* pla = list->findItems("pla", Qt::MatchExactly).value(0);
    QVERIFY(pla);
    list->setCurrentItem(pla);
    emit list->itemClicked(pla, 0);
    QCOMPARE(m_selected.back(), (std::pair<std::int64_t, std::int64_t>{6664, 7602}));
    shoot(*window, "plasmid_map_ppcp1.png");
    // The picture takes the window's colours: readable in a dark theme.
    QPalette dark = window->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    window->setPalette(dark);
    QCOMPARE(window->mapDrawing().Background, (Colour{30, 30, 30}));
    shoot(*window, "plasmid_map_ppcp1_dark.png");
    // Twice-cutting enzymes come and go with their box.
    const std::size_t before = window->mapDrawing().Items.size();
    window->findChild<QCheckBox*>("CBDoubleCutters")->setChecked(true);
    QVERIFY(window->mapDrawing().Items.size() > before);
  }

  void digestLanesFragmentsAndGel() {
    auto window = makeWindow();
    window->findChild<QTabWidget*>("MapTabs")->setCurrentIndex(1);
    auto* filter = window->findChild<QLineEdit*>("EdEnzymeFilter");
    auto* enzymes = window->findChild<QListWidget*>("EnzymeList");
    QTest::keyClicks(filter, "ecor");
    int shown = 0;
    for (int k = 0; k < enzymes->count(); ++k)
      shown += enzymes->item(k)->isHidden() ? 0 : 1;
    QVERIFY(shown >= 2 && shown < 10);  // EcoRI, EcoRII, EcoRV
    QVERIFY(window->addLane({"HindIII"}));
    QVERIFY(window->addLane({"EcoRV", "HindIII"}));
    QVERIFY(window->addLane({"EcoRI"}));
    QVERIFY(!window->addLane({"NoSuchI"}));
    QCOMPARE(window->laneCount(), 3);
    // pPCP1 has one HindIII site: the circle opens into one fragment of its full length.
    auto* fragments = window->findChild<QTreeWidget*>("FragmentList");
    window->findChild<QListWidget*>("LaneList")->setCurrentRow(0);
    QCOMPARE(fragments->topLevelItemCount(), 1);
    QCOMPARE(fragments->topLevelItem(0)->text(3), QLocale().toString(9609));
    QVERIFY(HasText(window->gelDrawing(), "EcoRV/HindIII"));
    QVERIFY(HasText(window->gelDrawing(), "10000"));  // the ladder's sizes
    shoot(*window, "digest_gel_three_lanes.png");

    QTemporaryDir dir;
    for (const char* name : {"map.svg", "map.png", "map.pdf"}) {
      const QString path = dir.filePath(name);
      QVERIFY(window->exportPicture(path, false));
      QVERIFY(QFileInfo(path).size() > 500);
    }
    QVERIFY(window->exportPicture(dir.filePath("gel.svg"), true));
    QFile svg(dir.filePath("map.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains(">pla<"));
  }

  void circularCommandFindsSitesAcrossTheOrigin() {
    FakeToolContext context;
    FakeMapPage page(context);
    PlasmidTools tools(context, page.view());
    QAction* circular = nullptr;
    QAction* showMap = nullptr;
    for (QAction* command : context.toolCommands()) {
      if (command->objectName() == "MnuCircular")
        circular = command;
      if (command->objectName() == "MnuPlasmidMap")
        showMap = command;
    }
    QVERIFY(circular && circular->isCheckable());
    QVERIFY(showMap);
    // The map command goes onto the tool bar, the switch into the menu only.
    QVERIFY(context.toolBarCommands() == std::vector<QAction*>{showMap});
    // EcoRI's site GAATTC split by the origin: AATTC ... G.
    SequenceEdit* report = context.pageBox(FakeToolContext::RestrictionMap);
    context.setDna("AATTCTTTTTTTTTG");
    page.view().SBReMapClick();
    const std::string linear = report->text();
    QVERIFY(linear.find("EcoRI [G!AATTC]\nNOT FOUND\n") != std::string::npos);
    circular->setChecked(true);
    context.setDna("AATTCTTTTTTTTTG");
    page.view().SBReMapClick();
    const std::string round = report->text();
    QVERIFY(round.find("EcoRI [G!AATTC]\n15\n") != std::string::npos);
  }
};

QTEST_MAIN(PlasmidMapWindowTest)
#include "plasmid_map_window_test.moc"
