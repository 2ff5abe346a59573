#include "engine/AddressSplit.h"

#include "base/Cp932Text.h"
#include "engine/DecimalNumber.h"
#include "refdb/AreaCityStore.h"
#include "web/Unicommon.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

namespace quorrel {

namespace {

// cp932 forms of the fixed texts of an address.
constexpr std::string_view kPostalMark = "\x81\xA7"; // 〒
constexpr std::string_view kHyphen = "-";
constexpr std::string_view kSpace = " ";
constexpr std::string_view kKen = "\x8C\xA7"; // 県
constexpr std::array<std::string_view, 4> kPrefectureSuffixes = {
    "\x93\x73", // 都
    "\x93\xB9", // 道
    "\x95\x7B", // 府
    kKen,
};
// Tried in this order, each over the whole text: a ward anywhere wins over an earlier city.
constexpr std::array<std::string_view, 4> kCityMarkers = {
    "\x8B\xE6", // 区
    "\x8E\x73", // 市
    "\x92\xAC", // 町
    "\x91\xBA", // 村
};
constexpr std::size_t kPostalCodeLength = 7;
constexpr std::size_t kShortestAddress = 8;

bool BytesAre(std::string_view text, std::size_t from, std::string_view what) {
    return text.size() >= from + what.size() && text.substr(from, what.size()) == what;
}

// A code as the site's search form takes it: at least digits digits, zeros in front; empty for none.
std::string FormCode(int digits, std::optional<int> code) {
    if (!code)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%.*d", digits, *code);
    return text;
}

struct AddressParts {
    std::string prefecture;
    std::string city;
};

AddressParts CutAddress(std::string_view address, AreaCityStore& store) {
    AddressParts parts;
    if (address.size() < kShortestAddress)
        return parts;

    std::string s = cp932::ReplaceAll(NarrowDigitsAndSigns(address), kSpace, "");

    // A postal code is dropped only when the postal mark announces it.
    if (cp932::Contains(s, kPostalMark)) {
        s = cp932::ReplaceAll(s, kPostalMark, "");
        if (const auto hyphen = cp932::Find(s, kHyphen); hyphen != std::string::npos)
            s.erase(hyphen, kHyphen.size());
        // The code goes when its bytes read as a number; one that reads as -1 counts as none.
        if (ReadDecimalNumber(std::string_view(s).substr(0, kPostalCodeLength)).value_or(-1) != -1)
            s = cp932::Trim(std::string_view(s).substr(std::min(kPostalCodeLength, s.size())));
    }

    // The prefecture's suffix is its third character, or for 神奈川県, 和歌山県, 鹿児島県 its fourth.
    bool prefectureFound = false;
    for (const auto suffix : kPrefectureSuffixes) {
        if (BytesAre(s, 4, suffix)) {
            parts.prefecture = s.substr(0, 6);
            s.erase(0, 6);
            prefectureFound = true;
            break;
        }
    }
    if (!prefectureFound && BytesAre(s, 6, kKen)) {
        parts.prefecture = s.substr(0, 8);
        s.erase(0, 8);
    }

    for (const auto marker : kCityMarkers) {
        if (const auto at = cp932::Find(s, marker); at != std::string::npos) {
            parts.city = s.substr(0, at + marker.size());
            break;
        }
    }

    if (parts.prefecture.empty() && !parts.city.empty())
        parts.prefecture = store.PrefectureOfCity(parts.city);
    return parts;
}

} // namespace

void SplitAddress(RowFields& row, AreaCityStore& store) {
    AddressParts parts = CutAddress(row.RowAddress, store);
    row.RowPref = std::move(parts.prefecture);
    row.RowCity = std::move(parts.city);
}

void LookupAreaCode(RowFields& row, AreaCityStore& store) {
    row.RowCode.clear();
    row.RowCode = FormCode(2, store.PrefectureCode(row.RowPref));
}

void LookupCityCode(RowFields& row, AreaCityStore& store) {
    row.RowCode.clear();
    // The table's city codes are three digits (make_refdb takes no other).
    row.RowCode = FormCode(3, store.CityCode(row.RowPref, row.RowCity));
}

} // namespace quorrel
