#include "settings/settings.h"

#include <cmath>
#include <cstdio>

namespace strandly::settings {
namespace {

struct NamedColor {
  const char* name;
  std::uint32_t rgb;
};

// The standard colours that have names in the store (RGB).
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x800000},  {"clGreen", 0x008000}, {"clOlive", 0x808000},
    {"clNavy", 0x000080},   {"clPurple", 0x800080},  {"clTeal", 0x008080},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000},     {"clLime", 0x00FF00},  {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},  {"clWhite", 0xFFFFFF},
};

std::uint32_t swapRedBlue(std::uint32_t v) {
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

}  // namespace

int FontStylesToInt(FontStyles s) {
  return (s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0) | (s.strikeOut ? 8 : 0);
}

FontStyles IntToFontStyles(int code) {
  return FontStyles{(code & 1) != 0, (code & 2) != 0, (code & 4) != 0, (code & 8) != 0};
}

int FontPitchesToInt(FontPitch pitch) {
  switch (pitch) {
    case FontPitch::Variable:
      return 2;
    case FontPitch::Fixed:
      return 4;
    case FontPitch::Default:
      break;
  }
  return 1;
}

FontPitch IntToFontPitches(int code) {
  if (code == 2)
    return FontPitch::Variable;
  if (code == 4)
    return FontPitch::Fixed;
  return FontPitch::Default;
}

std::string ColorToText(std::uint32_t rgb) {
  rgb &= 0xFFFFFF;
  for (const NamedColor& c : kNamedColors) {
    if (c.rgb == rgb)
      return c.name;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%.8x", static_cast<unsigned>(swapRedBlue(rgb)));
  return buf;
}

std::optional<std::uint32_t> TextToColor(std::string_view text) {
  if (text == "clWindowText")
    return 0x000000;
  for (const NamedColor& c : kNamedColors) {
    if (text == c.name)
      return c.rgb;
  }
  if (text.size() < 2 || text.size() > 9 || text[0] != '$')
    return std::nullopt;
  std::uint32_t v = 0;
  for (char ch : text.substr(1)) {
    int d;
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      d = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      d = ch - 'A' + 10;
    } else {
      return std::nullopt;
    }
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  // Values with the high byte set name system colours; they are shown as text colour.
  if ((v & 0xFF000000u) != 0)
    return 0x000000;
  return swapRedBlue(v);
}

std::string PositionText(std::int64_t s, std::int64_t n, std::int64_t l) {
  if (l <= 0)
    return {};
  const std::int64_t start = s < l ? s + 1 : l;
  std::string text = std::to_string(start);
  if (n > 1 && s < l - 1) {
    const std::int64_t end = s + n > l ? l : s + n;
    text += "-" + std::to_string(end);
  }
  return text;
}

std::array<int, 4> StatusPanelWidths(int windowWidth) {
  constexpr std::array<int, 4> kWidths{280, 80, 167, 30};
  if (windowWidth >= 557)
    return kWidths;
  std::array<int, 4> w{};
  for (std::size_t i = 0; i < w.size(); ++i) {
    w[i] = static_cast<int>(std::lround(static_cast<double>(windowWidth) * kWidths[i] / 557.0));
  }
  return w;
}

}  // namespace strandly::settings
