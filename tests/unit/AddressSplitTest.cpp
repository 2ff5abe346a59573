/*
 * Checks how SplitAddress turns RowAddress into RowPref and RowCity, and how LookupAreaCode and
 * LookupCityCode then turn those into RowCode, all against an AreaCityStore. Cases are written in
 * UTF-8, go into the row as cp932 through Sj, and come back through Utf8 for comparing. The three
 * calls run in that order on one row. Both lookups write the same RowCode, so the prefecture code
 * has to be checked before the city lookup replaces it. Stores built on a path that does not exist
 * show which inputs reach the database at all, and that its errors reach the caller.
 */
#include "engine/AddressSplit.h"

#include "base/Cp932Text.h"
#include "refdb/AreaCityStore.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace quorrel {
namespace {

// The row fields are cp932; the cases are written in UTF-8.
std::string Sj(std::string_view utf8) {
    // Every text put into a RowFields field goes through here, since the row and the store work in
    // cp932 bytes.
    return cp932::FromUtf8(utf8);
}
std::string Utf8(std::string_view text) {
    return cp932::ToUtf8(text);
}

// One address and what the row must hold afterwards; prefectureCode and cityCode are RowCode after
// each lookup, and "" means that lookup found nothing.
struct AddressCase {
    const char* name;
    const char* address;
    const char* prefecture;
    const char* city;
    const char* prefectureCode;
    const char* cityCode;
};

// Split, then both lookups, against the real reference data.
const AddressCase kAddresses[] = {
    {"TokyoWard", "東京都千代田区丸の内１－１", "東京都", "千代田区", "13", "101"},
    {"WardBeforeCity", "北海道札幌市中央区北一条", "北海道", "札幌市中央区", "01", "101"},
    {"SuffixAtTheFourthCharacter", "神奈川県横浜市西区", "神奈川県", "横浜市西区", "14", "103"},
    {"WardFormedIn2024", "静岡県浜松市中央区元城町１０３－２", "静岡県", "浜松市中央区", "22", "138"},
    {"WardAbolishedIn2024LeavesThePrefecture", "静岡県浜松市中区元城町", "静岡県", "浜松市中区", "22", ""},
    {"CityNamedLikeItsPrefecture", "京都府京都市", "京都府", "京都市", "26", "100"},
    {"FirstTownMarkEndsTheCity", "北海道石狩郡当別町太美町", "北海道", "石狩郡当別町", "01", "303"},
    {"IslandVillage", "東京都三宅島三宅村阿古", "東京都", "三宅島三宅村", "13", "381"},
    {"CityMarkAsFirstCharacter", "千葉県市川市八幡", "千葉県", "市", "12", ""},
    {"PrefectureFoundFromTheCity", "大阪市北区梅田", "大阪府", "大阪市北区", "27", "127"},
    {"PrefectureFoundFromADesignatedCity", "札幌市中央区北一条", "北海道", "札幌市中央区", "01", "101"},
    {"NoCityMarker", "東京都千代田", "東京都", "", "13", ""},
    {"UnknownPrefectureHasNoCodes", "架空県どこか市", "架空県", "どこか市", "", ""},
    {"QuoteFindsNothing", "東京都オブライエン'町", "東京都", "オブライエン'町", "13", ""},
    // Spaces of either width anywhere are ignored.
    {"SpaceIgnored", "東京都 千代田区", "東京都", "千代田区", "13", "101"},
    {"IdeographicSpaceIgnored", "東京都　千代田区", "東京都", "千代田区", "13", "101"},
    {"SpacesAnywhereIgnored", " 東 京 都　千 代 田 区 ", "東京都", "千代田区", "13", "101"},
    // A postal code goes only together with its mark.
    {"PostalCodeRemoved", "〒100-0001東京都千代田区", "東京都", "千代田区", "13", "101"},
    {"PostalCodeWithoutHyphenRemoved", "〒1000001東京都千代田区", "東京都", "千代田区", "13", "101"},
    {"PostalCodeBetweenSpacesRemoved", "〒 100-0001 東京都千代田区", "東京都", "千代田区", "13", "101"},
    {"PostalCodeWithSpacedHyphenRemoved", "〒100 - 0001　東京都千代田区", "東京都", "千代田区", "13", "101"},
    {"FullWidthPostalCodeRemoved", "〒１００－０００１　東京都千代田区", "東京都", "千代田区", "13", "101"},
    {"MarkNotInFrontRemovesNothing", "東京都千代田区〒100-0001", "東京都", "千代田区", "13", "101"},
    {"PostalCodeAndBlockNumber", "〒100-0001東京都千代田区丸の内1-1", "東京都", "千代田区", "13", "101"},
    {"MarkWithoutACode", "〒東京都千代田区", "東京都", "千代田区", "13", "101"},
    {"PostalCodeWithoutMarkStays", "100-0001東京都千代田区", "", "100-0001東京都千代田区", "", ""},
    {"DigitsWithoutMarkStay", "1000001東京都千代田区", "", "1000001東京都千代田区", "", ""},
};

TEST(AddressSplit, RealAddresses) {
    // The real reference database named by QUORREL_TEST_REFDB, so these cases also depend on its
    // rows.
    AreaCityStore store(QUORREL_TEST_REFDB);
    for (const auto& c : kAddresses) {
        SCOPED_TRACE(c.name);
        RowFields row;
        row.RowAddress = Sj(c.address);
        SplitAddress(row, store);
        // When no prefecture is found, as in the two cases without a mark, RowPref stays empty and
        // the whole address goes to RowCity.
        EXPECT_EQ(Utf8(row.RowPref), c.prefecture) << c.address;
        EXPECT_EQ(Utf8(row.RowCity), c.city) << c.address;
        LookupAreaCode(row, store);
        EXPECT_EQ(row.RowCode, c.prefectureCode) << c.address;
        // Replaces the prefecture code in RowCode, e.g. "13" becomes "101" for 千代田区; an unknown
        // prefecture such as 架空県 leaves both lookups at "".
        LookupCityCode(row, store);
        EXPECT_EQ(row.RowCode, c.cityCode) << c.address;
        EXPECT_EQ(Utf8(row.RowAddress), c.address) << "the address itself stays as it was";
    }
}

// The seven bytes after the mark (and its first hyphen) go only when they read as a number, and a
// number that reads as -1 counts as none.
TEST(AddressSplit, PostalCodeIsReadAsANumber) {
    AreaCityStore store(QUORREL_TEST_REFDB);
    const struct {
        const char* name;
        const char* address;
        const char* city;
    } cases[] = {
        {"PlusSign", "〒+100000東京都港区", "港区"},
        {"DecimalPoint", "〒1.00000東京都港区", "港区"},
        {"UpperCaseExponent", "〒1E+0003東京都港区", "港区"},
        {"LowerCaseExponent", "〒1e00003東京都港区", "港区"},
        {"SixDigitsAreNoNumber",
         "〒100-000東京都港区",
         "100000東京都港区"}, // six digits and the first byte of 東: no number
        {"MinusOneCountsAsNone", "〒--000001東京都港区", "-000001東京都港区"}, // -1
        {"LettersAreNoNumber", "〒1234ABC東京都港区", "1234ABC東京都港区"},
        {"InfinityIsNoNumber", "〒infinity東京都港区", "infinity東京都港区"},
        {"HexadecimalIsNoNumber", "〒0x10000東京都港区", "0x10000東京都港区"},
    };
    // Trace for MinusOneCountsAsNone: the mark and the first hyphen go, the seven bytes left are
    // "-000001", which reads as -1 and so counts as no code; they stay at the front and the text
    // reaches RowCity whole. For SixDigitsAreNoNumber, "100000" plus the first byte of 東 is no
    // number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowFields row;
        row.RowAddress = Sj(c.address);
        SplitAddress(row, store);
        EXPECT_EQ(Utf8(row.RowCity), c.city) << c.address;
    }
}

// Addresses under 8 bytes are not split and ask nothing of the store: a store without a file
// would throw at the first statement.
TEST(AddressSplit, ShortAddressesAreNotSplitAndRunNoStatement) {
    AreaCityStore store(std::filesystem::path("/nonexistent/quorrel/qrl_data.db"));
    for (const char* address : {"", "港区", "東京都", "1234567", "港区123"}) {
        RowFields row;
        row.RowAddress = Sj(address);
        // Set beforehand so that the empty results show SplitAddress clears both fields even when
        // it does not split.
        row.RowPref = "stale";
        row.RowCity = "stale";
        // Sizes count cp932 bytes, two per kanji: 東京都 is 6 bytes and 港区123 is 7, all under the
        // limit of 8.
        ASSERT_LT(row.RowAddress.size(), 8u);
        SplitAddress(row, store);
        EXPECT_EQ(row.RowPref, "") << address;
        EXPECT_EQ(row.RowCity, "") << address;
    }
    EXPECT_FALSE(store.IsOpen());

    RowFields row;
    row.RowAddress = Sj("東京都千"); // 8 bytes: split, prefecture known, so still no statement
    SplitAddress(row, store);
    EXPECT_EQ(Utf8(row.RowPref), "東京都");
    EXPECT_FALSE(store.IsOpen());
}

// 大阪市北区梅田 has no prefecture in front, so SplitAddress must ask the store for the prefecture of the
// city; the missing file then surfaces as RefDbError, not as an empty result.
TEST(AddressSplit, DatabaseErrorsReachTheCaller) {
    AreaCityStore store(std::filesystem::path("/nonexistent/quorrel/qrl_data.db"));
    RowFields row;
    row.RowAddress = Sj("大阪市北区梅田");
    EXPECT_THROW(SplitAddress(row, store), RefDbError);
    // A prefecture and a stale code are set by hand, so the lookup reaches the store and the check
    // after it can see RowCode emptied despite the throw.
    row.RowPref = Sj("東京都");
    row.RowCode = "13";
    EXPECT_THROW(LookupAreaCode(row, store), RefDbError);
    EXPECT_EQ(row.RowCode, "") << "cleared before the statement runs";
}

// RowCode is the only output of both lookups, so each expectation here reads what the last call
// left.
TEST(AddressSplit, FailedCityLookupEmptiesTheCode) {
    AreaCityStore store(QUORREL_TEST_REFDB);
    RowFields row;
    row.RowPref = Sj("東京都");
    row.RowCity = Sj("札幌市中央区");
    LookupAreaCode(row, store);
    ASSERT_EQ(row.RowCode, "13");
    LookupCityCode(row, store);
    // 札幌市中央区 is not a city of 東京都, so the failed lookup replaces "13" with "" instead of leaving
    // the prefecture code.
    EXPECT_EQ(row.RowCode, "");

    // Without a prefecture neither lookup finds anything: CityCode needs both names, and an empty
    // prefecture has no code.
    row.RowPref.clear();
    row.RowCity = Sj("千代田区");
    row.RowCode = "13";
    LookupCityCode(row, store);
    EXPECT_EQ(row.RowCode, "") << "no city without its prefecture";
    LookupAreaCode(row, store);
    EXPECT_EQ(row.RowCode, "");
}

} // namespace
} // namespace quorrel
