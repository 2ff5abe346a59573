#include "offline/AddressReading.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace quorrel {
namespace {

constexpr const char* kPrefectures[] = {
    "北海道", "青森県", "岩手県", "宮城県",   "秋田県", "山形県",   "福島県", "茨城県", "栃木県", "群馬県",
    "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",   "石川県", "福井県", "山梨県", "長野県",
    "岐阜県", "静岡県", "愛知県", "三重県",   "滋賀県", "京都府",   "大阪府", "兵庫県", "奈良県", "和歌山県",
    "鳥取県", "島根県", "岡山県", "広島県",   "山口県", "徳島県",   "香川県", "愛媛県", "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県",   "宮崎県", "鹿児島県", "沖縄県"};

struct TableRow {
    int prefecture;
    int city;
    const char* name;
};

// A few municipalities, under the names the reference data gives them (a county form beside the
// bare name, designated cities whole and ward by ward). 洞爺湖町 lacks its county form on purpose,
// and 浜松市 has only its wards of 2024.
constexpr TableRow kTable[] = {
    {1, 100, "札幌市"},        {1, 101, "札幌市中央区"},
    {1, 102, "札幌市北区"},    {1, 303, "当別町"},
    {1, 303, "石狩郡当別町"},  {1, 403, "泊村"},
    {1, 403, "古宇郡泊村"},    {1, 408, "余市町"},
    {1, 408, "余市郡余市町"},  {1, 584, "洞爺湖町"},
    {1, 696, "泊村"},          {7, 212, "南相馬市"},
    {11, 100, "さいたま市"},   {11, 107, "さいたま市浦和区"},
    {12, 203, "市川市"},       {12, 219, "市原市"},
    {13, 101, "千代田区"},     {13, 103, "港区"},
    {13, 116, "豊島区"},       {13, 117, "北区"},
    {13, 206, "府中市"},       {14, 207, "茅ヶ崎市"},
    {15, 210, "十日町市"},     {17, 212, "野々市市"},
    {22, 130, "浜松市"},       {22, 138, "浜松市中央区"},
    {22, 139, "浜松市浜名区"}, {22, 140, "浜松市天竜区"},
    {24, 202, "四日市市"},     {26, 100, "京都市"},
    {26, 104, "京都市中京区"}, {27, 100, "大阪市"},
    {27, 116, "大阪市生野区"}, {27, 127, "大阪市北区"},
    {27, 140, "堺市"},         {27, 146, "堺市北区"},
    {28, 442, "市川町"},       {28, 442, "神崎郡市川町"},
    {34, 208, "府中市"},       {34, 213, "廿日市市"},
    {34, 302, "府中町"},       {34, 302, "安芸郡府中町"},
    {45, 201, "宮崎市"},
};

Municipalities SmallTable() {
    Municipalities table;
    for (int code = 1; code <= 47; ++code)
        table.AddPrefecture(code, kPrefectures[code - 1]);
    for (const TableRow& row : kTable)
        table.AddMunicipality(row.prefecture, row.city, row.name);
    return table;
}

// What an address must read as. The scope follows: cities given, or else a prefecture, or else
// nothing understood.
struct Expected {
    const char* address;
    int prefecture; // 0: none
    std::vector<CityArea> cities;
    const char* municipality;
    const char* street;
    bool former = false;
};

void ExpectReading(const Municipalities& table, const Expected& expected) {
    SCOPED_TRACE(expected.address);
    const AddressReading reading = ReadAddress(expected.address, table);
    const AreaScope scope = !expected.cities.empty() ? AreaScope::Cities
                            : expected.prefecture    ? AreaScope::Prefecture
                                                     : AreaScope::Anywhere;
    EXPECT_EQ(reading.scope, scope);
    EXPECT_EQ(reading.understood, scope != AreaScope::Anywhere);
    EXPECT_EQ(reading.prefectureCode.value_or(0), expected.prefecture);
    EXPECT_EQ(reading.cities, expected.cities);
    EXPECT_EQ(reading.municipality, expected.municipality);
    EXPECT_EQ(reading.street, expected.street);
    EXPECT_EQ(reading.formerMunicipality, expected.former);
}

TEST(AddressReading, ReadsTheMunicipalityAndTheStreetAfterIt) {
    const Municipalities table = SmallTable();
    const Expected cases[] = {
        {"東京都豊島区春日1丁目24-25", 13, {{13, 116}}, "豊島区", "春日1丁目24-25"},
        {"東京都 千代田区　丸の内１－１－１ ○○ビル 3F", 13, {{13, 101}}, "千代田区", "丸の内1-1-1 ○○ビル 3F"},
        {"大阪府大阪市北区梅田1-1", 27, {{27, 127}}, "大阪市北区", "梅田1-1"},
        {"北海道札幌市中央区北1条西2丁目", 1, {{1, 101}}, "札幌市中央区", "北1条西2丁目"},
        // A designated city named whole stands for all its wards.
        {"北海道札幌市北1条西2丁目", 1, {{1, 100}, {1, 101}, {1, 102}}, "札幌市", "北1条西2丁目"},
        {"大阪府堺市", 27, {{27, 140}, {27, 146}}, "堺市", ""},
        // Names that hold 市 (or another mark) before their end are read whole.
        {"千葉県市川市八幡1-1", 12, {{12, 203}}, "市川市", "八幡1-1"},
        {"千葉県市原市五井1", 12, {{12, 219}}, "市原市", "五井1"},
        {"兵庫県神崎郡市川町西川辺1", 28, {{28, 442}}, "神崎郡市川町", "西川辺1"},
        {"三重県四日市市諏訪町1-5", 24, {{24, 202}}, "四日市市", "諏訪町1-5"},
        {"広島県廿日市市下平良1丁目", 34, {{34, 213}}, "廿日市市", "下平良1丁目"},
        {"石川県野々市市三納1", 17, {{17, 212}}, "野々市市", "三納1"},
        {"新潟県十日町市本町1", 15, {{15, 210}}, "十日町市", "本町1"},
        // The county may be left out, and is passed over where the table lacks the county form.
        {"北海道余市町黒川町1", 1, {{1, 408}}, "余市町", "黒川町1"},
        {"北海道余市郡余市町黒川町1", 1, {{1, 408}}, "余市郡余市町", "黒川町1"},
        {"北海道虻田郡洞爺湖町栄町1", 1, {{1, 584}}, "虻田郡洞爺湖町", "栄町1"},
        // A 区 that is a district of a city, not a ward, belongs to the street.
        {"福島県南相馬市原町区本町1-1", 7, {{7, 212}}, "南相馬市", "原町区本町1-1"},
        // A name two municipalities of the prefecture share: both.
        {"北海道泊村大字茅沼村1", 1, {{1, 403}, {1, 696}}, "泊村", "大字茅沼村1"},
        {"北海道古宇郡泊村大字茅沼村1", 1, {{1, 403}}, "古宇郡泊村", "大字茅沼村1"},
        // ヶ and ケ, variant kanji: one name.
        {"神奈川県茅ケ崎市本村1", 14, {{14, 207}}, "茅ケ崎市", "本村1"},
        {"宮﨑県宮崎市橘通東1", 45, {{45, 201}}, "宮崎市", "橘通東1"},
        // A ward written without its designated city: that ward of every designated city of the
        // prefecture.
        {"大阪府北区梅田1-1", 27, {{27, 127}, {27, 146}}, "北区", "梅田1-1"},
    };
    for (const Expected& expected : cases)
        ExpectReading(table, expected);
}

TEST(AddressReading, DropsALeadingPostalCodeInAnyWriting) {
    const Municipalities table = SmallTable();
    const char* const addresses[] = {
        "575-7169 大阪府大阪市生野区港町1-15-25",
        "〒575-7169 大阪府大阪市生野区港町1-15-25",
        "〒５７５－７１６９ 大阪府大阪市生野区港町１－１５－２５",
        "5757169大阪府大阪市生野区港町1-15-25",
        "〒 575 - 7169　大阪府 大阪市 生野区 港町1-15-25",
        "〒575ー7169大阪府大阪市生野区港町1-15-25",
    };
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        const AddressReading reading = ReadAddress(address, table);
        EXPECT_EQ(reading.postalCode, "5757169");
        EXPECT_EQ(reading.prefectureCode, 27);
        EXPECT_EQ(reading.cities, (std::vector<CityArea>{{27, 116}}));
        EXPECT_EQ(reading.street, "港町1-15-25");
    }
    // Digits that are no postal code stay, and the address is not understood.
    const AddressReading longer = ReadAddress("12345678大阪府大阪市生野区港町1-15-25", table);
    EXPECT_EQ(longer.postalCode, "");
    EXPECT_FALSE(longer.understood);
    // A postal code alone: nothing understood, nothing left.
    const AddressReading alone = ReadAddress("〒100-0001", table);
    EXPECT_EQ(alone.postalCode, "1000001");
    EXPECT_FALSE(alone.understood);
    EXPECT_EQ(alone.street, "");
}

TEST(AddressReading, WithoutAPrefectureFindsTheMunicipalityInEveryPrefecture) {
    const Municipalities table = SmallTable();
    const Expected cases[] = {
        {"札幌市中央区北1条西2丁目", 1, {{1, 101}}, "札幌市中央区", "北1条西2丁目"},
        {"市川市八幡1-1", 12, {{12, 203}}, "市川市", "八幡1-1"},
        {"当別町太美町1", 1, {{1, 303}}, "当別町", "太美町1"},
        {"府中町本町1", 34, {{34, 302}}, "府中町", "本町1"},
        {"府中市寿町1-1", 0, {{13, 206}, {34, 208}}, "府中市", "寿町1-1"},
        // Tokyo's 北区, not the wards of that name that designated cities have.
        {"北区赤羽1-1", 13, {{13, 117}}, "北区", "赤羽1-1"},
        // The prefecture without 都 or 府, when a municipality (or a ward) of it follows; 京都市 is the city.
        {"東京港区芝公園4-2-8", 13, {{13, 103}}, "港区", "芝公園4-2-8"},
        {"京都市中京区寺町通1", 26, {{26, 104}}, "京都市中京区", "寺町通1"},
        {"大阪北区梅田1-1", 27, {{27, 127}, {27, 146}}, "北区", "梅田1-1"},
        // Nothing read: the whole text is left.
        {"丸の内1-1", 0, {}, "", "丸の内1-1"},
        {"田無市本町1-1", 0, {}, "", "田無市本町1-1"},
        {"", 0, {}, "", ""},
    };
    for (const Expected& expected : cases)
        ExpectReading(table, expected);
}

TEST(AddressReading, AFormerMunicipalityNarrowsToThePrefecture) {
    const Municipalities table = SmallTable();
    const Expected cases[] = {
        {"東京都田無市本町1-1", 13, {}, "田無市", "本町1-1", true},
        {"埼玉県浦和市岸町7-5-14", 11, {}, "浦和市", "岸町7-5-14", true},
        {"新潟県豊栄市東栄町1", 15, {}, "豊栄市", "東栄町1", true},
        {"滋賀県八日市市緑町1", 25, {}, "八日市市", "緑町1", true},
        {"静岡県庵原郡由比町由比1", 22, {}, "庵原郡由比町", "由比1", true},
        // A ward its designated city no longer has: the whole city.
        {"静岡県浜松市中区元城町103-2",
         22,
         {{22, 130}, {22, 138}, {22, 139}, {22, 140}},
         "浜松市中区",
         "元城町103-2",
         true},
        {"静岡県浜松市中央区元城町103-2", 22, {{22, 138}}, "浜松市中央区", "元城町103-2"},
        // No municipality at all: the prefecture, the street after it, nothing former.
        {"東京都丸の内1-1", 13, {}, "", "丸の内1-1"},
        {"東京都", 13, {}, "", ""},
    };
    for (const Expected& expected : cases)
        ExpectReading(table, expected);
}

std::vector<std::vector<std::string>> ReadTsv(const std::string& name) {
    std::ifstream file(std::string(QUORREL_TEST_DATA_DIR) + "/" + name);
    EXPECT_TRUE(file) << name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(file, line); // the header
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::istringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// Every name of the reference data, written after its prefecture or alone, reads as its own code.
TEST(AddressReading, ReadsEveryNameOfTheReferenceData) {
    Municipalities table;
    std::vector<std::string> prefectures(48);
    for (const auto& row : ReadTsv("T01_AREA.tsv")) {
        table.AddPrefecture(std::stoi(row.at(0)), row.at(1));
        prefectures.at(static_cast<std::size_t>(std::stoi(row.at(0)))) = row.at(1);
    }
    const auto cities = ReadTsv("T02_CITY.tsv");
    for (const auto& row : cities)
        table.AddMunicipality(std::stoi(row.at(0)), std::stoi(row.at(1)), row.at(2));
    ASSERT_GT(cities.size(), 1700u);

    for (const auto& row : cities) {
        const CityArea area{std::stoi(row.at(0)), std::stoi(row.at(1))};
        const std::string& name = row.at(2);
        for (const std::string& address :
             {prefectures.at(static_cast<std::size_t>(area.prefectureCode)) + name + "1-1", name + "1-1"}) {
            SCOPED_TRACE(address);
            const AddressReading reading = ReadAddress(address, table);
            EXPECT_NE(std::find(reading.cities.begin(), reading.cities.end(), area), reading.cities.end());
            EXPECT_EQ(reading.municipality, name);
            EXPECT_EQ(reading.street, "1-1");
            EXPECT_FALSE(reading.formerMunicipality);
        }
    }

    const AddressReading osaka = ReadAddress("575-7169 大阪府大阪市生野区港町1-15-25", table);
    EXPECT_EQ(osaka.cities, (std::vector<CityArea>{{27, 116}}));
    EXPECT_EQ(osaka.street, "港町1-15-25");
}

} // namespace
} // namespace quorrel
