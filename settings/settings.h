#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace strandly::settings {

// Settings groups in the store; the previous version's group is only ever read.
inline constexpr const char* kSettingsKey = "Software/Strandly ver.2.7";
inline constexpr const char* kFontKey = "Software/Strandly ver.2.7/Font";
inline constexpr const char* kOldSettingsKey = "Software/Strandly/Strandly ver.2.2";
inline constexpr const char* kOldFontKey = "Software/Strandly/Strandly ver.2.2/Font";

inline constexpr const char* kAppTitle = "Strandly ver.2.7";

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

inline constexpr int kMainWidth = 685;
inline constexpr int kMainHeight = 472;
inline constexpr Rect kPrimerSearchDefault{50, 100, 750, 460};
inline constexpr Rect kPrimerSearchImported{50, 100, 750, 400};

// The Options dialog's ranges; stored counts are clamped into them when read.
inline constexpr int kMinCodonsPerLine = 1, kMaxCodonsPerLine = 100;
inline constexpr int kMinResiduesPerLine = 10, kMaxResiduesPerLine = 200;

struct FontStyles {
  bool bold = false, italic = false, underline = false, strikeOut = false;
  bool operator==(const FontStyles&) const = default;
};
enum class FontPitch { Default, Variable, Fixed };

// Store codes: bold 1, italic 2, underline 4, strike-out 8.
int FontStylesToInt(FontStyles styles);
FontStyles IntToFontStyles(int code);
// Store codes: default 1, variable 2, fixed 4; any other code reads as default.
int FontPitchesToInt(FontPitch pitch);
FontPitch IntToFontPitches(int code);

// The display font as the store keeps it.
struct FontSpec {
  std::string name = "Courier New";
  int size = 10;     // points
  int height = -13;  // negative: character height in pixels
  FontPitch pitch = FontPitch::Fixed;
  FontStyles styles;
  std::uint32_t color = 0;  // 0xRRGGBB; 0 is the window text colour (black)
  bool operator==(const FontSpec&) const = default;
};

// "clBlack", "clNavy", ... for a standard colour, else "$" and 8 hexadecimal digits
// (0x00BBGGRR, as the previous version stored them).
std::string ColorToText(std::uint32_t rgb);
std::optional<std::uint32_t> TextToColor(std::string_view text);

struct AppSettings {
  std::optional<Rect> mainBounds;  // empty: centred at the designed size
  int codonsPerLine = 14;
  int dnaPerLine = 50;
  int aaPerLine = 50;
  std::string initDir;  // with its trailing separator
  Rect primerSearch = kPrimerSearchDefault;
  std::optional<FontSpec> font;  // empty: choose from the installed fonts
};

// Status panel 1: the caret or selection of a box with selection start S, length N and
// text length L ("" for an empty box).
std::string PositionText(std::int64_t start, std::int64_t length, std::int64_t textLength);

// Status bar panels: 280, 80, 167 and 30 pixels, scaled down below a 557-pixel window.
std::array<int, 4> StatusPanelWidths(int windowWidth);

}  // namespace strandly::settings
