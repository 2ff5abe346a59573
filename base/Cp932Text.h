#pragma once

// Helpers for cp932 (Shift-JIS) byte strings, the encoding of every text inside Quorrel.
// Positions and lengths are byte counts; a search finds a text only where a character starts,
// never across the two bytes of neighbouring double-byte characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorrel::cp932 {

// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsLeadByte(unsigned char byte);

// True for a byte that may follow a lead byte (0x40-0xFC but 0x7F).
bool IsTrailByte(unsigned char byte);

// Byte length of the character that starts at text[pos] (1 or 2; 1 for a lead byte at the end).
std::size_t CharLength(std::string_view text, std::size_t pos);

// Position of the first occurrence of what at or after from that starts at a character boundary,
// or npos. An empty what is found at from.
std::size_t Find(std::string_view text, std::string_view what, std::size_t from = 0);
bool Contains(std::string_view text, std::string_view what);

// Replaces every occurrence (left to right, character-aware, never overlapping, replacements are
// not scanned again).
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);

// Removes bytes of value 32 or less at both ends.
std::string Trim(std::string_view text);

// One line between UTF-8 and cp932. A character that has no form in the target becomes "?";
// malformed input never aborts the conversion.
std::string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::string_view text);
// As FromUtf8; lost is set when a "?" took the place of something (a character without a cp932
// form, or bytes that are not UTF-8) and left alone otherwise. With a substitute, that text takes
// the place of the "?".
std::string FromUtf8(std::string_view utf8, bool& lost, std::string_view substitute = "?");

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);
// The same for the first bytes of a longer text: its last character may be cut short.
bool IsUtf8Start(std::string_view text);

// The name comparison of the result list: equal when the texts are equal after folding the letter
// case of Latin, Greek and Cyrillic letters and of Roman numerals, in half and full width. Nothing
// else is folded (full width differs from half width, katakana from hiragana).
bool SameName(std::string_view a, std::string_view b);

} // namespace quorrel::cp932
