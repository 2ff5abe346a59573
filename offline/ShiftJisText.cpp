#include "offline/ShiftJisText.h"

#include "base/Cp932Text.h"
#include "base/Iconv.h"

#include <algorithm>
#include <iconv.h>

namespace quorrel {

namespace {

// Opening a converter loads a module, so each thread keeps its own.
iconv_t Cp932ToUtf8() {
    thread_local const IconvHandle handle = OpenIconv("UTF-8", "CP932");
    return handle.get();
}

bool IsLead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

// The row (ku, 1-94) of JIS X 0208 that a valid lead and trail byte stand for.
int Row(unsigned char lead, unsigned char trail) {
    const int row = lead <= 0x9F ? (lead - 0x81) * 2 + 1 : (lead - 0xC1) * 2 + 1;
    return trail >= 0x9F ? row + 1 : row;
}

// Rows 9-15 and 85-94 hold no character of JIS X 0208; cp932 puts its NEC and IBM extensions there.
bool IsJisX0208Row(int row) {
    return (row >= 1 && row <= 8) || (row >= 16 && row <= 84);
}

// Where the text first leaves the structure of JIS X 0208 in Shift_JIS; npos when it never does.
std::size_t FirstOutsideJisX0208(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            ++at;
            continue;
        }
        if (!IsLead(byte) || at + 1 == text.size())
            return at;
        const auto trail = static_cast<unsigned char>(text[at + 1]);
        if (!cp932::IsTrailByte(trail) || !IsJisX0208Row(Row(byte, trail)))
            return at;
        at += 2;
    }
    return std::string_view::npos;
}

} // namespace

std::size_t AppendShiftJisAsUtf8(std::string_view text, std::string& utf8) {
    // ASCII is the same in both, and most fields of a line are ASCII or empty.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        utf8.append(text);
        return std::string_view::npos;
    }
    if (const std::size_t bad = FirstOutsideJisX0208(text); bad != std::string_view::npos)
        return bad;
    // Every character is one or two bytes and becomes at most three.
    const std::size_t from = utf8.size();
    utf8.resize(from + text.size() * 3 / 2 + 1);
    iconv_t cd = Cp932ToUtf8();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = utf8.data() + from;
    std::size_t outLeft = utf8.size() - from;
    const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    utf8.resize(utf8.size() - outLeft);
    // Only a cell that JIS X 0208 leaves unassigned can fail here.
    if (result == static_cast<std::size_t>(-1))
        return text.size() - inLeft;
    return std::string_view::npos;
}

} // namespace quorrel
