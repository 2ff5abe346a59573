/*
 * Folds kana one code point at a time. Hiragana moves to katakana by a fixed offset, and small
 * kana become large. Small hiragana are folded by shifting to katakana, folding there, and
 * shifting back.
 */
#include "offline/Kana.h"

namespace quorrel {

namespace {

// Hiragana and katakana lie 0x60 apart in the same order.
constexpr char32_t kKanaDistance = 0x60;

} // namespace

char32_t KatakanaOf(char32_t c) {
    // ゝ and ゞ lie outside ぁ…ゖ, but their katakana ヽ and ヾ are at the same distance.
    if ((c >= U'ぁ' && c <= U'ゖ') || c == U'ゝ' || c == U'ゞ')
        return c + kKanaDistance;
    return c;
}

char32_t LargeKana(char32_t c) {
    if (c >= U'ぁ' && c <= U'ゖ')
        return LargeKana(c + kKanaDistance) - kKanaDistance;
    switch (c) {
    case U'ァ':
    case U'ィ':
    case U'ゥ':
    case U'ェ':
    case U'ォ':
    case U'ッ':
    case U'ャ':
    case U'ュ':
    case U'ョ':
    case U'ヮ':
        return c + 1; // each small kana stands just before its large form
    case U'ヵ':
        return U'カ';
    case U'ヶ':
        return U'ケ';
    default:
        break;
    }
    // The small katakana of the Ainu extension, ㇰ…ㇿ.
    static constexpr char32_t kSmallExtension[] = {U'ク',
                                                   U'シ',
                                                   U'ス',
                                                   U'ト',
                                                   U'ヌ',
                                                   U'ハ',
                                                   U'ヒ',
                                                   U'フ',
                                                   U'ヘ',
                                                   U'ホ',
                                                   U'ム',
                                                   U'ラ',
                                                   U'リ',
                                                   U'ル',
                                                   U'レ',
                                                   U'ロ'};
    // c - ㇰ runs from 0 to 15, one index for each of the 16 entries.
    if (c >= U'ㇰ' && c <= U'ㇿ')
        return kSmallExtension[c - U'ㇰ'];
    return c;
}

} // namespace quorrel
