#include "core/format.h"

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace strandly::core {

std::string FormatFloat(float value, int decimals) {
  char buf[64];
  // The float widens to double exactly, so this prints the float's own value.
  const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buf)
    return std::string(buf, n);
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.*f", decimals, static_cast<double>(value));
  big.resize(static_cast<std::size_t>(n));
  return big;
}

std::optional<long double> ParseNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < n && isBlank(text[i]))
    ++i;
  const std::size_t begin = i;
  if (i < n && (text[i] == '+' || text[i] == '-'))
    ++i;
  std::size_t digits = 0;
  while (i < n && isDigit(text[i]))
    ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i]))
      ++i, ++digits;
  }
  if (digits == 0)
    return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-'))
      ++j;
    std::size_t expDigits = 0;
    while (j < n && isDigit(text[j]))
      ++j, ++expDigits;
    if (expDigits == 0)
      return std::nullopt;
    i = j;
  }
  const std::size_t end = i;
  while (i < n && isBlank(text[i]))
    ++i;
  if (i != n)
    return std::nullopt;
  // strtold reads the validated part only; no locale: the C locale's '.' is the point.
  const std::string number(text.substr(begin, end - begin));
  char* stop = nullptr;
  const long double v = std::strtold(number.c_str(), &stop);
  if (stop != number.c_str() + number.size())
    return std::nullopt;
  // The values are used as doubles: one that overflows a double (1e400) is no number either.
  if (!std::isfinite(static_cast<double>(v)))
    return std::nullopt;
  return v;
}

}  // namespace strandly::core
