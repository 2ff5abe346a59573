#include "engine/ListFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

std::size_t Count(std::string_view text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

void CheckFields(std::string_view line) {
    const auto fields = quorrel::SplitListFields(line);
    if (line.empty()) {
        QUORREL_FUZZ_CHECK(fields.empty());
        return;
    }
    // Every field but the first starts at a comma or after a closing quote.
    QUORREL_FUZZ_CHECK(!fields.empty());
    QUORREL_FUZZ_CHECK(fields.size() <= Count(line, ',') + Count(line, '"') + 1);
    std::size_t length = 0;
    for (const auto& field : fields) {
        length += field.size();
    }
    QUORREL_FUZZ_CHECK(length <= line.size());
    if (Count(line, '"') == 0) {
        // Without quotes the fields are the line cut at its commas, except where a comma is the
        // second byte of a character, which it never is in cp932.
        std::string joined;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            joined += (i == 0 ? "" : ",") + fields[i];
        }
        QUORREL_FUZZ_CHECK(joined == line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = quorrel::SplitListLines(text);
    const std::string_view kept = text.substr(0, text.find('\0'));
    std::size_t length = 0;
    for (const auto& line : lines) {
        QUORREL_FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        length += line.size();
        CheckFields(line);
    }
    // Only line breaks are dropped, and each line but the last ends at one.
    QUORREL_FUZZ_CHECK(length == kept.size() - Count(kept, '\n') - Count(kept, '\r'));
    QUORREL_FUZZ_CHECK(lines.size() <= Count(kept, '\n') + Count(kept, '\r') + 1);
    QUORREL_FUZZ_CHECK(kept.empty() == lines.empty());
    return 0;
}
