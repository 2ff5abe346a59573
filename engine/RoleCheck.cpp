#include "RoleCheck.h"

#include "Cp932Text.h"

#include <algorithm>
#include <charconv>

namespace quorrel {

bool CellCountsAsNumber(std::string_view cell) {
    const std::string text = cp932::Trim(cell);
    std::string_view number = text;
    if (number.starts_with('+'))
        number.remove_prefix(1);
    // Only plain decimal notation: no "inf", "nan" or hexadecimal.
    if (number.empty() ||
        !(number.front() == '.' || number.front() == '-' || (number.front() >= '0' && number.front() <= '9')))
        return false;
    double value = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    return error == std::errc() && end == number.data() + number.size() && value > 0;
}

bool AnyCellCountsAsNumber(const std::vector<std::string>& cells) {
    return std::any_of(cells.begin(), cells.end(),
                       [](const std::string& cell) { return CellCountsAsNumber(cell); });
}

} // namespace quorrel
