#pragma once

// The check of the corporate-number column before a run.

#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// The cell, trimmed of blanks and control characters, reads as a decimal number greater than 0
// ("1234567890123", "+5", "0.5", "1e3"); any other text counts as 0.
bool CellCountsAsNumber(std::string_view cell);

// At least one of the cells counts as a number.
bool AnyCellCountsAsNumber(const std::vector<std::string>& cells);

} // namespace quorrel
