/*
 * Builds and searches the in-memory table of place names. AddPrefecture and AddMunicipality fold
 * each name with PlaceNameKey and file it: prefectures in prefectures_, municipalities in names_
 * (one key to every area of that name), and names shaped city 市 ward 区 also in wardNames_ under
 * the ward's own name. The Match methods look for the longest key the text starts with, trying
 * lengths down from the longest name added, so every name must be added before any match.
 * MatchMunicipality adds a designated city's wards, found by prefix in the sorted names_, and
 * MatchWard keeps only wards whose city part is itself a name of the prefecture.
 */
#include "offline/Municipalities.h"

#include "offline/PlaceText.h"

#include <algorithm>

namespace quorrel {

namespace {

// Appends area unless it is already there, so a name added twice leaves one entry; the search is
// linear in the list.
void AddUnique(std::vector<CityArea>& areas, const CityArea& area) {
    if (std::find(areas.begin(), areas.end(), area) == areas.end())
        areas.push_back(area);
}

void SortUnique(std::vector<CityArea>& areas) {
    // Orders by prefecture code, then city code (the defaulted <=>), so that std::unique can drop
    // repeats and leave the sorted list CityMatch describes.
    std::sort(areas.begin(), areas.end());
    areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
}

} // namespace

void Municipalities::AddPrefecture(int prefectureCode, std::string_view name) {
    std::u32string key = PlaceNameKey(name);
    // A name that folds to nothing, such as one made only of white space, is dropped, since every
    // text would start with an empty key.
    if (key.empty())
        return;
    // One code may be added under several names; only a repeat of both code and key is skipped.
    for (const Prefecture& prefecture : prefectures_)
        if (prefecture.code == prefectureCode && prefecture.key == key)
            return;
    prefectures_.push_back({prefectureCode, std::move(key)});
}

void Municipalities::AddMunicipality(int prefectureCode, int cityCode, std::string_view name) {
    std::u32string key = PlaceNameKey(name);
    if (key.empty())
        return;
    const CityArea area{prefectureCode, cityCode};
    // A ward is written after its designated city (札幌市中央区); it is also found by its own name,
    // for an address that leaves the city out. Whether the city part names a designated city of the
    // prefecture is known only once the table is full, so a match checks it.
    if (key.size() >= 4 && key.back() == U'区') {
        // cityEnd stops two short of the end, so that a ward name and its 区 follow 市. For 札幌市中央区
        // (6 characters) it runs from 1 to 3, and at 2 it finds 市, giving ward 中央区 and city 札幌市.
        // Each 市 in the key is tried, so one name can be filed under several ward names.
        for (std::size_t cityEnd = 1; cityEnd + 2 < key.size(); ++cityEnd) {
            if (key[cityEnd] != U'市')
                continue;
            std::u32string ward = key.substr(cityEnd + 1);
            // Bounds the lengths MatchWard tries, as longestName_ bounds MatchMunicipality.
            longestWardName_ = std::max(longestWardName_, ward.size());
            std::vector<Ward>& wards = wardNames_[std::move(ward)];
            const std::u32string city = key.substr(0, cityEnd + 1);
            // Skips a ward already filed with the same area and city, so a name added again adds
            // nothing.
            if (std::none_of(wards.begin(), wards.end(), [&](const Ward& known) {
                    return known.area == area && known.city == city;
                }))
                wards.push_back({area, city});
        }
    }
    longestName_ = std::max(longestName_, key.size());
    // The full ward key (札幌市中央区) is filed here as well; AddWards finds it by its city prefix.
    AddUnique(names_[std::move(key)], area);
}

std::optional<Municipalities::PrefectureMatch>
Municipalities::MatchPrefecture(std::u32string_view text) const {
    std::optional<PrefectureMatch> best;
    for (const Prefecture& prefecture : prefectures_)
        if (text.starts_with(prefecture.key) && (!best || prefecture.key.size() > best->length))
            best = PrefectureMatch{prefecture.code, prefecture.key.size()};
    return best;
}

std::optional<Municipalities::PrefectureMatch>
Municipalities::MatchPrefectureShortName(std::u32string_view text) const {
    std::optional<PrefectureMatch> best;
    for (const Prefecture& prefecture : prefectures_) {
        const std::u32string_view key = prefecture.key;
        // Only keys of at least three characters that end in 都, 府 or 県 get a short name, so 北海道
        // has none. For example, 東京都 gives 東京, with length 2.
        if (key.size() < 3 || (key.back() != U'都' && key.back() != U'府' && key.back() != U'県'))
            continue;
        const std::u32string_view shortName = key.substr(0, key.size() - 1);
        if (text.starts_with(shortName) && (!best || shortName.size() > best->length))
            best = PrefectureMatch{prefecture.code, shortName.size()};
    }
    return best;
}

void Municipalities::AddWards(std::u32string_view city,
                              CityArea area, // a copy: `areas` grows
                              std::vector<CityArea>& areas) const {
    // The wards of a city sort right after it, its name being their beginning.
    for (auto it = names_.upper_bound(city); it != names_.end() && it->first.starts_with(city); ++it) {
        // Other keys that start with the city's name are skipped unless they end in 区.
        if (it->first.back() != U'区')
            continue;
        for (const CityArea& ward : it->second)
            if (ward.prefectureCode == area.prefectureCode)
                AddUnique(areas, ward);
    }
}

std::optional<Municipalities::CityMatch>
Municipalities::MatchMunicipality(std::u32string_view text, std::optional<int> prefectureCode) const {
    // Longest first, so 札幌市中央区 wins over 札幌市. A prefix whose areas all lie in other prefectures
    // falls through to shorter ones.
    for (std::size_t length = std::min(longestName_, text.size()); length > 0; --length) {
        const std::u32string_view name = text.substr(0, length);
        const auto found = names_.find(name);
        if (found == names_.end())
            continue;
        CityMatch match;
        match.length = length;
        for (const CityArea& area : found->second)
            if (!prefectureCode || area.prefectureCode == *prefectureCode)
                match.areas.push_back(area);
        if (match.areas.empty())
            continue;
        if (name.back() == U'市') {
            // The bound is fixed before the loop because AddWards appends to match.areas; only the
            // areas named directly are expanded. Any ward added makes the match a designated city.
            const std::size_t named = match.areas.size();
            for (std::size_t i = 0; i < named; ++i)
                AddWards(name, match.areas[i], match.areas);
            match.designatedCity = match.areas.size() > named;
        }
        SortUnique(match.areas);
        return match;
    }
    return std::nullopt;
}

std::optional<Municipalities::CityMatch> Municipalities::MatchWard(std::u32string_view text,
                                                                   int prefectureCode) const {
    // Longest first, as in MatchMunicipality.
    for (std::size_t length = std::min(longestWardName_, text.size()); length > 0; --length) {
        const auto found = wardNames_.find(text.substr(0, length));
        if (found == wardNames_.end())
            continue;
        CityMatch match;
        match.length = length;
        for (const Ward& ward : found->second) {
            if (ward.area.prefectureCode != prefectureCode)
                continue;
            // For example, 北区 in the prefecture of 大阪市 and 堺市 yields both wards, and they are
            // returned sorted.
            const auto city = names_.find(ward.city);
            if (city != names_.end() &&
                std::any_of(city->second.begin(), city->second.end(), [&](const CityArea& area) {
                    return area.prefectureCode == prefectureCode;
                }))
                match.areas.push_back(ward.area);
        }
        if (match.areas.empty())
            continue;
        SortUnique(match.areas);
        return match;
    }
    return std::nullopt;
}

} // namespace quorrel
