// The restriction map page on a stand-in context, offscreen: the command, the picture,
// selection and copy.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "tests/ui/fake_map_page.h"
#include "tests/ui/fake_tool_context.h"

#include "restriction/ui/map_view.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using Page = FakeToolContext::Page;
using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;

class RestrictionWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FakeToolContext> m_context;
  std::unique_ptr<FakeMapPage> m_page;

  strandly::restriction::RestrictionMapView& map() { return m_page->view(); }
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
    m_page = std::make_unique<FakeMapPage>(*m_context);
    m_page->host().resize(700, 450);
    m_page->host().show();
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
    QCOMPARE(m_page->begun(), 1);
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
    QImage shown = map().findChild<QLabel*>("Img_REMap")->pixmap().toImage().convertToFormat(normal.format());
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
    QCOMPARE(m_page->status(), QString());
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
};

QTEST_MAIN(RestrictionWindowTest)
#include "restriction_window_test.moc"
