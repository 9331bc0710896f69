// The small windows around the main window: Options, the reference pictures, the About box
// and the splash.

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include "mainwindow/ui/about_box.h"
#include "mainwindow/ui/jpeg_image.h"
#include "mainwindow/ui/opening_window.h"
#include "mainwindow/ui/option_dialog.h"
#include "mainwindow/ui/reference_window.h"
#include "settings/settings.h"

using namespace strandly::mainwindow;
using namespace strandly::settings;

// Receives the URLs that QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

class DialogsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { EnsureUiResources(); }

  // The icons are looked up by name without a suffix, so the files behind them can change
  // format without touching the windows.
  void iconsLoad() {
    const char* names[] = {"reset",        "base_upper",    "base_lower",      "complement",
                           "reverse",      "translation",   "restriction_map", "read_out",
                           "play_forward", "play_backward", "pause",           "strandly"};
    for (const char* name : names) {
      const QImage icon(QStringLiteral(":/icons/%1").arg(name));
      QVERIFY2(icon.size() == QSize(32, 32), name);
    }
    QCOMPARE(QImage(":/icons/strandly_64").size(), QSize(64, 64));
  }

  void optionsClampStepAndStore() {
    AppSettings settings;
    settings.codonsPerLine = 14;
    settings.dnaPerLine = 5;   // below the range
    settings.aaPerLine = 500;  // above it
    TOptionDlg dialog(settings);
    auto* codons = dialog.findChild<QSpinBox*>("SECodons");
    auto* dna = dialog.findChild<QSpinBox*>("SpinEdit1");
    auto* aa = dialog.findChild<QSpinBox*>("SpinEdit2");
    auto* done = dialog.findChild<QPushButton*>("OKBtn");
    QVERIFY(codons && dna && aa && done);
    QVERIFY(done->isDefault());
    QCOMPARE(dna->value(), 10);
    QCOMPARE(aa->value(), 200);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Typing does not change a count; the arrow keys step by 1 and by 10.
    codons->setFocus();
    QTest::keyClicks(codons, "9");
    QCOMPARE(codons->value(), 14);
    QTest::keyClick(codons, Qt::Key_Up);
    QCOMPARE(codons->value(), 15);
    dna->setFocus();
    QTest::keyClick(dna, Qt::Key_Up);
    QTest::keyClick(dna, Qt::Key_Up);
    QCOMPARE(dna->value(), 30);
    aa->setFocus();
    QTest::keyClick(aa, Qt::Key_Down);
    QCOMPARE(aa->value(), 190);

    QTest::mouseClick(done, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(settings.codonsPerLine, 15);
    QCOMPARE(settings.dnaPerLine, 30);
    QCOMPARE(settings.aaPerLine, 190);
  }

  void optionsEscapeStoresNothing() {
    AppSettings settings;  // 14, 50, 50
    TOptionDlg dialog(settings);
    auto* codons = dialog.findChild<QSpinBox*>("SECodons");
    auto* dna = dialog.findChild<QSpinBox*>("SpinEdit1");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    codons->stepBy(3);
    dna->stepBy(-2);
    QCOMPARE(dna->value(), 30);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(settings.codonsPerLine, 14);
    QCOMPARE(settings.dnaPerLine, 50);
    // The boxes show the stored values again for the next opening.
    QCOMPARE(codons->value(), 14);
    QCOMPARE(dna->value(), 50);
  }

  void decodesBothPictures_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::newRow("ambiguous code") << ":/pictures/ambiguous_code.jpg" << QSize(218, 124);
    QTest::newRow("codon table") << ":/pictures/codon_table.jpg" << QSize(318, 370);
  }

  void decodesBothPictures() {
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QFile file(resource);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QString error = "stale";
    const QImage image = DecodeJpeg(data, &error);
    QCOMPARE(image.size(), size);
    QVERIFY(error.isEmpty());
    // The pictures are drawn on white: the top-left corner inside the border is light.
    QVERIFY(qGray(image.pixel(2, 2)) > 200);

    // Damaged copies fail with a message instead of ending the process.
    const QByteArray damaged[] = {QByteArray(), data.left(data.size() / 2), data.left(300),
                                  QByteArray(4096, 'x'), QByteArray("\xff\xd8\xff\xe0garbage")};
    for (const QByteArray& bad : damaged) {
      QString message;
      QVERIFY(DecodeJpeg(bad, &message).isNull());
      QVERIFY2(!message.isEmpty(), qPrintable(QString::number(bad.size())));
    }
  }

  void referenceWindowShowsOnce() {
    TFmAmbi ambi;
    TFmCodon codon;
    QCOMPARE(ambi.windowTitle(), QString("Ambiguous Code"));
    QCOMPARE(ambi.size(), QSize(232, 138));
    QCOMPARE(codon.windowTitle(), QString("Codon Table"));
    QCOMPARE(codon.size(), QSize(331, 384));
    QVERIFY(ambi.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(ambi.pictureLabel()->pixmap().size(), QSize(218, 124));
    QCOMPARE(codon.pictureLabel()->pixmap().size(), QSize(318, 370));

    ambi.showOrRaise();
    QVERIFY(QTest::qWaitForWindowExposed(&ambi));
    const QPoint place = ambi.pos();
    ambi.showOrRaise();
    QVERIFY(ambi.isVisible());
    QCOMPARE(ambi.pos(), place);
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      shown += window->isVisible() && window->windowTitle() == "Ambiguous Code";
    }
    QCOMPARE(shown, 1);
  }

  void aboutBoxLinksToTheGuide() {
    TAboutBox about;
    QCOMPARE(about.windowTitle(), QString("Welcome !"));
    QVERIFY(about.isModal());
    auto* link = about.findChild<QLabel*>("Label5");
    QVERIFY(link);
    QVERIFY(link->toolTip().endsWith("readme.htm"));
    QCOMPARE(link->toolTip(), SupportPagePath());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(link, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.urls, QList<QUrl>{SupportPageUrl()});
    QCOMPARE(SupportPageUrl().toLocalFile(),
             QCoreApplication::applicationDirPath() + "/readme.htm");
  }

  void splashClosesItself() {
    QPointer<TFmOpening> splash = new TFmOpening;
    QCOMPARE(splash->size(), QSize(281, 146));
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash.data()));
    QTest::qWait(TFmOpening::kShowMilliseconds / 2);
    QVERIFY(splash && splash->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 5000);
  }
};

QTEST_MAIN(DialogsWindowTest)
#include "dialogs_window_test.moc"
