#pragma once

// The Unicode helpers of the offline search, for names and addresses alike: normalisation, UTF-8
// read by character and written from code points, white space.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

enum class Normalisation {
    Nfkc,         // full-width letters, digits and signs to half width, half-width kana to full width
    NfkcCasefold, // the same and case-folded; also drops the default-ignorable characters
};

// utf8 normalised into out (whose capacity is reused). Throws std::runtime_error when ICU cannot do
// it, which only a broken installation causes.
void Normalise(Normalisation form, std::string_view utf8, std::string& out);
std::string NfkcText(std::string_view utf8);

// One character of a UTF-8 text and the bytes it takes (ill-formed bytes read as U+FFFD).
struct TextCharacter {
    char32_t c;
    std::size_t begin;
    std::size_t end;
};
std::vector<TextCharacter> Characters(std::string_view utf8);

void AppendUtf8(std::string& text, char32_t c);
void AppendUtf8(std::string& text, std::u32string_view characters);
std::string Utf8Text(std::u32string_view text);

bool IsSpaceCharacter(char32_t c);

} // namespace quorrel
