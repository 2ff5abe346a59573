#include "web/Unicommon.h"

#include "base/Cp932Text.h"

#include <array>

namespace quorrel {

std::string StripTags(std::string_view text) {
    // A tag runs from a "<" to the first ">" after it. "<" and ">" are never part of a double-byte
    // character, so a plain byte scan cannot cut one.
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find('>', open + 1);
        if (close == std::string_view::npos) {
            break; // no later "<" has a ">" after it either
        }
        out.append(text.substr(pos, open - pos));
        pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
}

namespace {

struct Narrowing {
    std::string_view wide;
    char narrow;
};

// No replacement yields a character that another row replaces, so one pass over the characters
// gives the same text as the rows applied one after the other.
constexpr std::array<Narrowing, 16> kNarrowings{{
    {"\x81\x40", ' '}, // ideographic space
    {"\x81\x7C", '-'}, // full-width hyphen-minus
    {"\x81\x5D", '-'}, // hyphen
    {"?", '-'},
    {"\x81\x69", '('},
    {"\x81\x6A", ')'},
    {"\x82\x50", '1'},
    {"\x82\x51", '2'},
    {"\x82\x52", '3'},
    {"\x82\x53", '4'},
    {"\x82\x54", '5'},
    {"\x82\x55", '6'},
    {"\x82\x56", '7'},
    {"\x82\x57", '8'},
    {"\x82\x58", '9'},
    {"\x82\x4F", '0'},
}};

} // namespace

std::string NarrowDigitsAndSigns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t length = cp932::CharLength(text, pos);
        const std::string_view character = text.substr(pos, length);
        char narrow = 0;
        for (const Narrowing& row : kNarrowings) {
            if (row.wide == character) {
                narrow = row.narrow;
                break;
            }
        }
        if (narrow != 0) {
            out += narrow;
        } else {
            out.append(character);
        }
        pos += length;
    }
    return out;
}

} // namespace quorrel
