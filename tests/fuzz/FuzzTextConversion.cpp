/*
 * A libFuzzer entry point that runs arbitrary bytes through the cp932 conversions, the name
 * comparison, Find and ReplaceAll, and aborts, keeping the input, when any checked invariant
 * breaks.
 */
#include "base/Cp932Text.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    namespace cp932 = quorrel::cp932;

    // Any bytes convert, and what comes out is well-formed in its encoding.
    const std::string utf8 = cp932::ToUtf8(text);
    QUORREL_FUZZ_CHECK(cp932::IsUtf8(utf8));
    const std::string back = cp932::FromUtf8(text);
    // Converting back is tested for a fixed point: a second round trip through UTF-8 must give the
    // same bytes.
    QUORREL_FUZZ_CHECK(cp932::FromUtf8(cp932::ToUtf8(back)) == back);
    QUORREL_FUZZ_CHECK(cp932::FromUtf8(utf8).size() <= text.size());

    // The name comparison is reflexive and symmetric, whatever the bytes.
    const std::string_view left = text.substr(0, size / 2);
    // Cutting at size / 2 gives halves that may differ by one byte, and both are empty for an
    // empty input.
    const std::string_view right = text.substr(size / 2);
    QUORREL_FUZZ_CHECK(cp932::SameName(left, left));
    QUORREL_FUZZ_CHECK(cp932::SameName(left, right) == cp932::SameName(right, left));

    const std::size_t hit = cp932::Find(text, right);
    QUORREL_FUZZ_CHECK(hit == std::string_view::npos || text.substr(hit, right.size()) == right);
    QUORREL_FUZZ_CHECK(cp932::ReplaceAll(text, "\x81\x40", "").size() <= text.size());
    return 0;
}
