#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "settings/settings.h"
#include "settings/ui/settings_store.h"

using namespace strandly::settings;

namespace {

const QString kProgramDir = QStringLiteral("/opt/strandly");

// The INI text the store writes: the first part of a group name is the section, spaces
// in key names are percent-encoded.
const char kNew[] = "Strandly%20ver.2.7\\";
const char kNewFont[] = "Strandly%20ver.2.7\\Font\\";
const char kOld[] = "Strandly\\Strandly%20ver.2.2\\";
const char kOldFont[] = "Strandly\\Strandly%20ver.2.2\\Font\\";

bool IsFixedPitch(const QFont& font) {
  const QFontMetricsF m(font);
  return m.horizontalAdvance(QLatin1Char('i')) == m.horizontalAdvance(QLatin1Char('W'));
}

}  // namespace

class SettingsStoreTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_ini;

  // Writes a hand-made file: each entry is "prefix", "Key=value" pairs under [Software].
  void writeIni(const QList<QPair<const char*, const char*>>& lines) {
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Software]\n");
    for (const auto& [prefix, line] : lines) {
      file.write(prefix);
      file.write(line);
      file.write("\n");
    }
  }

  // What the file holds, read by a store-independent reader.
  QString stored(const QString& key) const {
    return QSettings(m_ini, QSettings::IniFormat).value(key).toString();
  }

 private slots:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ini = m_dir->filePath(QStringLiteral("Strandly.ini"));
  }

  void firstStartUsesDefaults() {
    SettingsStore store(m_ini);
    const AppSettings a = store.load(kProgramDir);
    QCOMPARE(a.codonsPerLine, 14);
    QCOMPARE(a.dnaPerLine, 50);
    QCOMPARE(a.aaPerLine, 50);
    QCOMPARE(a.initDir, std::string("/opt/strandly/"));
    QVERIFY(!a.mainBounds.has_value());
    QVERIFY(!a.font.has_value());
    QCOMPARE(a.primerSearch, kPrimerSearchDefault);
    QCOMPARE(store.loadPrimerSearchPlace(), (Rect{50, 100, 750, 460}));
    // Reading creates nothing.
    QVERIFY(!QFile::exists(m_ini));

    const QFont font = DefaultDisplayFont();
    QCOMPARE(font.pointSize(), 10);
    QVERIFY2(IsFixedPitch(font), qPrintable(font.family()));
    QCOMPARE(FromQFont(font, Qt::black).pitch, FontPitch::Fixed);
  }

  void previousVersionIsImportedOnce() {
    writeIni({{kOld, "Left=10"},
              {kOld, "Top=20"},
              {kOld, "Width=800"},
              {kOld, "Height=600"},
              {kOld, "CodonsPerLine=20"},
              {kOld, "DNAPerLine=60"},
              {kOld, "AAPerLine=70"},
              {kOld, "InitDir=/data/seq/"},
              {kOldFont, "Color=clNavy"},
              {kOldFont, "Height=-16"},
              {kOldFont, "Name=Liberation Mono"},
              {kOldFont, "Pitch=4"},
              {kOldFont, "Size=12"},
              {kOldFont, "Style=3"}});
    const FontSpec oldFont{
        "Liberation Mono", 12, -16, FontPitch::Fixed, FontStyles{true, true, false, false},
        0x000080};
    {
      SettingsStore store(m_ini);
      const AppSettings a = store.load(kProgramDir);
      QCOMPARE(a.mainBounds, std::optional<Rect>(Rect{10, 20, 800, 600}));
      QCOMPARE(a.codonsPerLine, 20);
      QCOMPARE(a.dnaPerLine, 60);
      QCOMPARE(a.aaPerLine, 70);
      QCOMPARE(a.initDir, std::string("/data/seq/"));
      QCOMPARE(a.font, std::optional<FontSpec>(oldFont));
      QCOMPARE(a.primerSearch, kPrimerSearchImported);
      QCOMPARE(store.loadPrimerSearchPlace(), (Rect{50, 100, 750, 400}));
    }
    // Copied into this version's groups; the old ones are left as they were.
    const QString g = QStringLiteral("Software/Strandly ver.2.7/");
    QCOMPARE(stored(g + "Left"), QStringLiteral("10"));
    QCOMPARE(stored(g + "AAPerLine"), QStringLiteral("70"));
    QCOMPARE(stored(g + "InitDir"), QStringLiteral("/data/seq/"));
    QCOMPARE(stored(g + "PrimerSearch.Height"), QStringLiteral("400"));
    QCOMPARE(stored(g + "Font/Style"), QStringLiteral("3"));
    QCOMPARE(stored(g + "Font/Color"), QStringLiteral("clNavy"));
    QCOMPARE(stored(QStringLiteral("Software/Strandly/Strandly ver.2.2/Left")),
             QStringLiteral("10"));

    // Once this version has its own values, the previous version's are no longer read.
    {
      QSettings s(m_ini, QSettings::IniFormat);
      s.setValue(QStringLiteral("Software/Strandly/Strandly ver.2.2/CodonsPerLine"), 30);
      s.setValue(QStringLiteral("Software/Strandly/Strandly ver.2.2/Font/Size"), 20);
    }
    SettingsStore again(m_ini);
    const AppSettings b = again.load(kProgramDir);
    QCOMPARE(b.codonsPerLine, 20);
    QCOMPARE(b.font, std::optional<FontSpec>(oldFont));
  }

  void importWithoutOldFontLeavesFontToTheInstalledFonts() {
    writeIni({{kOld, "Left=1"}, {kOld, "CodonsPerLine=16"}});
    SettingsStore store(m_ini);
    const AppSettings a = store.load(kProgramDir);
    QCOMPARE(a.codonsPerLine, 16);
    // Top is missing: the window opens centred.
    QVERIFY(!a.mainBounds.has_value());
    QCOMPARE(a.initDir, std::string("/opt/strandly/"));
    QVERIFY(!a.font.has_value());
    QCOMPARE(store.loadPrimerSearchPlace(), kPrimerSearchImported);
    QVERIFY(stored(QStringLiteral("Software/Strandly ver.2.7/Font/Name")).isEmpty());
  }

  void fontGroupAloneStopsTheImport() {
    // Like a registry key, this version's group exists once anything below it does.
    writeIni({{kOld, "CodonsPerLine=20"}, {kNewFont, "Size=12"}});
    SettingsStore store(m_ini);
    const AppSettings a = store.load(kProgramDir);
    QCOMPARE(a.codonsPerLine, 14);
    QVERIFY(a.font.has_value());
    QCOMPARE(a.font->size, 12);
  }

  void boldItalicIsStyleThree() {
    AppSettings a;
    a.font = FontSpec{};
    a.font->styles = FontStyles{true, true, false, false};
    {
      SettingsStore store(m_ini);
      QCOMPARE(store.save(a), QSettings::NoError);
    }
    QCOMPARE(stored(QStringLiteral("Software/Strandly ver.2.7/Font/Style")), QStringLiteral("3"));
    QCOMPARE(stored(QStringLiteral("Software/Strandly ver.2.7/Font/Pitch")), QStringLiteral("4"));
    SettingsStore store(m_ini);
    const AppSettings b = store.load(kProgramDir);
    QVERIFY(b.font.has_value());
    QCOMPARE(b.font->styles, (FontStyles{true, true, false, false}));
    const QFont font = ToQFont(*b.font);
    QVERIFY(font.bold());
    QVERIFY(font.italic());
    QVERIFY(!font.underline());
    QVERIFY(!font.strikeOut());
  }

  void pitchCodes_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("pitch");
    QTest::newRow("4 fixed") << QByteArray("Pitch=4") << int(FontPitch::Fixed);
    QTest::newRow("2 variable") << QByteArray("Pitch=2") << int(FontPitch::Variable);
    QTest::newRow("1 default") << QByteArray("Pitch=1") << int(FontPitch::Default);
    for (const char* code : {"0", "3", "5", "8", "-4", "12"}) {
      QTest::newRow(code) << QByteArray("Pitch=") + code << int(FontPitch::Default);
    }
    // Not a number: the value of the first start, which is fixed pitch.
    QTest::newRow("mistyped") << QByteArray("Pitch=fixed") << int(FontPitch::Fixed);
  }

  void pitchCodes() {
    QFETCH(QByteArray, line);
    QFETCH(int, pitch);
    writeIni({{kNew, "CodonsPerLine=14"},
              {kNewFont, "Name=Liberation Mono"},
              {kNewFont, "Size=10"},
              {kNewFont, line.constData()}});
    SettingsStore store(m_ini);
    const AppSettings a = store.load(kProgramDir);
    QVERIFY(a.font.has_value());
    QCOMPARE(int(a.font->pitch), pitch);
    const QFont font = ToQFont(*a.font);
    QCOMPARE(font.fixedPitch(), pitch == int(FontPitch::Fixed));
  }

  void mistypedValuesReadAsDefaults() {
    writeIni({{kNew, "Left=30"},
              {kNew, "Top=40"},
              {kNew, "Width=-5"},
              {kNew, "Height=abc"},
              {kNew, "CodonsPerLine=abc"},
              {kNew, "DNAPerLine=0"},
              {kNew, "AAPerLine=99999999999"},
              {kNew, "InitDir="},
              {kNew, "PrimerSearch.Left=1.5"},
              {kNew, "PrimerSearch.Top=7"},
              {kNew, "PrimerSearch.Width=0"},
              {kNew, "PrimerSearch.Height=1, 2"},
              {kNewFont, "Color=purple"},
              {kNewFont, "Height=tall"},
              {kNewFont, "Name="},
              {kNewFont, "Size=-3"},
              {kNewFont, "Style=@Variant(garbage"},
              {"this line is no setting", ""},
              {"=", ""}});
    SettingsStore store(m_ini);
    const AppSettings a = store.load(kProgramDir);
    QCOMPARE(a.mainBounds, std::optional<Rect>(Rect{30, 40, kMainWidth, kMainHeight}));
    QCOMPARE(a.codonsPerLine, 14);
    QCOMPARE(a.dnaPerLine, 50);
    QCOMPARE(a.aaPerLine, 50);
    QCOMPARE(a.initDir, std::string("/opt/strandly/"));
    QCOMPARE(a.primerSearch, (Rect{50, 7, 750, 460}));
    QCOMPARE(a.font, std::optional<FontSpec>(FontSpec{}));
  }

  // Counts far outside the Options dialog's ranges are clamped into them (a stored
  // 2147483647 made a layout ask for gigabytes); the window place is kept for the window
  // to fit onto the screen.
  void outOfRangeCountsAreClampedAndOddTextIsKept() {
    writeIni({{kNew, "CodonsPerLine=500"},
              {kNew, "DNAPerLine= 7"},
              {kNew, "AAPerLine=2147483647"},
              {kNew, "Left=-20"},
              {kNew, "Top=-30"},
              {kNew, "Width=100000"},
              {kNew, "Height=1"},
              // Unquoted commas make a list in the INI syntax; the folder is still one.
              {kNew, "InitDir=/data/a,b"},
              {kNewFont, "Color=$00563412"},
              {kNewFont, "Name=DejaVu Sans Mono"},
              {kNewFont, "Style=12"}});
    SettingsStore store(m_ini);
    const AppSettings a = store.load(kProgramDir);
    QCOMPARE(a.codonsPerLine, 100);
    QCOMPARE(a.dnaPerLine, 10);
    QCOMPARE(a.aaPerLine, 200);
    QCOMPARE(a.mainBounds, std::optional<Rect>(Rect{-20, -30, 100000, 1}));
    QCOMPARE(a.initDir, std::string("/data/a,b/"));
    QVERIFY(a.font.has_value());
    QCOMPARE(a.font->color, 0x123456u);
    QCOMPARE(a.font->name, std::string("DejaVu Sans Mono"));
    QCOMPARE(a.font->styles, (FontStyles{false, false, true, true}));
  }

  void garbageFileReadsAsFirstStart() {
    {
      QFile file(m_ini);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QByteArray junk;
      for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 131 + 17) & 0xFF));
      file.write(junk);
    }
    SettingsStore store(m_ini);
    const AppSettings a = store.load(kProgramDir);
    QCOMPARE(a.codonsPerLine, 14);
    QVERIFY(!a.font.has_value() || a.font->size > 0);
  }

  void saveThenLoadRoundTrips() {
    AppSettings a;
    a.mainBounds = Rect{12, 34, 900, 700};
    a.codonsPerLine = 21;
    a.dnaPerLine = 70;
    a.aaPerLine = 40;
    a.initDir = "/home/user/sequences, old/caf\xC3\xA9/";
    a.primerSearch = Rect{5, 6, 640, 480};
    a.font = FontSpec{"DejaVu Sans Mono",        14,      -19, FontPitch::Variable,
                      {false, true, true, true}, 0x123456};
    {
      SettingsStore store(m_ini);
      QCOMPARE(store.save(a), QSettings::NoError);
    }
    {
      SettingsStore store(m_ini);
      const AppSettings b = store.load(QStringLiteral("/elsewhere"));
      QCOMPARE(b.mainBounds, a.mainBounds);
      QCOMPARE(b.codonsPerLine, a.codonsPerLine);
      QCOMPARE(b.dnaPerLine, a.dnaPerLine);
      QCOMPARE(b.aaPerLine, a.aaPerLine);
      QCOMPARE(b.initDir, a.initDir);
      QCOMPARE(b.primerSearch, a.primerSearch);
      QCOMPARE(b.font, a.font);

      // The primer search window keeps its place by itself, the rest is untouched.
      QCOMPARE(store.savePrimerSearchPlace(Rect{-8, 9, 300, 200}), QSettings::NoError);
      QCOMPARE(store.loadPrimerSearchPlace(), (Rect{-8, 9, 300, 200}));
    }
    SettingsStore store(m_ini);
    AppSettings c = store.load(kProgramDir);
    QCOMPARE(c.primerSearch, (Rect{-8, 9, 300, 200}));
    QCOMPARE(c.codonsPerLine, 21);

    // No place and no font: the next start centres the window and picks the font again.
    c.mainBounds.reset();
    c.font.reset();
    QCOMPARE(store.save(c), QSettings::NoError);
    SettingsStore reread(m_ini);
    const AppSettings d = reread.load(kProgramDir);
    QVERIFY(!d.mainBounds.has_value());
    QVERIFY(!d.font.has_value());
    QCOMPARE(d.dnaPerLine, 70);
  }

  void nearestNeighbourSolutionRoundTripsWithDefaults() {
    {
      SettingsStore store(m_ini);
      const strandly::primer::TmOptions first = store.loadNearestNeighbour();
      QVERIFY(first.nn == strandly::primer::NnConditions{});
      QCOMPARE(first.structureTempC, 37.0);
      strandly::primer::TmOptions o;
      o.nn.MonovalentMm = 20;
      o.nn.MagnesiumMm = 3;
      o.nn.DntpMm = 0.2;
      o.nn.OligoNm = 100;
      o.nn.Salt = strandly::primer::SaltCorrection::Owczarzy2008;
      o.structureTempC = 55;
      QCOMPARE(store.saveNearestNeighbour(o), QSettings::NoError);
    }
    SettingsStore store(m_ini);
    const strandly::primer::TmOptions read = store.loadNearestNeighbour();
    QCOMPARE(read.nn.MonovalentMm, 20.0);
    QCOMPARE(read.nn.DntpMm, 0.2);
    QCOMPARE(read.nn.Salt, strandly::primer::SaltCorrection::Owczarzy2008);
    QCOMPARE(read.structureTempC, 55.0);
    // A value that cannot be read, or a solution that cannot be used, reads as the default.
    const auto put = [this](const char* key, const char* value) {
      QSettings file(m_ini, QSettings::IniFormat);
      file.beginGroup(QLatin1String(strandly::settings::kSettingsKey));
      file.setValue(QLatin1String(key), QLatin1String(value));
    };
    put("NearestNeighbour.OligoNm", "lots");
    QCOMPARE(SettingsStore(m_ini).loadNearestNeighbour().nn.OligoNm, 250.0);
    QCOMPARE(SettingsStore(m_ini).loadNearestNeighbour().nn.MonovalentMm, 20.0);
    put("NearestNeighbour.NaMm", "0");
    put("NearestNeighbour.MgMm", "0");
    QVERIFY(SettingsStore(m_ini).loadNearestNeighbour().nn == strandly::primer::NnConditions{});
  }

  void unwritableFileIsReported() {
    // A plain file where the folder should be.
    QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store(m_dir->filePath(QStringLiteral("blocker/Strandly.ini")));
    QCOMPARE(store.save(AppSettings{}), QSettings::AccessError);
  }

  void fontConversions_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("style");
    QTest::addColumn<uint>("color");
    QTest::newRow("10 pt fixed") << "Liberation Mono" << 10 << -13 << int(FontPitch::Fixed) << 0
                                 << 0u;
    QTest::newRow("9 pt bold italic")
        << "DejaVu Sans Mono" << 9 << -12 << int(FontPitch::Fixed) << 3 << 0x000080u;
    QTest::newRow("11 pt all styles")
        << "Liberation Mono" << 11 << -15 << int(FontPitch::Fixed) << 15 << 0xABCDEFu;
    QTest::newRow("variable") << "Liberation Sans" << 12 << -16 << int(FontPitch::Variable) << 4
                              << 0xFF0000u;
  }

  void fontConversions() {
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(int, height);
    QFETCH(int, pitch);
    QFETCH(int, style);
    QFETCH(uint, color);
    const FontSpec stored{family.toStdString(),   size, height, FontPitch(pitch),
                          IntToFontStyles(style), color};
    const QFont font = ToQFont(stored);
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), size);
    QCOMPARE(FromQFont(font, ToQColor(color)), stored);
  }

  void pitchOfAPlainFontFollowsItsFace() {
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("Liberation Mono")) ||
        !families.contains(QStringLiteral("Liberation Sans"))) {
      QSKIP("needs fonts-liberation2");
    }
    // What the font dialog hands back says nothing about pitch.
    QCOMPARE(FromQFont(QFont(QStringLiteral("Liberation Mono"), 10), Qt::black).pitch,
             FontPitch::Fixed);
    QCOMPARE(FromQFont(QFont(QStringLiteral("Liberation Sans"), 10), Qt::black).pitch,
             FontPitch::Default);
    // A pixel-sized font: the height is kept, the size follows at 96 dpi.
    QFont pixels(QStringLiteral("Liberation Mono"));
    pixels.setPixelSize(16);
    const FontSpec stored = FromQFont(pixels, QColor(0x12, 0x34, 0x56));
    QCOMPARE(stored.height, -16);
    QCOMPARE(stored.size, 12);
    QCOMPARE(stored.color, 0x123456u);
    // A stored font without a size falls back to its height.
    FontSpec sizeless;
    sizeless.size = 0;
    sizeless.height = -20;
    QCOMPARE(ToQFont(sizeless).pixelSize(), 20);
  }
};

QTEST_MAIN(SettingsStoreTest)
#include "settings_window_test.moc"
