/*
 * Folding under which two writings of a place name compare equal. PlaceNameKey NFKC-normalises the
 * name, drops white space and passes each remaining character through FoldPlaceCharacter, so every
 * key Municipalities compares is built here.
 */
#include "offline/PlaceText.h"

#include "offline/UnicodeText.h"
#include "offline/VariantKanji.h"

namespace quorrel {

bool IsNameCharacter(char32_t c) {
    return (c >= 0x3041 && c <= 0x309F) || // hiragana
           (c >= 0x30A1 && c <= 0x30FF) || // katakana, ー
           c == 0x3005 ||                  // 々
           (c >= 0x3400 && c <= 0x4DBF) || // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) || // CJK unified ideographs
           (c >= 0xF900 && c <= 0xFAFF) || // CJK compatibility ideographs
           (c >= 0x20000 && c <= 0x3FFFF); // CJK extensions B and later
}

bool IsHyphenCharacter(char32_t c) {
    // ASCII hyphen-minus, U+2010 to U+2015, and the minus sign U+2212.
    return c == U'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

char32_t FoldPlaceCharacter(char32_t c) {
    switch (c) {
    case U'ヶ':
    case U'が':
        return U'ケ';
    case U'ノ':
        return U'の';
    default:
        // Any other character goes through StandardKanji; callers apply this after NFKC.
        return StandardKanji(c);
    }
}

std::u32string PlaceNameKey(std::string_view utf8) {
    const std::string normalised = NfkcText(utf8);
    std::u32string key;
    // Characters decodes the normalised UTF-8 one code point at a time.
    for (const TextCharacter& character : Characters(normalised))
        if (!IsSpaceCharacter(character.c))
            key += FoldPlaceCharacter(character.c);
    return key;
}

} // namespace quorrel
