// The restriction map page driven offscreen: the command, the picture, selection and copy.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/window_fixture.h"

#include "settings/settings.h"
#include "mainwindow/ui/main_window.h"
#include "app/tool_set.h"
#include "restriction/ui/map_view.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using strandly::mainwindow::AppSettings;
using strandly::mainwindow::TFmStrandly;
using strandly::app::ToolSet;
using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;

class RestrictionWindowTest : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  strandly::restriction::RestrictionMapView& map() { return m_tools->restrictionMap(); }
  SequenceEdit* report() { return m_main->pageBox(TFmStrandly::RestrictionMap); }

 private slots:
  // The map command reads the enzyme list beside the program; the build copies it there
  // (the strandly_data target, on which every window test depends).
  void initTestCase() {
    const QString enzymes = QCoreApplication::applicationDirPath() + "/redata.dat";
    QVERIFY2(QFile::exists(enzymes), qPrintable(enzymes + " is missing"));
  }
  void init() {
    startWindows();
    m_main->resize(700, 500);
    // pUC18's multiple cloning site: EcoRI, SacI, KpnI, SmaI, BamHI, XbaI.
    m_main->pageBox(TFmStrandly::DNA)->setText("AAGAATTCGAGCTCGGTACCCGGGGATCCTCTAGAGTCGAC");
    m_main->SBBASEClick();
    MessageBox::takeShownTexts();
  }
  void cleanup() { stopWindows(); }

  void commandFillsReportAndPicture() {
    map().SBReMapClick();
    QCOMPARE(m_main->activePage(), TFmStrandly::RestrictionMap);
    QVERIFY(m_main->restrictionMapped());
    QVERIFY(!m_main->command("SBReMap")->isEnabled());
    const std::string text = report()->text();
    QVERIFY(text.find("EcoRI [G!AATTC]\n3\n\n") != std::string::npos);
    QVERIFY(text.find("BamHI [G!GATCC]\n24\n\n") != std::string::npos);
    QVERIFY(text.find("NotI [GC!GGCCGC]\nNOT FOUND\n\n") != std::string::npos);
    // 754 rows: (754 + 1) * 30 + 10 pixels.
    QCOMPARE(map().mapImage().height(), 22660);
    QCOMPARE(m_tools->restrictionMap().findChild<QLabel*>("Img_REMap")->height(), 22660);
  }

  void clickInvertsAndReportSelectionRestores() {
    map().SBReMapClick();
    const QImage normal = map().mapImage();
    map().Img_REMapClick();
    QVERIFY(map().mapSelected());
    QImage shown = m_tools->restrictionMap().findChild<QLabel*>("Img_REMap")->pixmap().toImage().convertToFormat(normal.format());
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
    m_main->Copy1Click();
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             map().mapImage());
  }

  void mousePositionInStatusPanel() {
    map().SBReMapClick();
    map().mouseMoved(2);
    QCOMPARE(m_main->statusPanel(0)->text(), QString());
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

  void editingTheDnaClearsTheMap() {
    map().SBReMapClick();
    m_main->requestPage(TFmStrandly::DNA);
    m_main->pageBox(TFmStrandly::DNA)->setText("ACGT");
    QVERIFY(map().mapImage().isNull());
    QCOMPARE(m_tools->restrictionMap().findChild<QLabel*>("Img_REMap")->size(), QSize(25, 25));
    QCOMPARE(report()->length(), 0);
  }
};

QTEST_MAIN(RestrictionWindowTest)
#include "restriction_window_test.moc"
