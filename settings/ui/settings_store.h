#pragma once

#include <QColor>
#include <QFont>
#include <QSettings>
#include <QString>

#include <cstdint>

#include "primer/tm.h"
#include "settings/settings.h"

namespace strandly::settings {

// The settings kept between runs, in an INI file whose groups carry the names of the
// original store's keys. A value that is missing or unreadable reads as its first-start
// value, so a hand-edited or half-written file never stops the program.
class SettingsStore {
 public:
  // The per-user file: $XDG_CONFIG_HOME/Strandly/Strandly.ini.
  SettingsStore();
  // A file of the caller's choosing (tests use a temporary folder).
  explicit SettingsStore(const QString& iniPath);

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  QString fileName() const { return m_settings.fileName(); }

  // Everything the main window needs at creation. On the first start of this version the
  // previous version's settings are imported (and copied into this version's groups);
  // without them the first-start values apply, InitDir being programDir. font stays
  // empty when no font was ever stored: the caller then takes DefaultDisplayFont().
  AppSettings load(const QString& programDir);

  // Writes every value of this version's group and of its Font group (an empty font
  // removes the Font group, an empty mainBounds the window place) and flushes the file.
  QSettings::Status save(const AppSettings& settings);

  // The primer search window's place; 50, 100, 750 x 460 before anything was stored.
  Rect loadPrimerSearchPlace();
  QSettings::Status savePrimerSearchPlace(const Rect& place);

  // The nearest-neighbour solution of the Tm options (its own keys; the salt and formamide
  // texts are not kept). Missing or unreadable values read as their defaults.
  primer::TmOptions loadNearestNeighbour();
  QSettings::Status saveNearestNeighbour(const primer::TmOptions& options);

 private:
  bool groupExists(const char* group);
  AppSettings readMainGroup(const char* group, const QString& programDir);
  FontSpec readFontGroup(const char* group);
  void writeMainGroup(const AppSettings& settings);
  void writeFontGroup(const FontSpec& font);

  QSettings m_settings;
};

// The display font when none is stored: "Courier New" 10 pt where a family of that name is
// installed; else the face that name resolves to, when that face is fixed pitch (with
// fonts-liberation2 that is Liberation Mono, which has Courier New's widths); else the
// system's fixed-pitch font at 10 pt.
QFont DefaultDisplayFont();

// Between the stored font and the toolkit's. The size in points decides; the stored height
// only stands in when no size is known. The colour is not part of a QFont.
QFont ToQFont(const FontSpec& stored);
FontSpec FromQFont(const QFont& font, const QColor& color);
QColor ToQColor(std::uint32_t rgb);

}  // namespace strandly::settings
