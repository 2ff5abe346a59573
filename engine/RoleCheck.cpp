/*
 * Tells whether corporate-number cells hold a positive decimal number.
 */
#include "engine/RoleCheck.h"

#include "web/Cp932Text.h"
#include "engine/DecimalNumber.h"

#include <algorithm>

namespace quorrel {

bool CellCountsAsNumber(std::string_view cell) {
    // value_or(0) makes unreadable text fail the test, as "0" and "-3" do.
    return ReadDecimalNumber(cp932::Trim(cell)).value_or(0) > 0;
}

bool AnyCellCountsAsNumber(const std::vector<std::string>& cells) {
    return std::any_of(cells.begin(), cells.end(),
                       [](const std::string& cell) { return CellCountsAsNumber(cell); });
}

} // namespace quorrel
