#include "settings/ui/settings_store.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace strandly::settings {
namespace {

constexpr int kDefaultFontSize = 10;
// Larger sizes only come from a hand-edited file; they read as the default size.
constexpr int kMaxFontSize = 1000;

// The store's text of a value. An unquoted comma in a hand-edited file makes a list of
// it; joining gives the text back.
std::optional<QString> ReadText(const QSettings& s, const QString& key) {
  const QVariant v = s.value(key);
  if (!v.isValid())
    return std::nullopt;
  if (v.typeId() == QMetaType::QStringList)
    return v.toStringList().join(QLatin1Char(','));
  if (!v.canConvert<QString>())
    return std::nullopt;
  return v.toString();
}

// A 32-bit integer, or nothing when the value is missing, not a number or out of range.
// (QVariant::toInt would wrap an out-of-range number silently.)
std::optional<int> ReadInt(const QSettings& s, const QString& key) {
  const QVariant v = s.value(key);
  if (v.typeId() == QMetaType::Int)
    return v.toInt();
  const std::optional<QString> text = ReadText(s, key);
  if (!text)
    return std::nullopt;
  bool ok = false;
  const int n = text->trimmed().toInt(&ok, 10);
  if (!ok)
    return std::nullopt;
  return n;
}

int ReadPositive(const QSettings& s, const QString& key, int fallback) {
  const std::optional<int> n = ReadInt(s, key);
  return n && *n > 0 ? *n : fallback;
}

QString WithTrailingSeparator(QString dir) {
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
    dir += QLatin1Char('/');
  return dir;
}

bool HasFixedAdvances(const QFont& font) {
  const QFontMetricsF metrics(font);
  return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

class GroupScope {
 public:
  GroupScope(QSettings& s, const char* group) : m_s(s) { m_s.beginGroup(QLatin1String(group)); }
  ~GroupScope() { m_s.endGroup(); }
  GroupScope(const GroupScope&) = delete;
  GroupScope& operator=(const GroupScope&) = delete;

 private:
  QSettings& m_s;
};

}  // namespace

SettingsStore::SettingsStore()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Strandly"),
                 QStringLiteral("Strandly")) {}

SettingsStore::SettingsStore(const QString& iniPath) : m_settings(iniPath, QSettings::IniFormat) {}

bool SettingsStore::groupExists(const char* group) {
  // Like a registry key, a group exists while it or any group below it holds a value.
  GroupScope scope(m_settings, group);
  return !m_settings.allKeys().isEmpty();
}

AppSettings SettingsStore::readMainGroup(const char* group, const QString& programDir) {
  AppSettings a;
  GroupScope scope(m_settings, group);
  const std::optional<int> left = ReadInt(m_settings, QStringLiteral("Left"));
  const std::optional<int> top = ReadInt(m_settings, QStringLiteral("Top"));
  // Without a readable place the window opens centred at its designed size.
  if (left && top) {
    a.mainBounds = Rect{*left, *top, ReadPositive(m_settings, QStringLiteral("Width"), kMainWidth),
                        ReadPositive(m_settings, QStringLiteral("Height"), kMainHeight)};
  }
  // Counts are clamped into the Options dialog's ranges: a hand-edited 2147483647 would
  // otherwise make the layouts ask for gigabytes.
  a.codonsPerLine =
      std::clamp(ReadPositive(m_settings, QStringLiteral("CodonsPerLine"), a.codonsPerLine),
                 kMinCodonsPerLine, kMaxCodonsPerLine);
  a.dnaPerLine = std::clamp(ReadPositive(m_settings, QStringLiteral("DNAPerLine"), a.dnaPerLine),
                            kMinResiduesPerLine, kMaxResiduesPerLine);
  a.aaPerLine = std::clamp(ReadPositive(m_settings, QStringLiteral("AAPerLine"), a.aaPerLine),
                           kMinResiduesPerLine, kMaxResiduesPerLine);
  std::optional<QString> dir = ReadText(m_settings, QStringLiteral("InitDir"));
  if (!dir || dir->isEmpty())
    dir = programDir;
  a.initDir = WithTrailingSeparator(*dir).toStdString();
  return a;
}

FontSpec SettingsStore::readFontGroup(const char* group) {
  FontSpec f;
  GroupScope scope(m_settings, group);
  if (const auto text = ReadText(m_settings, QStringLiteral("Color"))) {
    if (const auto rgb = TextToColor(text->trimmed().toStdString()))
      f.color = *rgb;
  }
  if (const auto height = ReadInt(m_settings, QStringLiteral("Height")))
    f.height = *height;
  if (const auto name = ReadText(m_settings, QStringLiteral("Name")); name && !name->isEmpty()) {
    f.name = name->toStdString();
  }
  if (const auto pitch = ReadInt(m_settings, QStringLiteral("Pitch"))) {
    f.pitch = IntToFontPitches(*pitch);
  }
  const int size = ReadPositive(m_settings, QStringLiteral("Size"), f.size);
  if (size <= kMaxFontSize)
    f.size = size;
  if (const auto style = ReadInt(m_settings, QStringLiteral("Style"))) {
    f.styles = IntToFontStyles(*style);
  }
  return f;
}

void SettingsStore::writeMainGroup(const AppSettings& a) {
  GroupScope scope(m_settings, kSettingsKey);
  static const char* const kBoundsKeys[] = {"Left", "Top", "Width", "Height"};
  if (a.mainBounds) {
    const Rect& r = *a.mainBounds;
    const int values[] = {r.left, r.top, r.width, r.height};
    for (int i = 0; i < 4; ++i)
      m_settings.setValue(QLatin1String(kBoundsKeys[i]), values[i]);
  } else {
    for (const char* key : kBoundsKeys)
      m_settings.remove(QLatin1String(key));
  }
  m_settings.setValue(QStringLiteral("CodonsPerLine"), a.codonsPerLine);
  m_settings.setValue(QStringLiteral("DNAPerLine"), a.dnaPerLine);
  m_settings.setValue(QStringLiteral("AAPerLine"), a.aaPerLine);
  m_settings.setValue(QStringLiteral("InitDir"), QString::fromStdString(a.initDir));
  m_settings.setValue(QStringLiteral("PrimerSearch.Left"), a.primerSearch.left);
  m_settings.setValue(QStringLiteral("PrimerSearch.Top"), a.primerSearch.top);
  m_settings.setValue(QStringLiteral("PrimerSearch.Width"), a.primerSearch.width);
  m_settings.setValue(QStringLiteral("PrimerSearch.Height"), a.primerSearch.height);
}

void SettingsStore::writeFontGroup(const FontSpec& f) {
  GroupScope scope(m_settings, kFontKey);
  m_settings.setValue(QStringLiteral("Color"), QString::fromStdString(ColorToText(f.color)));
  m_settings.setValue(QStringLiteral("Height"), f.height);
  m_settings.setValue(QStringLiteral("Name"), QString::fromStdString(f.name));
  m_settings.setValue(QStringLiteral("Pitch"), FontPitchesToInt(f.pitch));
  m_settings.setValue(QStringLiteral("Size"), f.size);
  m_settings.setValue(QStringLiteral("Style"), FontStylesToInt(f.styles));
}

AppSettings SettingsStore::load(const QString& programDir) {
  // First start of this version over the previous one: take its values over. The old
  // groups are only read.
  if (!groupExists(kSettingsKey) && groupExists(kOldSettingsKey)) {
    AppSettings imported = readMainGroup(kOldSettingsKey, programDir);
    imported.primerSearch = kPrimerSearchImported;
    writeMainGroup(imported);
    if (groupExists(kOldFontKey))
      writeFontGroup(readFontGroup(kOldFontKey));
    m_settings.sync();
  }

  AppSettings a;
  if (!groupExists(kSettingsKey)) {
    a.initDir = WithTrailingSeparator(programDir).toStdString();
  } else {
    a = readMainGroup(kSettingsKey, programDir);
    a.primerSearch = loadPrimerSearchPlace();
  }
  if (groupExists(kFontKey))
    a.font = readFontGroup(kFontKey);
  return a;
}

QSettings::Status SettingsStore::save(const AppSettings& settings) {
  writeMainGroup(settings);
  if (settings.font) {
    writeFontGroup(*settings.font);
  } else {
    m_settings.remove(QLatin1String(kFontKey));
  }
  m_settings.sync();
  return m_settings.status();
}

Rect SettingsStore::loadPrimerSearchPlace() {
  Rect r = kPrimerSearchDefault;
  if (!groupExists(kSettingsKey))
    return r;
  GroupScope scope(m_settings, kSettingsKey);
  r.left = ReadInt(m_settings, QStringLiteral("PrimerSearch.Left")).value_or(r.left);
  r.top = ReadInt(m_settings, QStringLiteral("PrimerSearch.Top")).value_or(r.top);
  r.width = ReadPositive(m_settings, QStringLiteral("PrimerSearch.Width"), r.width);
  r.height = ReadPositive(m_settings, QStringLiteral("PrimerSearch.Height"), r.height);
  return r;
}

QSettings::Status SettingsStore::savePrimerSearchPlace(const Rect& place) {
  {
    GroupScope scope(m_settings, kSettingsKey);
    m_settings.setValue(QStringLiteral("PrimerSearch.Left"), place.left);
    m_settings.setValue(QStringLiteral("PrimerSearch.Top"), place.top);
    m_settings.setValue(QStringLiteral("PrimerSearch.Width"), place.width);
    m_settings.setValue(QStringLiteral("PrimerSearch.Height"), place.height);
  }
  m_settings.sync();
  return m_settings.status();
}

namespace {

// A stored number, or the fallback when it is missing, unreadable or outside [low, high].
double ReadNumber(const QSettings& s, const QString& key, double fallback, double low,
                  double high) {
  bool ok = false;
  const double value = s.value(key).toString().trimmed().toDouble(&ok);
  return ok && value >= low && value <= high ? value : fallback;
}

}  // namespace

primer::TmOptions SettingsStore::loadNearestNeighbour() {
  primer::TmOptions o;
  if (!groupExists(kSettingsKey))
    return o;
  GroupScope scope(m_settings, kSettingsKey);
  primer::NnConditions& c = o.nn;
  c.MonovalentMm =
      ReadNumber(m_settings, QStringLiteral("NearestNeighbour.NaMm"), c.MonovalentMm, 0, 10000);
  c.MagnesiumMm =
      ReadNumber(m_settings, QStringLiteral("NearestNeighbour.MgMm"), c.MagnesiumMm, 0, 1000);
  c.DntpMm = ReadNumber(m_settings, QStringLiteral("NearestNeighbour.DntpMm"), c.DntpMm, 0, 1000);
  c.OligoNm =
      ReadNumber(m_settings, QStringLiteral("NearestNeighbour.OligoNm"), c.OligoNm, 0.01, 1e9);
  c.Salt = static_cast<primer::SaltCorrection>(static_cast<int>(
      ReadNumber(m_settings, QStringLiteral("NearestNeighbour.SaltCorrection"), 0, 0, 2)));
  o.structureTempC = ReadNumber(m_settings, QStringLiteral("NearestNeighbour.StructureTempC"),
                                o.structureTempC, -20, 120);
  if (primer::ValidateNnConditions(c))
    o.nn = primer::NnConditions{};
  return o;
}

QSettings::Status SettingsStore::saveNearestNeighbour(const primer::TmOptions& o) {
  {
    GroupScope scope(m_settings, kSettingsKey);
    m_settings.setValue(QStringLiteral("NearestNeighbour.NaMm"), o.nn.MonovalentMm);
    m_settings.setValue(QStringLiteral("NearestNeighbour.MgMm"), o.nn.MagnesiumMm);
    m_settings.setValue(QStringLiteral("NearestNeighbour.DntpMm"), o.nn.DntpMm);
    m_settings.setValue(QStringLiteral("NearestNeighbour.OligoNm"), o.nn.OligoNm);
    m_settings.setValue(QStringLiteral("NearestNeighbour.SaltCorrection"),
                        static_cast<int>(o.nn.Salt));
    m_settings.setValue(QStringLiteral("NearestNeighbour.StructureTempC"), o.structureTempC);
  }
  m_settings.sync();
  return m_settings.status();
}

QFont DefaultDisplayFont() {
  const QString courier = QStringLiteral("Courier New");
  const QStringList families = QFontDatabase::families();
  for (const QString& family : families) {
    if (family.contains(courier, Qt::CaseInsensitive)) {
      QFont font(family, kDefaultFontSize);
      font.setStyleHint(QFont::TypeWriter);
      font.setFixedPitch(true);
      return font;
    }
  }
  // Font configuration often stands a metric-compatible face in for the name; the text then
  // lays out as it would in Courier New.
  QFont requested(courier, kDefaultFontSize);
  requested.setStyleHint(QFont::TypeWriter);
  requested.setFixedPitch(true);
  const QString resolved = QFontInfo(requested).family();
  if (!resolved.isEmpty() && families.contains(resolved) && HasFixedAdvances(requested)) {
    QFont font(resolved, kDefaultFontSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(kDefaultFontSize);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

QFont ToQFont(const FontSpec& stored) {
  QFont font(QString::fromStdString(stored.name));
  if (stored.size > 0) {
    font.setPointSize(stored.size);
  } else if (stored.height != 0) {
    // Negative: character height; positive: cell height, near enough for a pixel size.
    font.setPixelSize(std::abs(stored.height));
  } else {
    font.setPointSize(kDefaultFontSize);
  }
  font.setBold(stored.styles.bold);
  font.setItalic(stored.styles.italic);
  font.setUnderline(stored.styles.underline);
  font.setStrikeOut(stored.styles.strikeOut);
  switch (stored.pitch) {
    case FontPitch::Fixed:
      // Only matters when the face is missing: the stand-in is then fixed pitch too.
      font.setStyleHint(QFont::TypeWriter);
      font.setFixedPitch(true);
      break;
    case FontPitch::Variable:
      font.setFixedPitch(false);
      break;
    case FontPitch::Default:
      break;
  }
  return font;
}

FontSpec FromQFont(const QFont& font, const QColor& color) {
  FontSpec stored;
  stored.name = font.family().toStdString();
  // Heights are those of a 96 dpi screen, as the store has always held them.
  if (font.pointSizeF() > 0) {
    stored.size = std::max(1, static_cast<int>(std::lround(font.pointSizeF())));
    stored.height = -static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
  } else if (font.pixelSize() > 0) {
    stored.height = -font.pixelSize();
    stored.size = std::max(1, static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0)));
  }
  const bool monoHint =
      font.styleHint() == QFont::TypeWriter || font.styleHint() == QFont::Monospace;
  if (font.fixedPitch() || monoHint) {
    stored.pitch = FontPitch::Fixed;
  } else if ((font.resolveMask() & QFont::FixedPitchResolved) != 0) {
    stored.pitch = FontPitch::Variable;  // variable pitch asked for explicitly
  } else {
    // A font from the font dialog says nothing about its pitch; its face does.
    stored.pitch = HasFixedAdvances(font) ? FontPitch::Fixed : FontPitch::Default;
  }
  stored.styles = FontStyles{font.bold(), font.italic(), font.underline(), font.strikeOut()};
  stored.color = static_cast<std::uint32_t>(color.rgb()) & 0xFFFFFFu;
  return stored;
}

QColor ToQColor(std::uint32_t rgb) {
  return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFFu));
}

}  // namespace strandly::settings
