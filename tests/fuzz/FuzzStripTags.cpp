#include "tests/fuzz/FuzzCheck.h"
#include "web/Unicommon.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string stripped = quorrel::StripTags(text);

    QUORREL_FUZZ_CHECK(stripped.size() <= text.size());
    // No complete tag is left: no ">" follows the first "<" of the result.
    const std::size_t open = stripped.find('<');
    QUORREL_FUZZ_CHECK(open == std::string::npos || stripped.find('>', open) == std::string::npos);
    // The result is the text with some bytes left out, in their order.
    std::size_t pos = 0;
    for (const char c : stripped) {
        pos = text.find(c, pos);
        QUORREL_FUZZ_CHECK(pos != std::string_view::npos);
        ++pos;
    }
    QUORREL_FUZZ_CHECK(text.find('<') != std::string_view::npos || stripped == text);
    QUORREL_FUZZ_CHECK(quorrel::StripTags(stripped) == stripped);

    const std::string narrowed = quorrel::NarrowDigitsAndSigns(text);
    QUORREL_FUZZ_CHECK(narrowed.size() <= text.size());
    QUORREL_FUZZ_CHECK(narrowed.find('?') == std::string::npos);
    return 0;
}
