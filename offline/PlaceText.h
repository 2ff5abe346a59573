#pragma once

// The text helpers behind the reading of addresses: Unicode normalisation, UTF-8 by character, and
// the folding under which two writings of one place name compare equal.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// NFKC: full-width letters, digits and signs to half width, half-width kana to full width, the
// ideographic space to a space.
std::string NfkcText(std::string_view utf8);

// One character of a UTF-8 text and the bytes it takes (ill-formed bytes read as U+FFFD).
struct TextCharacter {
    char32_t c;
    std::size_t begin;
    std::size_t end;
};
std::vector<TextCharacter> Characters(std::string_view utf8);

void AppendUtf8(std::string& text, char32_t c);
std::string Utf8Text(std::u32string_view text);

bool IsSpaceCharacter(char32_t c);

// Kanji, kana and the marks that belong to them (々, ー): the characters a place name is written in.
bool IsNameCharacter(char32_t c);

// One character of a place name folded for comparison (after NFKC): ヶ and が as ケ (霞ヶ関 = 霞が関,
// 鎌ヶ谷 = 鎌ケ谷), ノ as の (山ノ内 = 山の内), a variant kanji as its standard form.
char32_t FoldPlaceCharacter(char32_t c);

// A place name as the tables compare it: NFKC, without white space, every character folded.
std::u32string PlaceNameKey(std::string_view utf8);

} // namespace quorrel
