#pragma once

// The check digit of a corporate number: the first of its 13 digits checks the other twelve.

#include <optional>
#include <string_view>

namespace quorrel {

// The check digit of twelve ASCII digits; nothing when base is not exactly twelve digits.
std::optional<int> CheckDigit(std::string_view base);

// Thirteen ASCII digits whose first is the check digit of the rest.
bool IsCorporateNumber(std::string_view number);

// Thirteen ASCII digits, whatever the first.
bool HasThirteenDigits(std::string_view number);

} // namespace quorrel
