// What the restriction map page draws, read off the picture's pixels: each enzyme's line,
// a tick at each cut, the mouse position at the line's ends, and the picture drawn again
// when the page is resized or the display font changes. The page is hosted on a stand-in
// context.
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

#include <memory>

#include "tests/ui/fake_tool_context.h"

#include "restriction/ui/map_view.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using Page = FakeToolContext::Page;
using strandly::widgets::MessageBox;
using strandly::widgets::SequenceEdit;

namespace {

// pUC18's multiple cloning site: 41 bases, EcoRI cuts after 3, BamHI after 24.
constexpr const char* kMcs = "AAGAATTCGAGCTCGGTACCCGGGGATCCTCTAGAGTCGAC";
constexpr int kLength = 41;

bool dark(const QImage& image, int x, int y) {
  return qGray(image.pixel(x, y)) < 128;
}

// One enzyme's line as the picture shows it: the longest run of dark pixels on its row.
struct DrawnLine {
  int y = 0, start = -1, end = -1;  // end: the last dark pixel
};

DrawnLine findLine(const QImage& image, int y) {
  DrawnLine line;
  line.y = y;
  int runStart = -1;
  for (int x = 0; x <= image.width(); ++x) {
    const bool on = x < image.width() && dark(image, x, y);
    if (on && runStart < 0)
      runStart = x;
    if (!on && runStart >= 0) {
      if (x - 1 - runStart > line.end - line.start) {
        line.start = runStart;
        line.end = x - 1;
      }
      runStart = -1;
    }
  }
  return line;
}

}  // namespace

class MapPageWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FakeToolContext> m_context;
  std::unique_ptr<strandly::restriction::RestrictionMapView> m_page;

  strandly::restriction::RestrictionMapView& map() { return *m_page; }
  QString status() { return m_context->status(); }

  // The row of an enzyme: its place in the report, whose entries are separated by blank
  // lines; rows lie 30 pixels apart from y = 40.
  int rowY(const char* name) {
    const std::string& report = m_context->pageBox(Page::RestrictionMap)->text();
    const std::size_t at = report.find("\n\n" + std::string(name) + " [");
    if (at == std::string::npos)
      return -1;
    std::size_t row = 1;
    for (std::size_t p = report.find("\n\n"); p < at; p = report.find("\n\n", p + 2))
      ++row;
    return static_cast<int>(row + 1) * 30 + 10;
  }

  // The column of a cut at `position` on a drawn line: the line stands for bases 0..L.
  static int tickColumn(const DrawnLine& line, int position) {
    return line.start + qRound(double(position) * (line.end - line.start) / kLength);
  }

  // A tick is an 11-pixel column centred on the line; just outside it the picture is white.
  static void verifyTick(const QImage& image, const DrawnLine& line, int position) {
    const int x = tickColumn(line, position);
    for (int y = line.y - 5; y <= line.y + 5; ++y)
      QVERIFY2(dark(image, x, y), qPrintable(QStringLiteral("x %1 y %2").arg(x).arg(y)));
    QVERIFY(!dark(image, x, line.y - 6));
    QVERIFY(!dark(image, x, line.y + 6));
    QVERIFY(!dark(image, x - 1, line.y - 5));
  }

 private slots:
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
    m_context->setDna(kMcs);
    MessageBox::takeShownTexts();
    map().SBReMapClick();
    QVERIFY(!map().mapImage().isNull());
  }
  void cleanup() {
    m_page.reset();
    m_context.reset();
  }

  void eachCutIsATickOnItsEnzymeLine() {
    const QImage image = map().mapImage();
    const int ecoRI = rowY("EcoRI");
    const int bamHI = rowY("BamHI");
    QVERIFY(ecoRI > 0 && bamHI > 0);
    const DrawnLine line = findLine(image, ecoRI);
    // The line runs between the name column and the count column.
    QVERIFY(line.start > 10);
    QVERIFY(line.end < image.width() - 20);
    QVERIFY(line.end - line.start > 300);
    verifyTick(image, line, 3);
    // No tick where there is no cut.
    QVERIFY(!dark(image, tickColumn(line, 20), ecoRI - 5));

    const DrawnLine bamLine = findLine(image, bamHI);
    QCOMPARE(bamLine.start, line.start);
    QCOMPARE(bamLine.end, line.end);
    verifyTick(image, bamLine, 24);

    // An enzyme without a cut has its line and no tick at all.
    const int notI = rowY("NotI");
    const DrawnLine bare = findLine(image, notI);
    QCOMPARE(bare.start, line.start);
    for (int x = bare.start; x <= bare.end; ++x)
      QVERIFY(!dark(image, x, notI - 5));
  }

  void mouseShowsZeroAndTheLengthAtTheLineEnds() {
    const DrawnLine line = findLine(map().mapImage(), rowY("EcoRI"));
    map().mouseMoved(line.start);
    QCOMPARE(status(), QStringLiteral("approx. 0"));
    map().mouseMoved(line.end);
    QCOMPARE(status(), QStringLiteral("approx. %1").arg(kLength));
    map().mouseMoved(tickColumn(line, 24));
    QCOMPARE(status(), QStringLiteral("approx. 24"));
    // Beyond the line's end there is no base to name.
    map().mouseMoved(line.end + (line.end - line.start) / 10);
    QCOMPARE(status(), QString());
  }

  void resizingThePageDrawsTheMapAgain() {
    const int before = map().mapImage().width();
    const DrawnLine old = findLine(map().mapImage(), rowY("EcoRI"));
    QScrollArea* scroll = map().findChild<QScrollArea*>("ScrBx_REMap");
    m_page->resize(900, 450);
    QTRY_VERIFY(scroll->viewport()->width() > before + 100);
    QTRY_COMPARE(map().mapImage().width(), scroll->viewport()->width());
    const QImage image = map().mapImage();
    const DrawnLine line = findLine(image, rowY("EcoRI"));
    QCOMPARE(line.start, old.start);
    QCOMPARE(line.end - old.end, image.width() - before);  // the count column keeps its width
    verifyTick(image, line, 3);
    QCOMPARE(map().findChild<QLabel*>("Img_REMap")->size(), image.size());
    map().mouseMoved(line.end);
    QCOMPARE(status(), QStringLiteral("approx. %1").arg(kLength));
  }

  // The map's box takes the upper half of the page (integer division) from the moment the
  // map is made, and again after each resize; the report fills the rest below it.
  void theMapTakesTheUpperHalfOfThePage() {
    QScrollArea* scroll = map().findChild<QScrollArea*>("ScrBx_REMap");
    SequenceEdit* report = m_context->pageBox(Page::RestrictionMap);
    for (const int height : {450, 601, 300}) {
      m_page->resize(700, height);
      QTRY_COMPARE(scroll->height(), height / 2);
      QCOMPARE(scroll->mapTo(m_page.get(), QPoint(0, 0)).y(), 0);
      QVERIFY(report->mapTo(m_page.get(), QPoint(0, 0)).y() >= height / 2);
      QCOMPARE(report->mapTo(m_page.get(), QPoint(0, report->height())).y(), height);
    }
  }

  void aNewFontDrawsTheMapAgain() {
    const DrawnLine old = findLine(map().mapImage(), rowY("EcoRI"));
    const std::string report = m_context->pageBox(Page::RestrictionMap)->text();
    QFont big = m_context->displayFont();
    big.setPointSize(big.pointSize() * 2);
    // The new font reaches the page boxes, then the page, as the tool set passes it on.
    m_context->setDisplayFont(big);
    map().fontChanged();
    const QImage image = map().mapImage();
    const DrawnLine line = findLine(image, rowY("EcoRI"));
    // The name column is as wide as the longest name and two letters O in the new font.
    QVERIFY(line.start > old.start);
    verifyTick(image, line, 3);
    map().mouseMoved(line.start);
    QCOMPARE(status(), QStringLiteral("approx. 0"));
    map().mouseMoved(line.end);
    QCOMPARE(status(), QStringLiteral("approx. %1").arg(kLength));
    QCOMPARE(m_context->pageBox(Page::RestrictionMap)->text(), report);
  }
};

QTEST_MAIN(MapPageWindowTest)
#include "map_page_window_test.moc"
