#include "offline/AddressReading.h"

#include "offline/PlaceText.h"
#include "offline/UnicodeText.h"

#include <algorithm>

namespace quorrel {

namespace {

// Names longer than this before their 市, 町, 村, 区 or 郡 are not taken for a municipality.
constexpr std::size_t kLongestName = 6;
// Nor a ward's name longer than this after its designated city.
constexpr std::size_t kLongestWardName = 4;

// The address as read: the NFKC text, and its folded characters without spaces, each with the
// character of the text it stands for.
struct FoldedAddress {
    std::string text;
    std::vector<TextCharacter> characters;
    std::u32string key;
    std::vector<std::size_t> source;

    explicit FoldedAddress(std::string_view utf8) : text(NfkcText(utf8)), characters(Characters(text)) {
        key.reserve(characters.size());
        source.reserve(characters.size());
        for (std::size_t i = 0; i < characters.size(); ++i) {
            if (IsSpaceCharacter(characters[i].c))
                continue;
            key += FoldPlaceCharacter(characters[i].c);
            source.push_back(i);
        }
    }

    // The byte offset in the text of the key's character at `position` (the end for the key's end).
    std::size_t Offset(std::size_t position) const {
        return position < source.size() ? characters[source[position]].begin : text.size();
    }

    // The key's characters from `begin` to `end` as the text writes them, without spaces.
    std::string Written(std::size_t begin, std::size_t end) const {
        std::string written;
        for (std::size_t position = begin; position < end; ++position) {
            const TextCharacter& character = characters[source[position]];
            written.append(text, character.begin, character.end - character.begin);
        }
        return written;
    }
};

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Between the two parts of a postal code, also ー.
bool IsHyphen(char32_t c) {
    return IsHyphenCharacter(c) || c == U'ー';
}

// The length of a leading postal code: 〒 (optional) and seven digits, three and four with or without
// a hyphen between, not followed by another digit. A 〒 without a code is dropped alone.
std::size_t PostalCodeLength(std::u32string_view key, std::string& code) {
    const std::size_t start = !key.empty() && key[0] == U'〒' ? 1 : 0;
    std::size_t at = start;
    std::string digits;
    const auto readDigits = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, ++at) {
            if (at >= key.size() || !IsDigit(key[at]))
                return false;
            digits += static_cast<char>(key[at]);
        }
        return true;
    };
    if (readDigits(3)) {
        if (at < key.size() && IsHyphen(key[at]))
            ++at;
        if (readDigits(4) && (at == key.size() || !IsDigit(key[at]))) {
            code = digits;
            return at;
        }
    }
    return start;
}

// The length of a name of at most `longest` name characters and one of `marks` after it, at the
// front of the text; 0 when the text does not start so. A 市 right before another 市 belongs to the
// name (八日市市, 今市市).
std::size_t NameWithMark(std::u32string_view text, std::u32string_view marks, std::size_t longest) {
    if (text.empty() || !IsNameCharacter(text[0]))
        return 0;
    for (std::size_t i = 1; i < text.size() && i <= longest; ++i) {
        const char32_t c = text[i];
        if (!IsNameCharacter(c))
            return 0;
        if (marks.find(c) == std::u32string_view::npos)
            continue;
        if (c == U'市' && i + 1 < text.size() && text[i + 1] == U'市')
            continue;
        return i + 1;
    }
    return 0;
}

// The length of a text that reads as a municipality's name (…市, …町, …村, …区, …郡…町, …郡…村).
std::size_t MunicipalityLikeLength(std::u32string_view text) {
    const std::size_t county = NameWithMark(text, U"郡", kLongestName);
    if (county > 0) {
        const std::size_t town = NameWithMark(text.substr(county), U"町村", kLongestName);
        if (town > 0)
            return county + town;
    }
    return NameWithMark(text, U"市町村区", kLongestName);
}

// The municipality at the front of the text; a county the table does not write with the town is
// passed over (余市郡余市町 is found as 余市町 too).
std::optional<Municipalities::CityMatch> FindMunicipality(const Municipalities& municipalities,
                                                          std::u32string_view text,
                                                          std::optional<int> prefectureCode) {
    if (auto match = municipalities.MatchMunicipality(text, prefectureCode))
        return match;
    const std::size_t county = NameWithMark(text, U"郡", kLongestName);
    if (county == 0)
        return std::nullopt;
    auto match = municipalities.MatchMunicipality(text.substr(county), prefectureCode);
    if (match)
        match->length += county;
    return match;
}

// The municipality at the front of the text within a prefecture, or a ward of it written without its
// designated city.
std::optional<Municipalities::CityMatch> FindInPrefecture(const Municipalities& municipalities,
                                                          std::u32string_view text, int prefectureCode) {
    if (auto match = FindMunicipality(municipalities, text, prefectureCode))
        return match;
    return municipalities.MatchWard(text, prefectureCode);
}

std::string TrimmedEnd(std::string_view text) {
    const std::vector<TextCharacter> characters = Characters(text);
    std::size_t end = text.size();
    for (auto it = characters.rbegin(); it != characters.rend() && IsSpaceCharacter(it->c); ++it)
        end = it->begin;
    return std::string(text.substr(0, end));
}

} // namespace

AddressReading ReadAddress(std::string_view utf8, const Municipalities& municipalities) {
    const FoldedAddress address(utf8);
    const std::u32string_view key = address.key;
    AddressReading reading;
    std::size_t at = PostalCodeLength(key, reading.postalCode);

    std::optional<Municipalities::CityMatch> city;
    if (const auto prefecture = municipalities.MatchPrefecture(key.substr(at))) {
        reading.prefectureCode = prefecture->code;
        at += prefecture->length;
        city = FindInPrefecture(municipalities, key.substr(at), prefecture->code);
    } else {
        // No prefecture: the municipality in every prefecture, unless the prefecture is written
        // without its 都, 府 or 県 (東京港区) and a municipality of it follows; of the two readings the
        // one that reads further wins (京都市 is the city, not 京都 and 市…).
        city = FindMunicipality(municipalities, key.substr(at), std::nullopt);
        if (const auto prefecture = municipalities.MatchPrefectureShortName(key.substr(at))) {
            auto inPrefecture =
                FindInPrefecture(municipalities, key.substr(at + prefecture->length), prefecture->code);
            if (inPrefecture && (!city || prefecture->length + inPrefecture->length > city->length)) {
                reading.prefectureCode = prefecture->code;
                at += prefecture->length;
                city = std::move(inPrefecture);
            }
        }
    }

    if (city) {
        reading.scope = AreaScope::Cities;
        reading.cities = std::move(city->areas);
        reading.municipality = address.Written(at, at + city->length);
        at += city->length;
        if (!reading.prefectureCode &&
            std::all_of(reading.cities.begin(), reading.cities.end(), [&](const CityArea& area) {
                return area.prefectureCode == reading.cities.front().prefectureCode;
            }))
            reading.prefectureCode = reading.cities.front().prefectureCode;
        // A designated city followed by a ward it no longer has (浜松市中区): the whole city.
        if (city->designatedCity) {
            if (const std::size_t ward = NameWithMark(key.substr(at), U"区", kLongestWardName)) {
                reading.formerMunicipality = true;
                reading.municipality += address.Written(at, at + ward);
                at += ward;
            }
        }
    } else if (reading.prefectureCode) {
        reading.scope = AreaScope::Prefecture;
        if (const std::size_t former = MunicipalityLikeLength(key.substr(at))) {
            reading.formerMunicipality = true;
            reading.municipality = address.Written(at, at + former);
            at += former;
        }
    }
    reading.understood = reading.scope != AreaScope::Anywhere;
    reading.street = TrimmedEnd(std::string_view(address.text).substr(address.Offset(at)));
    return reading;
}

} // namespace quorrel
