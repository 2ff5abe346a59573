#pragma once

// Reading a text as a decimal floating-point number, as the list checks and the address split do.

#include <optional>
#include <string_view>

namespace quorrel {

// The value of text when the whole of it is a decimal floating-point number: an optional sign,
// digits with an optional decimal point and fraction, an optional exponent ("e" or "E", optional
// sign, digits). The decimal point is always "." (no locale is consulted). "inf", "nan",
// hexadecimal, blanks around the number and values out of range are no number.
std::optional<double> ReadDecimalNumber(std::string_view text);

} // namespace quorrel
