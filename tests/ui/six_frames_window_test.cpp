// The six-frame window on a stand-in context, offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

#include "tests/ui/fake_tool_context.h"

#include "frames/genetic_code.h"
#include "frames/ui/orf_map.h"
#include "frames/ui/six_frame_view.h"
#include "frames/ui/six_frames_window.h"
#include "widgets/file_dialogs.h"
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

// The GenBank record of a small circular plasmid: ATG AAA CCC GGG TTT TAA on frame +1, and
// on the other strand an ATG through the origin (ATG TAC GTT TAA) that only a circle has.
constexpr const char* kCircularRecord =
    "LOCUS       TESTSEQ                   24 bp    DNA     circular SYN 01-JAN-2024\n"
    "ORIGIN\n"
    "        1 atgaaacccg ggttttaaac gtac\n"
    "//\n";

constexpr const char* kExtractFirst = "Extract the bases first (Base extraction).";

// A change of the document and what the window shows after it, on its ORF tab with ORFs
// of one codon or more. The window starts on kExtracted, linear (three ORFs).
struct DocumentChange {
  const char* name;
  std::function<void(FakeToolContext&)> change;
  const char* note;        // the note shown instead of frames; null: frames shown
  std::int64_t residueAt;  // with frames: this residue...
  int frame;
  char residue;  // ...shows this letter
  std::size_t orfs;
  bool circular;
};

const std::vector<DocumentChange>& documentChanges() {
  static const std::vector<DocumentChange> changes = {
      {"typed, then extracted",
       [](FakeToolContext& c) {
         c.pageBox(Page::DNA)->setText("atg aaa tag");
         c.setDna("ATGAAATAG");
       },
       nullptr, 3, 1, 'K', 1, false},
      {"typed, not extracted",
       [](FakeToolContext& c) { c.pageBox(Page::DNA)->setText("atg aaa tag"); }, kExtractFirst, 0,
       0, 0, 0, false},
      // The Circular command of the main window, or another window's box.
      {"made circular elsewhere",
       [](FakeToolContext& c) { c.setTopology(strandly::Topology::Circular); }, nullptr, 4, 2, 'M',
       2, true},
      {"another file opened",
       [](FakeToolContext& c) { c.openFile("/data/test.gb", kCircularRecord); }, kExtractFirst, 0,
       0, 0, 0, true},
      {"another file opened and extracted",
       [](FakeToolContext& c) {
         c.openFile("/data/test.gb", kCircularRecord);
         c.setDna("ATGAAACCCGGGTTTTAAACGTAC");
       },
       nullptr, 15, 1, '*', 2, true},
      {"emptied", [](FakeToolContext& c) { c.pageBox(Page::DNA)->setText(""); },
       "There is no sequence in the DNA page.", 0, 0, 0, 0, false},
  };
  return changes;
}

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
    strandly::widgets::ClearFileDialogAnswers();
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
    QCOMPARE(code->count(), strandly::frames::GeneticCodeCount());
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
    strandly::widgets::AnswerNextFileDialog(path);
    window().BtnExportClick();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith(">orf1 frame=+2 start=5 end=16 protein=3\r\nMAK\r\n"));

    // Circular: the last ATG reads on through the origin (ATG CCC CTT ATG GCC AAG TGA),
    // and the +2 ORF, behind it before the same stop, is no longer one of its own.
    // The box sets the document's topology; the ORFs follow the document.
    control<QCheckBox>("CBCircular")->setChecked(true);
    QCOMPARE(m_context->document().topology(), strandly::Topology::Circular);
    QCOMPARE(orfs.size(), std::size_t(2));
    QCOMPARE(orfs.back().frame, 3);
    QCOMPARE(orfs.back().first, std::int64_t(35));
    QCOMPARE(orfs.back().proteinLength(), std::int64_t(6));
  }

  // Every change of the document reaches the window: shown, it rebuilds at once; hidden, it
  // rebuilds when shown again. Frames, ORFs and the Circular box never keep the old state.
  void followsEveryDocumentChange_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("hidden");
    for (std::size_t i = 0; i < documentChanges().size(); ++i) {
      for (const bool hidden : {false, true}) {
        QTest::addRow("%s%s", documentChanges()[i].name, hidden ? ", while hidden" : "")
            << static_cast<int>(i) << hidden;
      }
    }
  }
  void followsEveryDocumentChange() {
    QFETCH(int, row);
    QFETCH(bool, hidden);
    const DocumentChange& c = documentChanges()[static_cast<std::size_t>(row)];
    window().showOrfTab();
    control<QSpinBox>("SEMinLength")->setValue(1);
    QCOMPARE(window().orfs().size(), std::size_t(3));
    if (hidden)
      window().hide();
    c.change(*m_context);
    if (hidden) {
      QTest::qWait(0);
      window().showOrRaise();
    }
    auto* note = control<QLabel>("LblNote");
    auto* count = control<QLabel>("LblOrfCount");
    // The window looks once the main window has finished with the change (every row ends
    // with another number of ORFs than the three before it).
    QTRY_COMPARE(window().orfs().size(), c.orfs);
    QCOMPARE(note->isVisible(), c.note != nullptr);
    QCOMPARE(control<QCheckBox>("CBCircular")->isChecked(), c.circular);
    if (c.note != nullptr) {
      QCOMPARE(note->text(), QString(c.note));
      QVERIFY(!view()->layoutInUse());
      QCOMPARE(count->text(), QString());
    } else {
      QVERIFY(view()->layoutInUse());
      QCOMPARE(residueShown(c.residueAt, c.frame), c.residue);
      QCOMPARE(count->text(), QStringLiteral("%1 ORFs").arg(c.orfs));
    }
  }

  // A click on a column's header sorts the ORFs by number, again in reverse; a row, a box
  // of the map and the DNA page still show the same ORF, and a sort keeps it selected.
  void orfListSortsByNumber() {
    window().showOrfTab();
    control<QSpinBox>("SEMinLength")->setValue(1);
    auto* list = control<QTableView>("ORFList");
    auto* map = window().findChild<OrfMap*>("OrfMap");
    const auto column = [list](int c) {
      QList<qlonglong> values;
      for (int row = 0; row < list->model()->rowCount(); ++row)
        values << list->model()->data(list->model()->index(row, c)).toLongLong();
      return values;
    };
    QHeaderView* header = list->horizontalHeader();
    const auto clickHeader = [header](int section) {
      QTest::mouseClick(
          header->viewport(), Qt::LeftButton, {},
          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                 header->height() / 2));
    };
    // Found in this order: +2 at 5, -1, +3 at 36 (text order would put 36 before 5).
    const QList<qlonglong> found = column(1);
    QCOMPARE(found.size(), 3);
    QCOMPARE(found.front(), 5);
    QCOMPARE(found.back(), 36);
    clickHeader(1);
    QList<qlonglong> ascending = found;
    std::sort(ascending.begin(), ascending.end());
    QCOMPARE(column(1), ascending);
    clickHeader(1);
    QCOMPARE(column(1), (QList<qlonglong>{ascending[2], ascending[1], ascending[0]}));

    // The top row is now the +3 ORF at 36.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 1)).center());
    QCOMPARE(map->selected(), 2);
    QCOMPARE(dna()->selectionStart(), 35);
    QTest::mouseClick(map, Qt::LeftButton, {}, map->pointOfOrf(0));
    QCOMPARE(list->model()->data(list->currentIndex().siblingAtColumn(1)).toLongLong(), 5);
    QCOMPARE(dna()->selectionStart(), 4);
    // By frame, +2 first: the selected ORF moves to the top row and stays selected.
    clickHeader(0);
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(map->selected(), 0);
    QCOMPARE(dna()->selectionStart(), 4);
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 0);
  }

  // The frames take the focus, show it, and the arrow keys walk the codons, each selected
  // in the DNA page as a click selects it; the ORF table is one tab stop whose arrows pick.
  void keysWalkTheFramesAndTheOrfs() {
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    SixFrameView* frames = view();
    const QColor highlight = frames->palette().color(QPalette::Highlight);
    const auto edge = [frames] {
      return frames->viewport()->grab().toImage().pixelColor(1, frames->viewport()->height() / 2);
    };
    control<QComboBox>("CBCode")->setFocus();
    QVERIFY(edge() != highlight);
    frames->setFocus(Qt::TabFocusReason);
    QVERIFY(frames->hasFocus());
    QCOMPARE(edge(), highlight);
    const struct {
      Qt::Key key;
      std::int64_t first;
      int frame;
    } steps[] = {
        {Qt::Key_Right, 0, 1},  // the first key picks the first codon of +1
        {Qt::Key_Right, 3, 1}, {Qt::Key_Down, 4, 2},  {Qt::Key_Down, 5, 3},
        {Qt::Key_Down, 4, -1}, {Qt::Key_Left, 1, -1}, {Qt::Key_Up, 2, 3},
    };
    for (const auto& step : steps) {
      QTest::keyClick(frames, step.key);
      QCOMPARE(frames->selectedCodon(), step.first);
      QCOMPARE(frames->selectedFrame(), step.frame);
      QCOMPARE(dna()->selectionStart(), step.first);
      QCOMPARE(dna()->selectionLength(), 3);
    }

    window().showOrfTab();
    control<QSpinBox>("SEMinLength")->setValue(1);
    auto* list = control<QTableView>("ORFList");
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(window().findChild<OrfMap*>("OrfMap")->selected(), 1);
    QCOMPARE(dna()->selectionStart(), window().orfs()[1].last(40));
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(!list->hasFocus());
  }

  // The ORF map's axis steps: 1, 2 or 5 times a power of ten, no more ticks than there is
  // room for.
  void axisStepsAreRound_data() {
    QTest::addColumn<qlonglong>("length");
    QTest::addColumn<qlonglong>("maxTicks");
    QTest::addColumn<qlonglong>("step");
    QTest::newRow("genome, room for 10") << 4641652LL << 10LL << 500000LL;
    QTest::newRow("genome, room for 7") << 4641652LL << 7LL << 1000000LL;
    QTest::newRow("plasmid") << 9609LL << 7LL << 2000LL;
    QTest::newRow("ten steps exactly") << 100LL << 10LL << 10LL;
    QTest::newRow("eleven steps of 10") << 110LL << 10LL << 20LL;
    QTest::newRow("shorter than ten") << 3LL << 10LL << 1LL;
    QTest::newRow("room for none") << 4641652LL << 0LL << 5000000LL;
    QTest::newRow("empty") << 0LL << 10LL << 1LL;
  }
  void axisStepsAreRound() {
    QFETCH(qlonglong, length);
    QFETCH(qlonglong, maxTicks);
    QFETCH(qlonglong, step);
    QCOMPARE(static_cast<qlonglong>(strandly::frames::AxisStep(length, maxTicks)), step);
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
