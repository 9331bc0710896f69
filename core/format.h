#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace strandly::core {

// printf-style "%.<decimals>f" of a float's exact value, as C prints it.
std::string FormatFloat(float value, int decimals);

// A number typed by the user: optional blanks, sign, digits with an optional decimal point
// and exponent, optional blanks. Anything else (including an empty text) is not a number.
std::optional<long double> ParseNumber(std::string_view text);

}  // namespace strandly::core
