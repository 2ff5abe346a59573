#include "engine/DecimalNumber.h"

#include <charconv>
#include <system_error>

namespace quorrel {

std::optional<double> ReadDecimalNumber(std::string_view text) {
    if (text.starts_with('+'))
        text.remove_prefix(1);
    // from_chars would also take "inf" and "nan", which are no numbers here.
    if (text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace quorrel
