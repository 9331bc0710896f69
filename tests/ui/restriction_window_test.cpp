// The restriction map page on a stand-in context, offscreen: the command, the picture,
// selection and copy.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "tests/ui/fake_tool_context.h"

#include "restriction/ui/map_view.h"
#include "widgets/job_bar.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using Page = FakeToolContext::Page;
using strandly::Topology;
using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;

class RestrictionWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FakeToolContext> m_context;
  std::unique_ptr<strandly::restriction::RestrictionMapView> m_page;

  strandly::restriction::RestrictionMapView& map() { return *m_page; }
  SequenceEdit* report() { return m_context->pageBox(Page::RestrictionMap); }

 private slots:
  // The map command reads the enzyme list beside the program; the build copies it there
  // (the strandly_data target, on which every window test depends).
  void initTestCase() {
    const QString enzymes = QCoreApplication::applicationDirPath() + "/redata.dat";
    QVERIFY2(QFile::exists(enzymes), qPrintable(enzymes + " is missing"));
  }
  void init() {
    MessageBox::setNonInteractive(true);
    m_context = std::make_unique<FakeToolContext>();
    m_page = std::make_unique<strandly::restriction::RestrictionMapView>(*m_context);
    m_page->resize(700, 450);
    m_page->show();
    // pUC18's multiple cloning site: EcoRI, SacI, KpnI, SmaI, BamHI, XbaI.
    m_context->setDna("AAGAATTCGAGCTCGGTACCCGGGGATCCTCTAGAGTCGAC");
    MessageBox::takeShownTexts();
  }
  void cleanup() {
    m_page.reset();
    m_context.reset();
  }

  void commandFillsReportAndPicture() {
    map().SBReMapClick();
    // The host was told once, and showed the page.
    QCOMPARE(m_context->mapsBegun(), 1);
    QCOMPARE(m_context->activePage(), Page::RestrictionMap);
    const std::string text = report()->text();
    QVERIFY(text.find("EcoRI [G!AATTC]\n3\n\n") != std::string::npos);
    QVERIFY(text.find("BamHI [G!GATCC]\n24\n\n") != std::string::npos);
    QVERIFY(text.find("NotI [GC!GGCCGC]\nNOT FOUND\n\n") != std::string::npos);
    // 754 rows: (754 + 1) * 30 + 10 pixels.
    QCOMPARE(map().mapImage().height(), 22660);
    QCOMPARE(map().findChild<QLabel*>("Img_REMap")->height(), 22660);
  }

  void clickInvertsAndReportSelectionRestores() {
    map().SBReMapClick();
    const QImage normal = map().mapImage();
    map().Img_REMapClick();
    QVERIFY(map().mapSelected());
    QImage shown =
        map().findChild<QLabel*>("Img_REMap")->pixmap().toImage().convertToFormat(normal.format());
    QImage inverted = normal;
    inverted.invertPixels();
    QCOMPARE(shown, inverted);
    map().Img_REMapClick();
    QVERIFY(!map().mapSelected());

    map().Img_REMapClick();
    report()->setSelection(0, 5);
    QVERIFY(!map().mapSelected());
  }

  void copyPutsTheNormalPictureOnTheClipboard() {
    map().SBReMapClick();
    map().mouseMoved(300);  // a mouse line is never part of the copy
    map().Img_REMapClick();
    QApplication::clipboard()->clear();
    map().copyMap();  // Copy on the map page
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             map().mapImage());
  }

  void mousePositionInStatusPanel() {
    map().SBReMapClick();
    map().mouseMoved(2);
    QCOMPARE(m_context->status(), QString());
  }

  void exportWritesPngAndSvg() {
    map().SBReMapClick();
    QTemporaryDir dir;
    QVERIFY(map().exportMap(dir.filePath("map.png")));
    QVERIFY(map().exportMap(dir.filePath("map.svg")));
    QFile svg(dir.filePath("map.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<text x=\"10\""));
    QCOMPARE(QImage(dir.filePath("map.png")).size(), map().mapImage().size());
  }

  // What the main window asks of the page when the DNA text is edited.
  void clearEmptiesPictureAndReport() {
    map().SBReMapClick();
    map().Img_REMapClick();
    map().clear();
    QVERIFY(!map().mapSelected());
    QVERIFY(map().mapImage().isNull());
    QCOMPARE(map().findChild<QLabel*>("Img_REMap")->size(), QSize(25, 25));
    QCOMPARE(report()->length(), 0);
  }

  // The page follows the document itself: an edit of the text clears the map.
  void anEditOfTheTextClearsTheMap() {
    map().SBReMapClick();
    SequenceEdit* dna = m_context->pageBox(Page::DNA);
    dna->setSelection(0, 0);
    QTest::keyClicks(dna, "A");
    QVERIFY(map().mapImage().isNull());
    QCOMPARE(report()->length(), 0);
  }

  // A map of a text that changed while it was being made is never shown.
  void aMapOfAnEditedTextIsNotShown() {
    m_context->jobBar().setBackgroundFrom(1);
    m_context->jobBar().setStartDelay(300);
    map().SBReMapClick();
    QVERIFY(m_context->jobBar().running());
    m_context->setDna("TTTTTTTTTT");
    QTRY_VERIFY(!m_context->jobBar().running());
    QCOMPARE(m_context->mapsBegun(), 0);
    QVERIFY(map().mapImage().isNull());
    QCOMPARE(report()->length(), 0);
  }

  // A map made for a line is out of date once the sequence is circular (and the other way
  // round): the page says so above the map rather than showing the old sites as current,
  // and its Refresh makes the map again.
  void aMapOfTheOtherTopologyIsMarkedOutOfDate() {
    m_context->setDna("AATTCTTTTTTTTTG");  // EcoRI's site split by the origin
    map().SBReMapClick();
    QVERIFY(report()->text().find("EcoRI [G!AATTC]\nNOT FOUND\n") != std::string::npos);
    auto* line = map().findChild<QWidget*>("MapOutOfDate");
    auto* text = map().findChild<QLabel*>("MapOutOfDateText");
    auto* refresh = map().findChild<QPushButton*>("BtnRefreshMap");
    QVERIFY(line && text && refresh);
    QVERIFY(!line->isVisible());

    m_context->setTopology(Topology::Circular);
    QVERIFY(map().outOfDate());
    QVERIFY(line->isVisible());
    QCOMPARE(text->text(), QString("Out of date: this map reads the sequence as a line, and the "
                                   "sequence is circular now."));
    // Back to the topology it was made for: the map fits again.
    m_context->setTopology(Topology::Linear);
    QVERIFY(!line->isVisible());
    m_context->setTopology(Topology::Circular);
    QVERIFY(line->isVisible());

    QTest::mouseClick(refresh, Qt::LeftButton);
    QVERIFY(!map().outOfDate());
    QVERIFY(!line->isVisible());
    QVERIFY(report()->text().find("EcoRI [G!AATTC]\n15\n") != std::string::npos);
    QCOMPARE(m_context->activePage(), Page::RestrictionMap);

    m_context->setTopology(Topology::Linear);
    QCOMPARE(text->text(), QString("Out of date: this map reads the sequence as a circle, and "
                                   "the sequence is linear now."));
    // An emptied page has nothing to be out of date.
    map().clear();
    QVERIFY(!line->isVisible());
  }
};

QTEST_MAIN(RestrictionWindowTest)
#include "restriction_window_test.moc"
