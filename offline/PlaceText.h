#pragma once

// The folding under which two writings of one place name compare equal, behind the reading of
// addresses.

#include <string>
#include <string_view>

namespace quorrel {

// Kanji, kana and the marks that belong to them (々, ー): the characters a place name is written in.
bool IsNameCharacter(char32_t c);

// A hyphen or dash as addresses write them between numbers: -, ‐ ‑ ‒ – — ―, −.
bool IsHyphenCharacter(char32_t c);

// One character of a place name folded for comparison (after NFKC): ヶ and が as ケ (霞ヶ関 = 霞が関,
// 鎌ヶ谷 = 鎌ケ谷), ノ as の (山ノ内 = 山の内), a variant kanji as its standard form.
char32_t FoldPlaceCharacter(char32_t c);

// A place name as the tables compare it: NFKC, without white space, every character folded.
std::u32string PlaceNameKey(std::string_view utf8);

} // namespace quorrel
