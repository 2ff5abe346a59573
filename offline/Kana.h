#pragma once

// Kana folded for comparing readings, one code point at a time: a reading in hiragana or katakana,
// with or without small kana (bank transfers write none), reads as one text.

namespace quorrel {

// The katakana of a hiragana code point (ぁ…ゖ, ゝ, ゞ); every other code point as it is.
char32_t KatakanaOf(char32_t c);

// The large form of a small kana (ァ→ア, ッ→ツ, ャ→ヤ, ヮ→ワ, ヵ→カ, ヶ→ケ, ㇰ→ク, and the same in
// hiragana); every other code point as it is.
char32_t LargeKana(char32_t c);

} // namespace quorrel
