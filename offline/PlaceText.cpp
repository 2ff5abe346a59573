#include "offline/PlaceText.h"

#include "offline/VariantKanji.h"

#include <stdexcept>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quorrel {

namespace {

const icu::Normalizer2& Nfkc() {
    static const icu::Normalizer2* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCInstance(status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("Unicode normalisation is not available: ") +
                                     u_errorName(status));
        return normalizer;
    }();
    return *instance;
}

} // namespace

std::string NfkcText(std::string_view utf8) {
    std::string normalised;
    normalised.reserve(utf8.size());
    icu::StringByteSink<std::string> sink(&normalised);
    UErrorCode status = U_ZERO_ERROR;
    Nfkc().normalizeUTF8(
        0, icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())), sink, nullptr, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("An address cannot be normalised: ") + u_errorName(status));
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
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
    if (error)
        text += "\xEF\xBF\xBD";
    else
        text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::string Utf8Text(std::u32string_view text) {
    std::string utf8;
    utf8.reserve(text.size() * 3);
    for (const char32_t c : text)
        AppendUtf8(utf8, c);
    return utf8;
}

bool IsSpaceCharacter(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool IsNameCharacter(char32_t c) {
    return (c >= 0x3041 && c <= 0x309F) || // hiragana
           (c >= 0x30A1 && c <= 0x30FF) || // katakana, ー
           c == 0x3005 ||                  // 々
           (c >= 0x3400 && c <= 0x4DBF) || // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) || // CJK unified ideographs
           (c >= 0xF900 && c <= 0xFAFF) || // CJK compatibility ideographs
           (c >= 0x20000 && c <= 0x3FFFF); // CJK extensions B and later
}

char32_t FoldPlaceCharacter(char32_t c) {
    switch (c) {
    case U'ヶ':
    case U'が':
        return U'ケ';
    case U'ノ':
        return U'の';
    default:
        return StandardKanji(c);
    }
}

std::u32string PlaceNameKey(std::string_view utf8) {
    const std::string normalised = NfkcText(utf8);
    std::u32string key;
    for (const TextCharacter& character : Characters(normalised))
        if (!IsSpaceCharacter(character.c))
            key += FoldPlaceCharacter(character.c);
    return key;
}

} // namespace quorrel
