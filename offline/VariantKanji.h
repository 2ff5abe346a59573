#pragma once

// Variant forms of kanji that a Japanese reader takes for the same character in a name (髙 and 高,
// 﨑 and 崎, 齋 and 斎): each folds to one standard form, so that names written with either compare
// equal. The forms and their standard forms are those of data/VariantKanji.tsv (old forms 澤 沢, the
// forms of cp932's extensions 髙 高, compatibility ideographs); two distinct characters never fold
// together (斉 and 斎, 云 and 雲 stay apart).

namespace quorrel {

// The standard form of c when c is a variant form of a kanji; every other code point as it is.
char32_t StandardKanji(char32_t c);

} // namespace quorrel
