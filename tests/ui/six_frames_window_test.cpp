// The six-frame window on a stand-in context, offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "tests/ui/fake_tool_context.h"

#include "frames/ui/orf_map.h"
#include "frames/ui/six_frame_view.h"
#include "frames/ui/six_frames_window.h"
#include "widgets/sequence_edit.h"

using strandly::frames::OrfMap;
using strandly::frames::SixFrameLayout;
using strandly::frames::SixFrameView;
using strandly::frames::TFmSixFrames;
using Page = FakeToolContext::Page;
using strandly::widgets::SequenceEdit;

namespace {
// ATG at 5 in frame +2, its stop TGA at 14..16 (W in the mitochondrial code); an ORF on the
// reverse strand; and an ATG near the end whose stop lies past the origin.
constexpr const char* kDna = "ccttATGGCCAAGTGAcccTTACATcccgggaaaaATGCC";
// The same letters as base extraction leaves them.
constexpr const char* kExtracted = "CCTTATGGCCAAGTGACCCTTACATCCCGGGAAAAATGCC";
}  // namespace

class SixFramesWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FakeToolContext> m_context;
  std::unique_ptr<TFmSixFrames> m_window;

  TFmSixFrames& window() { return *m_window; }
  SixFrameView* view() { return window().findChild<SixFrameView*>("SixFrameView"); }
  SequenceEdit* dna() { return m_context->pageBox(Page::DNA); }
  template <typename T>
  T* control(const char* name) {
    return window().findChild<T*>(name);
  }
  char residueShown(std::int64_t first, int frame) {
    const SixFrameLayout* layout = view()->layoutInUse();
    std::string text, marks;
    const auto row = static_cast<SixFrameLayout::Row>(frame > 0 ? frame - 1 : 4 - frame);
    layout->row(layout->blockOf(first + 1), row, text, marks);
    return text[static_cast<std::size_t>(layout->columnOf(first + 1))];
  }

 private slots:
  void init() {
    m_context = std::make_unique<FakeToolContext>();
    m_window = std::make_unique<TFmSixFrames>(*m_context);
    dna()->setText(kDna);
    m_context->setDna(kExtracted);
    window().showOrRaise();
    QVERIFY(window().isVisible());
  }
  void cleanup() {
    m_window.reset();
    m_context.reset();
  }

  void clickOnAResidueSelectsItsCodonInTheDnaPage() {
    QVERIFY(view()->layoutInUse());
    QCOMPARE(residueShown(4, 2), 'M');
    QCOMPARE(residueShown(13, 2), '*');
    // Away from the DNA page first: the click brings it back.
    QVERIFY(m_context->requestPage(Page::Complement));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->pointOfResidue(4, 2));
    QCOMPARE(view()->selectedCodon(), std::int64_t(4));
    QCOMPARE(view()->selectedFrame(), 2);
    QCOMPARE(m_context->activePage(), Page::DNA);
    QCOMPARE(dna()->selectionStart(), 4);
    QCOMPARE(dna()->selectionLength(), 3);
    // A reverse frame: CAT at 23..25 is ATG read on the other strand, in frame -1.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->pointOfResidue(22, -1));
    QCOMPARE(residueShown(22, -1), 'M');
    QCOMPARE(dna()->selectionStart(), 22);
  }

  void theCodeComesFromTheList() {
    auto* code = control<QComboBox>("CBCode");
    QCOMPARE(code->count(), 25);
    QCOMPARE(code->currentText(), QString("1. Standard"));
    code->setCurrentIndex(code->findData(2));
    QCOMPARE(residueShown(13, 2), 'W');
  }

  void orfTabListsMapsAndExports() {
    window().showOrfTab();
    const auto& orfs = window().orfs();
    QVERIFY(orfs.empty());  // none of 100 codons
    control<QSpinBox>("SEMinLength")->setValue(1);
    auto* list = control<QTableView>("ORFList");
    // ATG GCC AAG TGA on +2; ATG TAA on -1 (CAT at 23..25); ATG CC at the end runs off.
    QCOMPARE(orfs.size(), std::size_t(3));
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->model()->data(list->model()->index(0, 0)).toString(), QString("+2"));
    QCOMPARE(list->model()->data(list->model()->index(0, 1)).toLongLong(), 5);
    QCOMPARE(list->model()->data(list->model()->index(0, 2)).toLongLong(), 16);

    // A click on a box in the map selects the ORF in the list and in the DNA page.
    auto* map = window().findChild<OrfMap*>("OrfMap");
    QTest::mouseClick(map, Qt::LeftButton, {}, map->pointOfOrf(0));
    QCOMPARE(map->selected(), 0);
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(dna()->selectionStart(), 4);
    QCOMPARE(dna()->selectionLength(), 12);

    // Zoomed in, the map widens and scrolls; a click still picks the box under the mouse.
    auto* zoom = control<QSpinBox>("SEZoom");
    zoom->setValue(20);
    auto* scroll = window().findChild<QWidget*>("OrfMapScroll");
    QTRY_VERIFY(map->width() >= 20 * (scroll->width() - 10));
    window().selectOrf(2);
    QTest::mouseClick(map, Qt::LeftButton, {}, map->pointOfOrf(0));
    QCOMPARE(list->currentIndex().row(), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath("orfs.fasta");
    window().setNextFileName(path);
    window().BtnExportClick();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith(">orf1 frame=+2 start=5 end=16 protein=3\r\nMAK\r\n"));

    // Circular: the last ATG reads on through the origin (ATG CCC CTT ATG GCC AAG TGA),
    // and the +2 ORF, behind it before the same stop, is no longer one of its own.
    control<QCheckBox>("CBCircular")->setChecked(true);
    QCOMPARE(orfs.size(), std::size_t(2));
    QCOMPARE(orfs.back().frame, 3);
    QCOMPARE(orfs.back().first, std::int64_t(35));
    QCOMPARE(orfs.back().proteinLength(), std::int64_t(6));
  }

  void aSequenceNotExtractedIsNotShown() {
    dna()->setText("atg gcc 123");
    QTRY_VERIFY(control<QLabel>("LblNote")->isVisible());
    QVERIFY(!view()->layoutInUse());
    m_context->setDna("ATGGCC");
    QTRY_VERIFY(view()->layoutInUse());
    QVERIFY(!control<QLabel>("LblNote")->isVisible());
    QCOMPARE(residueShown(0, 1), 'M');
  }
};

QTEST_MAIN(SixFramesWindowTest)
#include "six_frames_window_test.moc"
