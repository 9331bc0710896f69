// The settings as the user meets them: what a start takes from the store and what an exit
// writes back, with the real store in a temporary folder and the file read back by a
// store-independent reader.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include "tests/ui/window_fixture.h"

#include "app/tool_set.h"
#include "mainwindow/ui/main_window.h"
#include "primer/ui/primer_window.h"
#include "settings/settings.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

using strandly::mainwindow::TFmStrandly;
using strandly::widgets::MessageBox;

namespace {

const QString kGroup = QStringLiteral("Software/Strandly ver.2.7/");
const QString kFontGroup = QStringLiteral("Software/Strandly ver.2.7/Font/");

}  // namespace

class SettingsPersistenceWindowTest : public QObject, protected WindowFixture {
  Q_OBJECT

 private:
  // Writes the store's file by hand, as a previous run or a user would have left it.
  void writeIni(const QByteArray& text) {
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  QVariant stored(const QString& key) const {
    return QSettings(settingsFile(), QSettings::IniFormat).value(key);
  }
  int storedInt(const QString& key) const { return stored(key).toString().toInt(); }
  strandly::primer::TFmPrimer& primer() { return m_tools->primerWindow(); }
  // The Primer Search command, which needs extracted bases.
  void openPrimerSearch() {
    m_main->pageBox(TFmStrandly::DNA)->setText("ACGTACGTACGTACGTACGTAC");
    m_main->SBBASEClick();
    m_main->command("PrimerSearch1")->trigger();
    QVERIFY(primer().isVisible());
  }
  // Exit as the user does it: the close command. The typed sequence is unsaved, so the
  // question is whether to save it; Discard ends the program.
  void exitProgram() {
    MessageBox::presetAnswers({MessageBox::Answer::Discard});
    QVERIFY(m_main->close());
  }

 private slots:
  void init() { startWindows(); }
  void cleanup() { stopWindows(); }

  void storedBoundsFontAndPrimerPlaceApplyAtStart() {
    stopWindows();
    // Style 5 is bold and underline: a swap of bold with italic or of underline with
    // strike-out shows.
    writeIni(
        "[Software]\n"
        "Strandly%20ver.2.7\\Left=40\n"
        "Strandly%20ver.2.7\\Top=30\n"
        "Strandly%20ver.2.7\\Width=700\n"
        "Strandly%20ver.2.7\\Height=500\n"
        "Strandly%20ver.2.7\\PrimerSearch.Left=111\n"
        "Strandly%20ver.2.7\\PrimerSearch.Top=122\n"
        "Strandly%20ver.2.7\\PrimerSearch.Width=1077\n"
        "Strandly%20ver.2.7\\PrimerSearch.Height=548\n"
        "Strandly%20ver.2.7\\Font\\Name=DejaVu Sans Mono\n"
        "Strandly%20ver.2.7\\Font\\Size=13\n"
        "Strandly%20ver.2.7\\Font\\Style=5\n"
        "Strandly%20ver.2.7\\Font\\Pitch=4\n");
    restartWindows();
    QCOMPARE(m_main->frameGeometry().topLeft(), QPoint(40, 30));
    QCOMPARE(m_main->size(), QSize(700, 500));

    for (const QFont& font : {m_main->displayFont(), m_main->pageBox(TFmStrandly::DNA)->font(),
                              m_main->pageBox(TFmStrandly::DNAN)->font()}) {
      QCOMPARE(font.family(), QStringLiteral("DejaVu Sans Mono"));
      QCOMPARE(font.pointSize(), 13);
      QVERIFY(font.bold());
      QVERIFY(font.underline());
      QVERIFY(!font.italic());
      QVERIFY(!font.strikeOut());
    }

    openPrimerSearch();
    QCOMPARE(primer().frameGeometry().topLeft(), QPoint(111, 122));
    QCOMPARE(primer().size(), QSize(1077, 548));
  }

  // A hand-edited or stale file: the main window and the primer search window each open
  // whole on one of the two screens, whatever place and size the file holds.
  void hostileStoredPlacesOpenOnAScreen_data() {
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("top");
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<QByteArray>("height");
    QTest::newRow("huge size") << QByteArray("50") << QByteArray("100") << QByteArray("100000")
                               << QByteArray("100000");
    QTest::newRow("INT_MIN place") << QByteArray("-2147483648") << QByteArray("-2147483648")
                                   << QByteArray("750") << QByteArray("460");
    QTest::newRow("INT_MAX place") << QByteArray("2147483647") << QByteArray("2147483647")
                                   << QByteArray("750") << QByteArray("460");
    QTest::newRow("INT_MAX everything") << QByteArray("2147483647") << QByteArray("2147483647")
                                        << QByteArray("2147483647") << QByteArray("2147483647");
    QTest::newRow("negative size") << QByteArray("300") << QByteArray("200") << QByteArray("-750")
                                   << QByteArray("-2147483648");
    QTest::newRow("a screen that is gone")
        << QByteArray("-2500") << QByteArray("1500") << QByteArray("750") << QByteArray("460");
  }
  void hostileStoredPlacesOpenOnAScreen() {
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, top);
    QFETCH(QByteArray, width);
    QFETCH(QByteArray, height);
    QCOMPARE(QGuiApplication::screens().size(), 2);  // the test's screen set-up is in use
    stopWindows();
    QByteArray ini = "[Software]\n";
    for (const char* prefix : {"", "PrimerSearch."}) {
      ini += QByteArray("Strandly%20ver.2.7\\") + prefix + "Left=" + left + "\n";
      ini += QByteArray("Strandly%20ver.2.7\\") + prefix + "Top=" + top + "\n";
      ini += QByteArray("Strandly%20ver.2.7\\") + prefix + "Width=" + width + "\n";
      ini += QByteArray("Strandly%20ver.2.7\\") + prefix + "Height=" + height + "\n";
    }
    writeIni(ini);
    restartWindows();
    m_main->show();
    openPrimerSearch();
    const auto onAScreen = [](const QWidget& window) {
      for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(window.frameGeometry()))
          return true;
      }
      return false;
    };
    QVERIFY2(onAScreen(*m_main), qPrintable(QStringLiteral("main window at %1,%2 %3x%4")
                                                .arg(m_main->frameGeometry().left())
                                                .arg(m_main->frameGeometry().top())
                                                .arg(m_main->width())
                                                .arg(m_main->height())));
    QVERIFY2(onAScreen(primer()), qPrintable(QStringLiteral("primer search at %1,%2 %3x%4")
                                                 .arg(primer().frameGeometry().left())
                                                 .arg(primer().frameGeometry().top())
                                                 .arg(primer().width())
                                                 .arg(primer().height())));
  }

  void exitWritesBoundsFontAndThePrimerSearchPlace() {
    m_main->move(60, 70);
    m_main->resize(720, 520);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSize(12);
    font.setBold(true);
    font.setStrikeOut(true);
    m_main->applyFont(font);
    // The primer search window is still open at exit: its place then is the one kept.
    openPrimerSearch();
    primer().move(210, 220);
    primer().resize(1060, 530);
    exitProgram();

    QCOMPARE(storedInt(kGroup + "Left"), 60);
    QCOMPARE(storedInt(kGroup + "Top"), 70);
    QCOMPARE(storedInt(kGroup + "Width"), 720);
    QCOMPARE(storedInt(kGroup + "Height"), 520);
    QCOMPARE(storedInt(kGroup + "PrimerSearch.Left"), 210);
    QCOMPARE(storedInt(kGroup + "PrimerSearch.Top"), 220);
    QCOMPARE(storedInt(kGroup + "PrimerSearch.Width"), 1060);
    QCOMPARE(storedInt(kGroup + "PrimerSearch.Height"), 530);
    QCOMPARE(stored(kFontGroup + "Name").toString(), QStringLiteral("Liberation Mono"));
    QCOMPARE(storedInt(kFontGroup + "Size"), 12);
    QCOMPARE(storedInt(kFontGroup + "Style"), 1 + 8);  // bold 1, strike-out 8

    // The next start comes back as it was left.
    restartWindows();
    QCOMPARE(m_main->frameGeometry().topLeft(), QPoint(60, 70));
    QCOMPARE(m_main->size(), QSize(720, 520));
    QCOMPARE(m_main->displayFont().family(), QStringLiteral("Liberation Mono"));
    QVERIFY(m_main->displayFont().bold());
    QVERIFY(m_main->displayFont().strikeOut());
    QVERIFY(!m_main->displayFont().italic());
    openPrimerSearch();
    QCOMPARE(primer().frameGeometry().topLeft(), QPoint(210, 220));
    QCOMPARE(primer().size(), QSize(1060, 530));
  }

  void exitAnsweredNoWritesNothing() {
    m_main->move(60, 70);
    MessageBox::presetAnswers({MessageBox::Answer::No});
    QVERIFY(!m_main->close());
    QVERIFY(!QFile::exists(settingsFile()));
  }
};

QTEST_MAIN(SettingsPersistenceWindowTest)
#include "settings_persistence_window_test.moc"
