/*
 * Wraps ICU for the offline search. Normalise fetches both normalisers on its first call, and
 * every later call reuses them. Characters splits UTF-8 into code points with their byte ranges.
 * AppendUtf8 and Utf8Text write code points back as UTF-8, with U+FFFD for any value that cannot
 * be encoded.
 */
#include "offline/UnicodeText.h"

#include <stdexcept>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quorrel {

namespace {

// Both statics are set on the first call, whatever form is asked for. A load that throws leaves
// its static uninitialised, so the next call tries again.
const icu::Normalizer2& Normalizer(Normalisation form) {
    const auto load = [](const icu::Normalizer2* (*instance)(UErrorCode&)) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* normalizer = instance(status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("Unicode normalisation is not available: ") +
                                     u_errorName(status));
        return normalizer;
    };
    static const icu::Normalizer2* const nfkc = load(&icu::Normalizer2::getNFKCInstance);
    static const icu::Normalizer2* const casefold = load(&icu::Normalizer2::getNFKCCasefoldInstance);
    return form == Normalisation::Nfkc ? *nfkc : *casefold;
}

} // namespace

void Normalise(Normalisation form, std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    Normalizer(form).normalizeUTF8(
        0, icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())), sink, nullptr, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("A text cannot be normalised: ") + u_errorName(status));
}

std::string NfkcText(std::string_view utf8) {
    std::string normalised;
    Normalise(Normalisation::Nfkc, utf8, normalised);
    return normalised;
}

std::vector<TextCharacter> Characters(std::string_view utf8) {
    std::vector<TextCharacter> characters;
    characters.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past one code point, or past the ill-formed bytes it rejects, and then
        // makes c negative. So "a\xFFb" gives a, then U+FFFD over bytes 1 to 2, then b.
        U8_NEXT(bytes, i, length, c);
        characters.push_back({c < 0 ? U'\uFFFD' : static_cast<char32_t>(c),
                              static_cast<std::size_t>(start),
                              static_cast<std::size_t>(i)});
    }
    return characters;
}

void AppendUtf8(std::string& text, char32_t c) {
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    // U8_APPEND reports an error for a surrogate or a value above U+10FFFF; such a value is
    // written as U+FFFD.
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
    if (error)
        text += "\xEF\xBF\xBD";
    else
        text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

void AppendUtf8(std::string& text, std::u32string_view characters) {
    for (const char32_t c : characters)
        AppendUtf8(text, c);
}

std::string Utf8Text(std::u32string_view text) {
    std::string utf8;
    utf8.reserve(text.size() * 3);
    AppendUtf8(utf8, text);
    return utf8;
}

bool IsSpaceCharacter(char32_t c) {
    // In ASCII, white space is the space and tab through carriage return. Above ASCII, ICU's
    // White_Space property decides, so U+3000 counts.
    if (c < 0x80)
        return c == ' ' || (c >= '\t' && c <= '\r');
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

} // namespace quorrel
