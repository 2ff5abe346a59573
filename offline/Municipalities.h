#pragma once

// The prefectures and municipalities an address can name, held in memory for reading addresses. The
// caller fills the table once (from the reference data and from the names the register itself
// uses); it is then only read, from any number of threads. A municipality is given under every name
// an address may write it with: its own name (当別町), with its county (石狩郡当別町), a designated
// city (札幌市) and each of its wards with the city's name before it (札幌市中央区).

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// A municipality, or a ward of a designated city, by the codes the register files it under.
struct CityArea {
    int prefectureCode = 0;
    int cityCode = 0;
    friend auto operator<=>(const CityArea&, const CityArea&) = default;
};

class Municipalities {
public:
    // Names are UTF-8; they are compared as PlaceNameKey folds them. Adding a name twice is harmless.
    void AddPrefecture(int prefectureCode, std::string_view name);
    void AddMunicipality(int prefectureCode, int cityCode, std::string_view name);

    // The texts below are place-name keys (PlaceNameKey), lengths count their characters.
    struct PrefectureMatch {
        int code = 0;
        std::size_t length = 0;
    };
    // The prefecture whose full name (東京都) the text starts with.
    std::optional<PrefectureMatch> MatchPrefecture(std::u32string_view text) const;
    // The prefecture whose name without 都, 府 or 県 (東京, 大阪) the text starts with.
    std::optional<PrefectureMatch> MatchPrefectureShortName(std::u32string_view text) const;

    struct CityMatch {
        std::size_t length = 0;
        // Every municipality of that name (in the prefecture when one is given), sorted; for a
        // designated city named whole, its wards as well.
        std::vector<CityArea> areas;
        bool designatedCity = false; // a city with wards, named without its ward
    };
    // The longest municipality name of the prefecture (of any prefecture without one) that the text
    // starts with.
    std::optional<CityMatch> MatchMunicipality(std::u32string_view text,
                                               std::optional<int> prefectureCode) const;
    // The longest ward name that the text starts with, written without its designated city (北区 for
    // 大阪市北区 and 堺市北区), among the wards of the prefecture.
    std::optional<CityMatch> MatchWard(std::u32string_view text, int prefectureCode) const;

private:
    struct Prefecture {
        int code = 0;
        std::u32string key;
    };
    struct Ward {
        CityArea area;
        std::u32string city; // the key of the designated city's name
    };
    void AddWards(std::u32string_view city, CityArea area, std::vector<CityArea>& areas) const;

    std::vector<Prefecture> prefectures_;
    std::map<std::u32string, std::vector<CityArea>, std::less<>> names_;
    std::map<std::u32string, std::vector<Ward>, std::less<>> wardNames_; // by the ward's own name
    std::size_t longestName_ = 0;
    std::size_t longestWardName_ = 0;
};

} // namespace quorrel
