/*
 * Builds the comparison key of a corporation name. FoldName normalises and case-folds the name;
 * NameKey then walks the folded UTF-8 one character at a time and copies every character that is
 * not white space. NameKeyHash gives the 64-bit value that is stored beside the key.
 */
#include "offline/NameKey.h"

#include "offline/UnicodeText.h"

#include <unicode/utf8.h>

namespace quorrel {

void FoldName(std::string_view utf8, std::string& folded) {
    Normalise(Normalisation::NfkcCasefold, utf8, folded);
}

std::string NameKey(std::string_view utf8) {
    std::string folded;
    FoldName(utf8, folded);

    std::string key;
    key.reserve(folded.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(folded.data());
    const auto length = static_cast<int32_t>(folded.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past one character; for an ill-formed sequence c is negative. Such bytes
        // are not taken as space and are copied unchanged.
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && IsSpaceCharacter(static_cast<char32_t>(c)))
            continue;
        key.append(folded, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
    return key;
}

std::int64_t NameKeyHash(std::string_view key) {
    // FNV-1a: quick on short texts and well spread; a collision costs only a comparison.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : key) {
        // Each byte is taken unsigned, so the XOR sees 0-255 whatever the signedness of char.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return static_cast<std::int64_t>(hash);
}

} // namespace quorrel
