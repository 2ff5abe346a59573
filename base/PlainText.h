#pragma once

// Small helpers for plain ASCII text: letter case and digit groups. Bytes above 127 are never
// changed, so cp932 and UTF-8 texts pass through them unharmed.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorrel {

// A-Z to a-z; every other byte as it is.
char AsciiLower(char c);
std::string AsciiLower(std::string_view text);

// Equal once A-Z are taken as a-z.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// The number with a comma between groups of three digits: 5700000 gives "5,700,000".
std::string GroupedDigits(std::uint64_t value);

} // namespace quorrel
