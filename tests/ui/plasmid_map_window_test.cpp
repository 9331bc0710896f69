// The plasmid map and digest window driven offscreen on a stand-in context: pPCP1 with its
// features, the digest lanes and the gel, the window following every change of the
// document, and its commands.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "tests/ui/fake_tool_context.h"

#include "core/alphabet.h"
#include "records/record.h"
#include "restriction/ui/map_view.h"
#include "restriction/ui/plasmid_map_window.h"
#include "restriction/ui/plasmid_tools.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using namespace strandly::restriction;
using strandly::Topology;
using strandly::widgets::SequenceEdit;

namespace {

std::string ReadFile(const char* path) {
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// What base extraction leaves of a file's text: its sequence lines' letters, upper case.
std::string ExtractedBases(std::string_view fileText) {
  std::string bases = strandly::records::SequenceLines(fileText);
  strandly::core::ExtractInPlace(bases, strandly::core::LetterCase::Upper);
  return bases;
}

// Opens a file into the stand-in's DNA page as Open does, then extracts its bases.
void OpenAndExtract(FakeToolContext& context, const char* path) {
  const std::string text = ReadFile(path);
  context.openFile(path, text);
  context.setDna(ExtractedBases(text));
}

// A circular GenBank record of `length` bases (ACGT repeated) with `count` genes, every other
// one on the complementary strand, each named by its number.
std::string GenBankWithFeatures(int count, std::int64_t length) {
  std::string text = "LOCUS       many_features " + std::to_string(length) +
                     " bp    DNA     circular SYN 01-JAN-2000\n"
                     "FEATURES             Location/Qualifiers\n";
  text.reserve(static_cast<std::size_t>(count) * 70 + static_cast<std::size_t>(length) * 2);
  for (int k = 0; k < count; ++k) {
    const std::int64_t start = 1 + (static_cast<std::int64_t>(k) * 7) % (length - 400);
    const std::string range = std::to_string(start) + ".." + std::to_string(start + 299);
    text += "     gene            " + (k % 2 ? "complement(" + range + ")" : range) + "\n";
    text += "                     /gene=\"g" + std::to_string(k) + "\"\n";
  }
  text += "ORIGIN\n";
  for (std::int64_t at = 0; at < length; at += 60) {
    text += std::string(9 - std::to_string(at + 1).size(), ' ') + std::to_string(at + 1);
    for (std::int64_t k = at; k < std::min(length, at + 60); ++k) {
      if ((k - at) % 10 == 0)
        text += ' ';
      text += "acgt"[k % 4];
    }
    text += '\n';
  }
  text += "//\n";
  return text;
}

bool HasText(const Drawing& drawing, const std::string& text) {
  for (const DrawItem& item : drawing.Items) {
    if (item.Type == DrawItem::Kind::Text && item.Text == text)
      return true;
  }
  return false;
}

// Any text of the drawing holds `part` (a linear map writes its name with its length).
bool Mentions(const Drawing& drawing, const std::string& part) {
  for (const DrawItem& item : drawing.Items) {
    if (item.Type == DrawItem::Kind::Text && item.Text.find(part) != std::string::npos)
      return true;
  }
  return false;
}

// The smallest text of a picture as its view shows it: the view scales the picture to fit.
double SmallestShownText(const QWidget* view, const Drawing& drawing) {
  if (drawing.Width <= 0 || drawing.Height <= 0)
    return 0;
  const double scale = std::min(view->width() / drawing.Width, view->height() / drawing.Height);
  double smallest = 1e9;
  for (const DrawItem& item : drawing.Items) {
    if (item.Type == DrawItem::Kind::Text)
      smallest = std::min(smallest, item.FontSize * scale);
  }
  return smallest;
}

}  // namespace

class PlasmidMapWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FakeToolContext> m_context;
  std::unique_ptr<PlasmidMapWindow> m_window;

  // The window on pPCP1 (circular, 30 features on the map), opened and extracted.
  void showPPCP1() {
    OpenAndExtract(*m_context, STRANDLY_PPCP1);
    QCOMPARE(m_context->document().topology(), Topology::Circular);
    m_window->resize(1200, 800);
    m_window->showOrRaise();
  }

  static constexpr int kManyFeatures = 100000;
  static constexpr std::int64_t kManyBases = 300000;
  // The window shown on a record of 100,000 features, opened and extracted: its map is
  // being made on the worker.
  void showManyFeatures() {
    static const std::string text = GenBankWithFeatures(kManyFeatures, kManyBases);
    m_context->openFile("many_features.gb", text);
    m_window->showOrRaise();
    m_context->setDna(ExtractedBases(text));
  }

  QString mapStatus() const { return m_window->findChild<QLabel*>("MapStatus")->text(); }
  QString gelStatus() const { return m_window->findChild<QLabel*>("GelStatus")->text(); }
  // The lengths in the fragment list (the current lane's), as shown.
  QStringList fragmentLengths() const {
    auto* list = m_window->findChild<QTreeWidget*>("FragmentList");
    QStringList lengths;
    for (int k = 0; k < list->topLevelItemCount(); ++k)
      lengths << list->topLevelItem(k)->text(3);
    return lengths;
  }
  static QString bp(qlonglong n) { return QLocale().toString(n) + " bp"; }

  void shoot(QWidget& widget, const char* name) {
    const QByteArray folder = qgetenv("STRANDLY_SHOTS");
    if (!folder.isEmpty())
      widget.grab().save(QString::fromUtf8(folder) + "/" + name);
  }

 private slots:
  void init() {
    strandly::widgets::MessageBox::setNonInteractive(true);
    m_context = std::make_unique<FakeToolContext>();
    m_window = std::make_unique<PlasmidMapWindow>(*m_context);
  }
  void cleanup() {
    strandly::widgets::ClearFileDialogAnswers();
    m_window.reset();
    m_context.reset();
  }

  void mapListsFeaturesAndSelectsThem() {
    showPPCP1();
    auto* list = m_window->findChild<QTreeWidget*>("FeatureList");
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 30);
    QVERIFY(HasText(m_window->mapDrawing(), "NC_005816"));
    QVERIFY(HasText(m_window->mapDrawing(), "pla"));
    QVERIFY(HasText(m_window->mapDrawing(), "HindIII (7835)"));
    QVERIFY2(mapStatus().startsWith("Circular, " + bp(9609) + ", 30 features"),
             qPrintable(mapStatus()));
    // A row of the list selects the feature's range in the DNA page.
    QTreeWidgetItem* pla = list->findItems("pla", Qt::MatchExactly).value(0);
    QVERIFY(pla);
    list->setCurrentItem(pla);
    emit list->itemClicked(pla, 0);
    SequenceEdit* dna = m_context->pageBox(FakeToolContext::DNA);
    QCOMPARE(dna->selectionStart(), qsizetype(6663));
    QCOMPARE(dna->selectionLength(), qsizetype(7602 - 6664 + 1));
    QCOMPARE(m_context->documentRaises(), 1);
    shoot(*m_window, "plasmid_map_ppcp1.png");
    // The picture takes the window's colours: readable in a dark theme.
    QPalette dark = m_window->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    m_window->setPalette(dark);
    QCOMPARE(m_window->mapDrawing().Background, (Colour{30, 30, 30}));
    shoot(*m_window, "plasmid_map_ppcp1_dark.png");
    // Twice-cutting enzymes come and go with their box.
    const std::size_t before = m_window->mapDrawing().Items.size();
    m_window->findChild<QCheckBox*>("CBDoubleCutters")->setChecked(true);
    QVERIFY(m_window->mapDrawing().Items.size() > before);
  }

  // At the window's own size the map and the gel with four lanes show their text at 9 px
  // or more (they are laid out at their views' sizes, not made large and scaled down), lane
  // names whole; after the window is made smaller the pictures are laid out again.
  void picturesAreReadableAtTheWindowsSize() {
    OpenAndExtract(*m_context, STRANDLY_PPCP1);
    m_window->showOrRaise();
    auto* mapView = m_window->findChild<QWidget*>("MapView");
    QTRY_VERIFY2(SmallestShownText(mapView, m_window->mapDrawing()) >= 9,
                 qPrintable(QString::number(SmallestShownText(mapView, m_window->mapDrawing()))));
    shoot(*m_window, "plasmid_map_ppcp1_default_size.png");
    m_window->findChild<QTabWidget*>("MapTabs")->setCurrentIndex(1);
    m_window->setLadderIndex(2);  // Lambda HindIII: the longest ladder name
    QVERIFY(m_window->addLane({"HindIII"}));
    QVERIFY(m_window->addLane({"EcoRV", "HindIII"}));
    QVERIFY(m_window->addLane({"EcoRI"}));
    QVERIFY(m_window->addLane({"BamHI", "PstI", "SalI"}));
    auto* gelView = m_window->findChild<QWidget*>("GelView");
    QTRY_VERIFY2(SmallestShownText(gelView, m_window->gelDrawing()) >= 9,
                 qPrintable(QString::number(SmallestShownText(gelView, m_window->gelDrawing()))));
    for (const DrawItem& item : m_window->gelDrawing().Items)
      QVERIFY2(item.Text.find('~') == std::string::npos, item.Text.c_str());
    QVERIFY(Mentions(m_window->gelDrawing(), "Lambda"));
    QVERIFY(Mentions(m_window->gelDrawing(), "HindIII"));
    shoot(*m_window, "digest_gel_four_lanes.png");
    m_window->resize(1000, 680);
    QTRY_COMPARE(m_window->gelDrawing().Height, double(gelView->height()));
    QVERIFY(SmallestShownText(gelView, m_window->gelDrawing()) >= 9);
    m_window->findChild<QTabWidget*>("MapTabs")->setCurrentIndex(0);
    QTRY_COMPARE(m_window->mapDrawing().Height, double(mapView->height()));
    QVERIFY(SmallestShownText(mapView, m_window->mapDrawing()) >= 9);
    // pUC18 as a circle: its cloning site crowds a dozen cut sites into 60 bases.
    OpenAndExtract(*m_context, STRANDLY_PUC18);
    m_context->setTopology(Topology::Circular);
    QVERIFY2(mapStatus().startsWith("Circular, " + bp(2686)), qPrintable(mapStatus()));
    QVERIFY(SmallestShownText(mapView, m_window->mapDrawing()) >= 9);
    QVERIFY(Mentions(m_window->mapDrawing(), "HindIII (2283)"));
    shoot(*m_window, "plasmid_map_puc18_circular.png");
  }

  // The list shows each location as written: a site, a partial end, order() and a join
  // through the origin keep their form.
  void featureListShowsLocationsAsWritten() {
    std::string text =
        "LOCUS       sites 10000 bp    DNA     circular SYN 01-JAN-2000\n"
        "FEATURES             Location/Qualifiers\n"
        "     misc_feature    5933^5934\n                     /label=\"site\"\n"
        "     CDS             <111..2000\n                     /label=\"partial\"\n"
        "     misc_feature    order(10..20,30..40)\n                     /label=\"ordered\"\n"
        "     CDS             complement(join(9791..10000,1..955))\n"
        "                     /label=\"origin\"\n"
        "ORIGIN\n";
    for (int at = 0; at < 10000; at += 60) {
      text += std::string(9 - std::to_string(at + 1).size(), ' ') + std::to_string(at + 1);
      for (int k = at; k < std::min(10000, at + 60); k += 10)
        text += " acgtacgtac";
      text += "\n";
    }
    text += "//\n";
    m_context->openFile("sites.gb", text);
    m_context->setDna(ExtractedBases(text));
    m_window->showOrRaise();
    auto* list = m_window->findChild<QTreeWidget*>("FeatureList");
    QCOMPARE(list->topLevelItemCount(), 4);
    const std::pair<const char*, const char*> rows[] = {
        {"site", "5,933^5,934"},
        {"partial", "<111..2,000"},
        {"ordered", "order(10..20,30..40)"},
        {"origin", "complement(join(9,791..10,000,1..955))"},
    };
    for (const auto& [name, location] : rows) {
      const QTreeWidgetItem* row = list->findItems(name, Qt::MatchExactly).value(0);
      QVERIFY2(row, name);
      QCOMPARE(row->text(2), QString::fromUtf8(location));
    }
  }

  // The digest's enzyme filter by keyboard, after an EcoRI lane: an enzyme the filter hides
  // is never the one added; Down goes into the list on the first enzyme shown, Enter in
  // the filter or the list adds a lane.
  void digestFilterAddsOnlyWhatItShows_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("lanes");
    QTest::addColumn<bool>("refused");
    const QStringList pvuII{"EcoRI", "PvuII"};
    QTest::newRow("Tab, Space, Alt+A") << "PvuII"
                                       << "Tab, Space, Alt+A" << pvuII << false;
    QTest::newRow("Alt+A, the selection hidden") << "PvuII"
                                                 << "Alt+A" << QStringList{"EcoRI"} << true;
    QTest::newRow("Enter in the filter") << "PvuII"
                                         << "Return" << pvuII << false;
    QTest::newRow("Enter, the first one shown")
        << "pvu"
        << "Return" << QStringList{"EcoRI", "PvuI"} << false;
    QTest::newRow("Down, Down, Enter") << "pvu"
                                       << "Down, Down, Return" << pvuII << false;
    QTest::newRow("Down, Alt+A") << "PvuII"
                                 << "Down, Alt+A" << pvuII << false;
    QTest::newRow("Enter, nothing shown") << "NoSuch"
                                          << "Return" << QStringList{"EcoRI"} << false;
  }
  void digestFilterAddsOnlyWhatItShows() {
    QFETCH(QString, filter);
    QFETCH(QString, keys);
    QFETCH(QStringList, lanes);
    QFETCH(bool, refused);
    showPPCP1();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->findChild<QTabWidget*>("MapTabs")->setCurrentIndex(1);
    auto* edit = m_window->findChild<QLineEdit*>("EdEnzymeFilter");
    auto* enzymes = m_window->findChild<QListWidget*>("EnzymeList");
    enzymes->setFocus();
    enzymes->setCurrentItem(enzymes->findItems("EcoRI", Qt::MatchExactly).value(0));
    QTest::keyClick(enzymes, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(m_window->laneCount(), 1);  // a mnemonic clicks the button after a moment

    edit->setFocus();
    QTest::keyClicks(edit, filter);
    const QKeySequence sequence = QKeySequence::fromString(keys);
    for (int k = 0; k < sequence.count(); ++k) {
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus);
      QTest::keyClick(focus, sequence[k].key(), sequence[k].keyboardModifiers());
    }
    QTRY_VERIFY(!m_window->findChild<QPushButton*>("BtnAddLane")->isDown());
    QStringList added;
    auto* laneList = m_window->findChild<QListWidget*>("LaneList");
    for (int k = 0; k < laneList->count(); ++k)
      added << laneList->item(k)->text().section(' ', 0, 0);
    QCOMPARE(added, lanes);
    const QStringList shown = strandly::widgets::MessageBox::takeShownTexts();
    QCOMPARE(shown.size(), refused ? 1 : 0);
  }

  // The map's lists by keyboard: each one tab stop whose arrow keys select in the DNA page
  // as they move, leaving the window in front; Enter also brings the document forward, as
  // a click does. The cuts shown on the map have a list of their own.
  void mapListsSelectAsTheArrowsMove() {
    showPPCP1();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    SequenceEdit* dna = m_context->pageBox(FakeToolContext::DNA);
    const auto selected = [dna] {
      return QStringLiteral("%L1..%L2")
          .arg(dna->selectionStart() + 1)
          .arg(dna->selectionStart() + dna->selectionLength());
    };
    auto* features = m_window->findChild<QTreeWidget*>("FeatureList");
    features->setFocus(Qt::TabFocusReason);
    QTest::keyClick(features, Qt::Key_Down);
    QCOMPARE(features->indexOfTopLevelItem(features->currentItem()), 1);
    QCOMPARE(selected(), features->currentItem()->text(2));
    QTest::keyClick(features, Qt::Key_Down);
    QCOMPARE(selected(), features->currentItem()->text(2));
    QCOMPARE(m_context->documentRaises(), 0);
    QTest::keyClick(features, Qt::Key_Return);
    QCOMPARE(m_context->documentRaises(), 1);

    // Tab leaves for the list of cuts: the enzymes cutting once, as on the map.
    QTest::keyClick(features, Qt::Key_Tab);
    auto* cutters = m_window->findChild<QTreeWidget*>("CutterList");
    QVERIFY(cutters->hasFocus());
    const int once = cutters->topLevelItemCount();
    QVERIFY(once > 0);
    const QList<QTreeWidgetItem*> hindIII = cutters->findItems("HindIII", Qt::MatchExactly);
    QCOMPARE(hindIII.size(), 1);
    QCOMPARE(hindIII.front()->text(1), QLocale().toString(7835));
    QCOMPARE(hindIII.front()->text(2), QString("once"));
    QTest::keyClicks(cutters, "HindIII");  // type-ahead, as in any list
    QCOMPARE(cutters->currentItem(), hindIII.front());
    QCOMPARE(dna->selectionStart(), qsizetype(7834));
    QCOMPARE(dna->selectionLength(), qsizetype(1));
    // The list shows what the map shows.
    m_window->findChild<QCheckBox*>("CBDoubleCutters")->setChecked(true);
    QVERIFY(cutters->topLevelItemCount() > once);
    QVERIFY(!cutters->findItems("twice", Qt::MatchExactly, 2).isEmpty());
    auto* only = m_window->findChild<QLineEdit*>("EdMapEnzymes");
    only->setText("HindIII");
    emit only->editingFinished();
    QCOMPARE(cutters->topLevelItemCount(), 1);
  }

  void digestLanesFragmentsAndGel() {
    showPPCP1();
    m_window->findChild<QTabWidget*>("MapTabs")->setCurrentIndex(1);
    auto* filter = m_window->findChild<QLineEdit*>("EdEnzymeFilter");
    auto* enzymes = m_window->findChild<QListWidget*>("EnzymeList");
    QTest::keyClicks(filter, "ecor");
    int shown = 0;
    for (int k = 0; k < enzymes->count(); ++k)
      shown += enzymes->item(k)->isHidden() ? 0 : 1;
    QVERIFY(shown >= 2 && shown < 10);  // EcoRI, EcoRII, EcoRV
    QVERIFY(m_window->addLane({"HindIII"}));
    QVERIFY(m_window->addLane({"EcoRV", "HindIII"}));
    QVERIFY(m_window->addLane({"EcoRI"}));
    QVERIFY(!m_window->addLane({"NoSuchI"}));
    QCOMPARE(m_window->laneCount(), 3);
    // pPCP1 has one HindIII site: the circle opens into one fragment of its full length.
    m_window->findChild<QListWidget*>("LaneList")->setCurrentRow(0);
    QCOMPARE(fragmentLengths(), QStringList{QLocale().toString(9609)});
    QVERIFY(HasText(m_window->gelDrawing(), "EcoRV/HindIII"));
    QVERIFY(HasText(m_window->gelDrawing(), "10000"));  // the ladder's sizes
    shoot(*m_window, "digest_gel_three_lanes.png");

    QTemporaryDir dir;
    for (const char* name : {"map.svg", "map.png", "map.pdf"}) {
      const QString path = dir.filePath(name);
      QVERIFY(m_window->exportPicture(path, false));
      QVERIFY(QFileInfo(path).size() > 500);
    }
    QVERIFY(m_window->exportPicture(dir.filePath("gel.svg"), true));
    QFile svg(dir.filePath("map.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains(">pla<"));
    // The Export button asks through the program's save dialog.
    strandly::widgets::AnswerNextFileDialog(dir.filePath("asked.svg"));
    m_window->findChild<QTabWidget*>("MapTabs")->setCurrentIndex(0);
    QTest::mouseClick(m_window->findChild<QPushButton*>("BtnExportMap"), Qt::LeftButton);
    QVERIFY(QFileInfo(dir.filePath("asked.svg")).size() > 500);
  }

  // Every change of the document reaches the shown window at once: pUC18 (2,686 bp,
  // linear, one HindIII site) loses three bases; the map and the HindIII lane follow, from
  // the caption to the fragments. Text not yet extracted is not mapped as if it were a
  // sequence, and a newly opened file replaces the plasmid.
  void theShownWindowFollowsTheDocument() {
    OpenAndExtract(*m_context, STRANDLY_PUC18);
    m_window->showOrRaise();
    QVERIFY(m_window->addLane({"HindIII"}));
    QVERIFY2(mapStatus().startsWith("Linear, " + bp(2686)), qPrintable(mapStatus()));
    QVERIFY(Mentions(m_window->mapDrawing(), "pUC18"));
    QCOMPARE(fragmentLengths(), (QStringList{QLocale().toString(2283), QLocale().toString(403)}));

    // Three bases deleted in the DNA page: no longer the extracted bases the map was of.
    SequenceEdit* dna = m_context->pageBox(FakeToolContext::DNA);
    dna->setFocus();
    dna->setSelection(0, 3);
    QTest::keyClick(dna, Qt::Key_Delete);
    QCOMPARE(dna->length(), qsizetype(2683));
    QVERIFY(!mapStatus().contains(bp(2686)));
    QVERIFY(mapStatus().contains("not extracted"));
    QVERIFY(m_window->mapDrawing().Items.empty());
    QVERIFY(fragmentLengths().isEmpty());
    QCOMPARE(m_window->laneCount(), 1);  // the lane waits for the sequence
    QVERIFY(gelStatus().contains("No bands"));

    m_context->setDna(std::string(dna->text()));  // Base extraction again
    QVERIFY2(mapStatus().startsWith("Linear, " + bp(2683)), qPrintable(mapStatus()));
    QCOMPARE(fragmentLengths(), (QStringList{QLocale().toString(2280), QLocale().toString(403)}));
    QVERIFY(m_window->findChild<QListWidget*>("LaneList")->item(0)->text().contains("2 fragments"));

    // The document turns circular: one cut opens the circle into one fragment.
    m_context->setTopology(Topology::Circular);
    QVERIFY2(mapStatus().startsWith("Circular, " + bp(2683)), qPrintable(mapStatus()));
    QCOMPARE(fragmentLengths(), QStringList{QLocale().toString(2683)});

    // Another file opened: pUC18 is gone at once, before the new text is extracted.
    const std::string ppcp1 = ReadFile(STRANDLY_PPCP1);
    m_context->openFile(STRANDLY_PPCP1, ppcp1);
    QVERIFY(!mapStatus().contains(bp(2683)));
    QVERIFY(!Mentions(m_window->mapDrawing(), "pUC18"));
    QVERIFY(fragmentLengths().isEmpty());
    m_context->setDna(ExtractedBases(ppcp1));
    QVERIFY2(mapStatus().startsWith("Circular, " + bp(9609) + ", 30 features"),
             qPrintable(mapStatus()));
    QVERIFY(HasText(m_window->mapDrawing(), "NC_005816"));
    QCOMPARE(fragmentLengths(), QStringList{QLocale().toString(9609)});

    // An emptied document leaves nothing on the map.
    dna->clear();
    QVERIFY(mapStatus().startsWith("No sequence"));
    QCOMPARE(m_window->findChild<QTreeWidget*>("FeatureList")->topLevelItemCount(), 0);
  }

  // A hidden window reads the document when it is shown again, however it is shown.
  void aHiddenWindowReadsTheDocumentWhenShown() {
    OpenAndExtract(*m_context, STRANDLY_PUC18);
    m_window->showOrRaise();
    QVERIFY(m_window->addLane({"HindIII"}));
    m_window->hide();
    m_context->setDna(m_context->dnaText().substr(3));
    m_context->setTopology(Topology::Circular);
    m_window->show();
    QVERIFY2(mapStatus().startsWith("Circular, " + bp(2683)), qPrintable(mapStatus()));
    QCOMPARE(fragmentLengths(), QStringList{QLocale().toString(2683)});
  }

  // A feature list row selects nothing once the map no longer fits the DNA page, and the
  // features go when an edit changes the length they were placed in.
  void featuresHoldOnlyForTheirOwnSequence() {
    showPPCP1();
    auto* list = m_window->findChild<QTreeWidget*>("FeatureList");
    QCOMPARE(list->topLevelItemCount(), 30);
    SequenceEdit* dna = m_context->pageBox(FakeToolContext::DNA);
    dna->setSelection(0, 1);
    QTest::keyClick(dna, Qt::Key_Delete);
    m_context->setDna(std::string(dna->text()));
    QVERIFY2(mapStatus().startsWith("Circular, " + bp(9608) + ", 0 features"),
             qPrintable(mapStatus()));
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(!HasText(m_window->mapDrawing(), "pla"));
    // The name is the file's now: the record's header no longer describes the text.
    QVERIFY(HasText(m_window->mapDrawing(), "pPCP1_NC_005816"));
  }

  // The window reads its enzymes from the program's data folder: beside the program in the
  // build tree, in ../share/strandly once installed (the install test runs this function
  // from an install tree).
  void enzymesComeFromTheProgramsDataFolder() {
    m_context->setDna("AAGAATTCGAGCTCGGTACCCGGGGATCCTCTAGAGTCGAC");
    m_window->showOrRaise();
    QVERIFY(m_window->findChild<QListWidget*>("EnzymeList")->count() > 100);
    QVERIFY2(!mapStatus().contains("unreadable"), qPrintable(mapStatus()));
    QVERIFY(m_window->addLane({"EcoRI", "BamHI"}));
    QCOMPARE(fragmentLengths(), (QStringList{"3", "21", "17"}));
    // The restriction map page reads the same list.
    RestrictionMapView page(*m_context);
    page.SBReMapClick();
    QVERIFY(strandly::widgets::MessageBox::takeShownTexts().isEmpty());
    const std::string& report = m_context->pageBox(FakeToolContext::RestrictionMap)->text();
    QVERIFY(report.find("EcoRI [G!AATTC]\n3\n") != std::string::npos);
  }

  // The fragment list words its rows as the command line's digest table does: "-" for an
  // end of the text, the remark on a fragment through the origin or an uncut circle.
  void fragmentRowsUseTheCommandLinesWords_data() {
    QTest::addColumn<QString>("dna");
    QTest::addColumn<bool>("circular");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("linear, two enzymes")
        << "AAGAATTCGAGCTCGGTACCCGGGGATCCTCTAGAGTCGAC" << false
        << QStringList{"1\t1\t3\t3\t-\tEcoRI", "2\t4\t24\t21\tEcoRI\tBamHI",
                       "3\t25\t41\t17\tBamHI\t-"};
    QTest::newRow("circle opened across the origin")
        << "ATTCTTTTTTTTTTGA" << true
        << QStringList{"1\t16\t15\t16\tEcoRI\tEcoRI\t(through the origin)"};
    QTest::newRow("circle not cut")
        << "ATTCTTTTTTTTTTTT" << true << QStringList{"1\t1\t16\t16\t-\t-\t(uncut circle)"};
  }
  void fragmentRowsUseTheCommandLinesWords() {
    QFETCH(QString, dna);
    QFETCH(bool, circular);
    QFETCH(QStringList, rows);
    m_context->setDna(dna.toStdString());
    m_context->setTopology(circular ? Topology::Circular : Topology::Linear);
    m_window->showOrRaise();
    QVERIFY(m_window->addLane(circular ? std::vector<std::string>{"EcoRI"}
                                       : std::vector<std::string>{"EcoRI", "BamHI"}));
    auto* list = m_window->findChild<QTreeWidget*>("FragmentList");
    QCOMPARE(list->columnCount(), 7);
    QStringList shown;
    for (int k = 0; k < list->topLevelItemCount(); ++k) {
      QStringList cells;
      for (int c = 0; c < list->columnCount(); ++c)
        cells << list->topLevelItem(k)->text(c);
      if (cells.constLast().isEmpty())
        cells.removeLast();  // the table writes no remark column for a plain fragment
      shown << cells.join('\t');
    }
    QCOMPARE(shown, rows);
  }

  // A record of 100,000 features is read and laid out on the worker: the event loop turns
  // (a zero-timer fires) before the map is shown, and the list ends up with every feature.
  // A change of the document meanwhile drops the map being made: the list is filled once,
  // for the document as it is.
  void aBigRecordIsMappedAsAJob_data() {
    QTest::addColumn<bool>("changedMeanwhile");
    QTest::newRow("unchanged") << false;
    QTest::newRow("turned linear meanwhile") << true;
  }
  void aBigRecordIsMappedAsAJob() {
    QFETCH(bool, changedMeanwhile);
    auto* list = m_window->findChild<QTreeWidget*>("FeatureList");
    auto* cancel = m_window->findChild<QPushButton*>("BtnCancelMap");
    int fills = 0;
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, [&fills] { ++fills; });
    showManyFeatures();
    QVERIFY(m_window->mapping());
    QVERIFY(cancel->isVisible());
    bool turned = false;
    int rowsWhenTurned = -1;
    QTimer::singleShot(0, this, [&] {
      turned = true;
      rowsWhenTurned = list->topLevelItemCount();
    });
    if (changedMeanwhile)
      m_context->setTopology(Topology::Linear);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->mapping(), 60000);
    QVERIFY(turned);
    QCOMPARE(rowsWhenTurned, 0);
    QCOMPARE(list->topLevelItemCount(), kManyFeatures);
    QCOMPARE(fills, 1);
    const QString shape = changedMeanwhile ? "Linear, " : "Circular, ";
    QVERIFY2(mapStatus().startsWith(shape + bp(kManyBases) +
                                    QStringLiteral(", %1 features").arg(kManyFeatures)),
             qPrintable(mapStatus()));
    QVERIFY(Mentions(m_window->mapDrawing(), "many_features"));
    QVERIFY(!cancel->isVisible());
    // A row of the list selects its feature, as on a small record.
    list->setCurrentItem(list->topLevelItem(1));
    SequenceEdit* dna = m_context->pageBox(FakeToolContext::DNA);
    QCOMPARE(dna->selectionStart(), qsizetype(7));
    QCOMPARE(dna->selectionLength(), qsizetype(300));
  }

  // The map being made stops on Cancel, on Esc (the window stays) and when the window is
  // closed; nothing of it is shown, and showing the window again makes it anew.
  void aMapBeingMadeIsCancelled_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("closing the window") << "close";
  }
  void aMapBeingMadeIsCancelled() {
    QFETCH(QString, how);
    // Active before the job starts: Esc reaches the window's shortcuts only then.
    m_window->showOrRaise();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    showManyFeatures();
    QVERIFY(m_window->mapping());
    if (how == "Cancel")
      m_window->findChild<QPushButton*>("BtnCancelMap")->click();
    else if (how == "Esc")
      QTest::keyClick(m_window.get(), Qt::Key_Escape);
    else
      m_window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->mapping(), 60000);
    QCOMPARE(m_window->isVisible(), how != "close");
    auto* list = m_window->findChild<QTreeWidget*>("FeatureList");
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(m_window->mapDrawing().Items.empty());
    if (how != "close")
      QCOMPARE(mapStatus(), QString("The map was cancelled."));
    m_window->hide();
    m_window->showOrRaise();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->mapping(), 60000);
    QCOMPARE(list->topLevelItemCount(), kManyFeatures);
  }

  void circularCommandFindsSitesAcrossTheOrigin() {
    RestrictionMapView page(*m_context);
    PlasmidTools tools(*m_context);
    QAction* circular = nullptr;
    QAction* showMap = nullptr;
    for (QAction* command : m_context->toolCommands()) {
      if (command->objectName() == "MnuCircular")
        circular = command;
      if (command->objectName() == "MnuPlasmidMap")
        showMap = command;
    }
    QVERIFY(circular && circular->isCheckable());
    QVERIFY(showMap);
    // The map command goes onto the tool bar, the switch into the menu only.
    QVERIFY(m_context->toolBarCommands() == std::vector<QAction*>{showMap});
    // EcoRI's site GAATTC split by the origin: AATTC ... G.
    SequenceEdit* report = m_context->pageBox(FakeToolContext::RestrictionMap);
    m_context->setDna("AATTCTTTTTTTTTG");
    page.SBReMapClick();
    QVERIFY(report->text().find("EcoRI [G!AATTC]\nNOT FOUND\n") != std::string::npos);
    circular->setChecked(true);
    QCOMPARE(m_context->document().topology(), Topology::Circular);
    m_context->setDna("AATTCTTTTTTTTTG");
    page.SBReMapClick();
    QVERIFY(report->text().find("EcoRI [G!AATTC]\n15\n") != std::string::npos);
    // The command shows the document's topology, whoever set it.
    m_context->setTopology(Topology::Linear);
    QVERIFY(!circular->isChecked());
    // The map command shows the window on the document.
    showMap->trigger();
    QVERIFY(tools.window().isVisible());
    QVERIFY2(tools.window().findChild<QLabel*>("MapStatus")->text().startsWith("Linear, 15 bp"),
             qPrintable(tools.window().findChild<QLabel*>("MapStatus")->text()));
  }
};

QTEST_MAIN(PlasmidMapWindowTest)
#include "plasmid_map_window_test.moc"
