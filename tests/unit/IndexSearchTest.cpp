// Rows looked up in a small fictional index: every matching rule, each state of the report.

#include "engine/IndexSearch.h"

#include "base/Cp932Text.h"
#include "engine/PageLines.h"
#include "offline/BulkImport.h"
#include "refdb/AreaCityStore.h"
#include "tests/support/BulkFixture.h"
#include "tests/support/SuiteSetUp.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using test::BulkLine;
using test::CorporateNumber;

// Converts a UTF-8 literal to cp932. Rows are filled through this, and report notes are turned
// back with cp932::ToUtf8, so every expectation can be written in UTF-8.
std::string Sj(std::string_view utf8) {
    return cp932::FromUtf8(utf8);
}

// Each corporation gets its own number from CorporateNumber, built from twelve digits.
// WrongCheckDigit replaces the first character with "1" and expects a check-digit failure. Listed
// sorts these strings, so their order in notes follows these digits.
const std::string kAoba = CorporateNumber("000000000101");
const std::string kAbc = CorporateNumber("000000000102");
const std::string kSakura1 = CorporateNumber("000000000103");
const std::string kSakura2 = CorporateNumber("000000000104");
const std::string kKaedeClosed = CorporateNumber("000000000105");
const std::string kKaedeOld = CorporateNumber("000000000106");
const std::string kKaedeNew = CorporateNumber("000000000107");
const std::string kMomiji = CorporateNumber("000000000108");
const std::string kTsubakiYokohama = CorporateNumber("000000000109");
const std::string kTsubakiTokyo = CorporateNumber("000000000110");
const std::string kIcho1 = CorporateNumber("000000000111");
const std::string kIcho2 = CorporateNumber("000000000112");
const std::string kForeign = CorporateNumber("000000000113");
const std::string kYoshino = CorporateNumber("000000000114");
const std::string kTomari = CorporateNumber("000000000115");
const std::string kBuna1 = CorporateNumber("000000000116");
const std::string kBuna2 = CorporateNumber("000000000117");
const std::string kBunaClosed = CorporateNumber("000000000118");
const std::string kTakedaOpen = CorporateNumber("000000000119");
const std::string kTakedaClosed = CorporateNumber("000000000120");
const std::string kEco = CorporateNumber("000000000121");
const std::string kEcoHoldings = CorporateNumber("000000000122");
const std::string kMinatoShokai = CorporateNumber("000000000123");
const std::string kNaniwa = CorporateNumber("000000000124");
const std::string kMinato1 = CorporateNumber("000000000125");
const std::string kMinato2 = CorporateNumber("000000000126");
const std::string kYamadaya = CorporateNumber("000000000127");
const std::string kTakano = CorporateNumber("000000000128");
const std::string kEcoPower = CorporateNumber("000000000129");
const std::string kHibari = CorporateNumber("000000000130");
const std::string kKasumi = CorporateNumber("000000000131");
const std::string kHeart = CorporateNumber("000000000132");

// The numbers as a note lists them: ascending, then why.
std::string Listed(std::vector<std::string> numbers, const std::string& why = "") {
    // The vector is taken by value, so a copy is sorted and the caller's order never matters. For
    // example, Listed({kSakura2, kSakura1}) gives both numbers in ascending order, one space
    // apart, and Listed({kEco, kEcoHoldings}, why) then appends "; " and the reason.
    std::sort(numbers.begin(), numbers.end());
    std::string note;
    for (const auto& number : numbers)
        note += (note.empty() ? "" : " ") + number;
    // With no reason, the note is just the numbers, with no trailing separator.
    return why.empty() ? note : note + "; " + why;
}

// Builds the register every IndexSearch test reads. Its order is fixed: the coverage test takes
// lines[0] as kAoba and lines[1] as kAbc. Later fields are positional. The tenth holds kForeign's
// address abroad, the eleventh a closing date that notes quote, and the twelfth a successor whose
// number notes append. Only kMomiji's line sets the two fields after that, and it is the line the
// cases expect hidden from name searches but found by number.
std::vector<BulkLine> Register() {
    std::vector<BulkLine> lines = {
        {0, kAoba, "01", "株式会社あおば商事", "東京都", "千代田区", "丸の内１丁目１番１号", "13", "101"},
        {0,
         kAbc,
         "01",
         "ＡＢＣ　ＴＲＡＤＩＮＧ株式会社",
         "北海道",
         "札幌市中央区",
         "北一条西２丁目",
         "01",
         "101"},
        {0, kSakura1, "01", "さくら物産株式会社", "大阪府", "大阪市北区", "梅田１丁目", "27", "127"},
        {0, kSakura2, "01", "さくら物産株式会社", "大阪府", "大阪市北区", "中之島２丁目", "27", "127"},
        {0,
         kKaedeClosed,
         "21",
         "かえで合資会社",
         "京都府",
         "京都市北区",
         "紫野",
         "26",
         "101",
         "",
         "2020-03-31",
         kKaedeNew},
        {0, kKaedeOld, "21", "かえで株式会社", "京都府", "京都市北区", "紫竹", "26", "101", "", "2019-01-31"},
        {0, kKaedeNew, "01", "かえで株式会社", "京都府", "京都市北区", "紫野", "26", "101"},
        {0,
         kMomiji,
         "01",
         "もみじ商店株式会社",
         "東京都",
         "港区",
         "芝公園",
         "13",
         "103",
         "",
         "",
         "",
         "1",
         "1"},
        {0, kTsubakiYokohama, "01", "つばき株式会社", "神奈川県", "横浜市西区", "みなとみらい", "14", "103"},
        {0, kTsubakiTokyo, "01", "つばき株式会社", "東京都", "港区", "芝", "13", "103"},
        {0,
         kIcho1,
         "21",
         "いちょう有限会社",
         "福岡県",
         "福岡市中央区",
         "天神",
         "40",
         "133",
         "",
         "2018-05-01"},
        {0,
         kIcho2,
         "21",
         "いちょう有限会社",
         "福岡県",
         "福岡市中央区",
         "大名",
         "40",
         "133",
         "",
         "2017-05-01"},
        {0, kForeign, "01", "ＦＯＲＥＩＧＮ　ＣＯＲＰ", "", "", "", "", "", "アメリカ合衆国ニューヨーク州"},
        {0, kYoshino, "01", "株式会社𠮷野屋", "東京都", "中央区", "日本橋", "13", "102"},
        // the second 泊村 of 北海道: the code lookup gives the first
        {0, kTomari, "01", "とまり漁業株式会社", "北海道", "泊村", "大字", "01", "696"},
        // two open namesakes and a closed one in one area
        {0, kBuna1, "01", "ぶな工業株式会社", "宮城県", "仙台市青葉区", "一番町", "04", "101"},
        {0, kBuna2, "01", "ぶな工業株式会社", "宮城県", "仙台市青葉区", "国分町", "04", "101"},
        {0,
         kBunaClosed,
         "01",
         "ぶな工業株式会社",
         "宮城県",
         "仙台市青葉区",
         "本町",
         "04",
         "101",
         "",
         "2021-06-30"},
        // an open namesake elsewhere in the city, a closed one at the street a list gives
        {0, kTakedaOpen, "01", "株式会社武田工務店", "東京都", "豊島区", "山手町１丁目１９－６", "13", "116"},
        {0,
         kTakedaClosed,
         "21",
         "株式会社武田工務店",
         "東京都",
         "豊島区",
         "春日１丁目２４－２５",
         "13",
         "116",
         "",
         "2022-08-31"},
        // a short name, and a longer one at another street of the city
        {0, kEco, "01", "株式会社エコ", "東京都", "葛飾区", "立石２丁目１番１号", "13", "122"},
        {0,
         kEcoHoldings,
         "01",
         "株式会社エコホールディングス",
         "東京都",
         "葛飾区",
         "大通１丁目３１－２８",
         "13",
         "122"},
        {0,
         kMinatoShokai,
         "01",
         "株式会社みなと商会",
         "神奈川県",
         "横浜市中区",
         "本町１丁目１番１号",
         "14",
         "104"},
        {0,
         kNaniwa,
         "01",
         "株式会社なにわ商会",
         "大阪府",
         "大阪市生野区",
         "港町１丁目１５－２５",
         "27",
         "116"},
        // namesakes in one city
        {0,
         kMinato1,
         "01",
         "株式会社みなと運送",
         "神奈川県",
         "横浜市西区",
         "北幸１丁目４番１号",
         "14",
         "103"},
        {0,
         kMinato2,
         "01",
         "株式会社みなと運送",
         "神奈川県",
         "横浜市西区",
         "みなとみらい５丁目２番８号",
         "14",
         "103"},
        {0, kYamadaya, "01", "株式会社山田屋", "東京都", "文京区", "本郷３丁目１番１号", "13", "105"},
        {0, kTakano, "01", "株式会社髙野設計", "東京都", "千代田区", "神田神保町２丁目５番３号", "13", "101"},
        {0, kEcoPower, "01", "株式会社エコ・パワー", "東京都", "港区", "芝５丁目１番１号", "13", "103"},
        {0, kHibari, "01", "株式会社ひばり", "東京都", "西東京市", "田無町１丁目２番３号", "13", "229"},
        // a municipality that the reference data does not know
        {0, kKasumi, "01", "株式会社かすみ", "東京都", "架空市", "本町１丁目１番１号", "13", "999"},
        {0, kHeart, "01", "株式会社ハートメディカル", "東京都", "港区", "芝６丁目１番１号", "13", "103"},
    };
    // Only kHeart and kAoba get an English name, and only kAoba a furigana reading. The
    // EnglishName, EnglishFormThatMayBeAName and KanaName cases match through these fields, while
    // their other-form variants must not.
    lines.back().englishName = "Heart Medical Corporation";
    lines[0].furigana = "アオバショウジ";
    lines[0].englishName = "Aoba Shoji Co., Ltd.";
    // Sequences run from 1 in list order, so reordering the list renumbers every line.
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i].sequence = static_cast<int>(i + 1);
    return lines;
}

// Shares one imported index and the municipalities loaded from it across all tests. Each test
// still opens its own CorpIndex on the same database file.
class IndexSearch : public testing::Test {
protected:
    // Runs under setUp_ so the build happens once per suite. It writes the register as a bulk zip,
    // imports it into qrl_corp.db, then loads municipalities from the reference database together
    // with the new index. The import comes first because both CorpIndex objects open the file it
    // writes.
    static void SetUpTestSuite() {
        setUp_.Run([] {
            folder_ = std::make_unique<test::TemporaryFolder>();
            const auto bulk = *folder_ / "00_zenkoku_all_20261130.zip";
            test::WriteBulkZip(bulk, test::BulkText(Register()));
            ImportBulkFiles({bulk}, *folder_ / "qrl_corp.db", {}, {});
            AreaCityStore store(QUORREL_TEST_REFDB);
            CorpIndex index(*folder_ / "qrl_corp.db");
            // The store and this index are locals, so only the loaded Municipalities value is kept
            // for the tests, in a static.
            municipalities_ = std::make_unique<Municipalities>(LoadMunicipalities(store, index));
        });
    }
    // Releases both statics after the last test, so neither the folder nor the loaded data
    // outlives the suite.
    static void TearDownTestSuite() {
        folder_.reset();
        municipalities_.reset();
    }

    void SetUp() override {
        // A fatal failure from the suite build is raised here. A fatal failure in SetUp keeps
        // gtest from running the test body, and from opening the index below.
        ASSERT_NO_FATAL_FAILURE(setUp_.Check());
        // Each test gets a fresh CorpIndex on the shared file. It is built only here, after the
        // check above, which is why the member is an optional.
        index_.emplace(*folder_ / "qrl_corp.db");
    }

    // One index for the whole suite.
    static test::SuiteSetUp setUp_;
    static std::unique_ptr<test::TemporaryFolder> folder_;
    static std::unique_ptr<Municipalities> municipalities_;
    std::optional<CorpIndex> index_;
};
test::SuiteSetUp IndexSearch::setUp_;
std::unique_ptr<test::TemporaryFolder> IndexSearch::folder_;
std::unique_ptr<Municipalities> IndexSearch::municipalities_;

// Each row names a corporation as a list might write it and gives an address. SearchIndex must
// pick the state, count the candidates and explain itself in the note. It must write the number
// and detail URL only when one corporation is chosen.
TEST_F(IndexSearch, SearchedRowsFollowTheMatchingRules) {
    // clang-format off
    const struct {
        const char* caseName;
        const char* name;
        const char* address;
        // Match and MatchClosed write a number; Several and NotFound leave it empty. For example,
        // SeveralNamesakes finds kSakura1 and kSakura2 in the same ward and reports Several, with
        // both numbers listed in the note.
        LookupState state;
        // The number the row must hold afterwards. MatchClosed still writes it: ClosedCorporation
        // writes kKaedeClosed, and its note carries the closing date and the successor's number.
        std::string number; // written
        // How many namesakes at the address were weighed. OpenWinsOverClosed counts kKaedeNew and
        // the closed kKaedeOld as 2 yet reports Match. A NotFound counts 0 even when its note says
        // namesakes exist elsewhere.
        int candidates;
        // Settling namesakes by the street adds a reason to the note, as when
        // ClosedNamesakeAtTheStreet picks kTakedaClosed over the open kTakedaOpen. Without a
        // street, NamesakesWithoutAStreet takes the open one with an empty note. When name and
        // street point to different corporations, as with kEco and kEcoHoldings, the result is
        // Several.
        std::string note;
    } cases[] = {
        {"AbbreviatedForm", "（株）あおば商事", "東京都千代田区丸の内1-1", LookupState::Match, kAoba, 1, "法人格の略記"},
        {"SpaceAndPostalCode", "株式会社 あおば商事", "〒100-0005 東京都千代田区丸の内", LookupState::Match, kAoba, 1, ""},
        // width, case and spaces do not matter
        {"LowerCaseName", "abc trading株式会社", "北海道札幌市中央区北1条西2", LookupState::Match, kAbc, 1, ""},
        {"FullWidthName", "ＡＢＣ ＴＲＡＤＩＮＧ（株）", "北海道札幌市中央区", LookupState::Match, kAbc, 1, "法人格の略記"},
        // a designated city named as a whole takes in its wards
        {"DesignatedCityTakesItsWards", "ABC TRADING株式会社", "北海道札幌市北一条西2丁目", LookupState::Match, kAbc, 1, ""},
        // another ward, prefecture or city is another corporation
        {"AnotherWard", "ABC TRADING株式会社", "北海道札幌市北区北十条", LookupState::NotFound, "", 0, "同名 1件は所在地が異なる"},
        {"AnotherPrefecture", "株式会社あおば商事", "大阪府大阪市北区", LookupState::NotFound, "", 0, "同名 1件は所在地が異なる"},
        {"AnotherCity", "株式会社あおば商事", "東京都港区芝公園", LookupState::NotFound, "", 0, "同名 1件は所在地が異なる"},
        // an address given but not read never widens a fill
        {"AddressNotUnderstood", "株式会社あおば商事", "丸の内１丁目", LookupState::NotFound, "", 0,
         "住所の都道府県・市区町村を読み取れない"},
        {"SeveralNamesakes", "さくら物産株式会社", "大阪府大阪市北区梅田", LookupState::Several, "", 2,
         Listed({kSakura1, kSakura2})},
        {"ClosedCorporation", "かえで合資会社", "京都府京都市北区紫野", LookupState::MatchClosed, kKaedeClosed, 1,
         "閉鎖 2020-03-31 承継 " + kKaedeNew},
        // one open corporation wins over closed namesakes
        {"OpenWinsOverClosed", "かえで株式会社", "京都府京都市北区", LookupState::Match, kKaedeNew, 2, ""},
        {"TwoClosedNamesakes", "いちょう有限会社", "福岡県福岡市中央区天神", LookupState::Several, "", 2, Listed({kIcho1, kIcho2})},
        {"TwoOpenNamesakesAndAClosedOne", "ぶな工業株式会社", "宮城県仙台市青葉区", LookupState::Several, "", 3,
         Listed({kBuna1, kBuna2, kBunaClosed})},
        {"HiddenCorporation", "もみじ商店株式会社", "東京都港区芝公園", LookupState::NotFound, "", 0, "同名 1件は検索対象外（非表示）"},
        {"NamesakeInYokohama", "つばき株式会社", "神奈川県横浜市西区", LookupState::Match, kTsubakiYokohama, 1, ""},
        {"NamesakeInYokohamaWithoutPrefecture", "つばき株式会社", "横浜市西区みなとみらい", LookupState::Match,
         kTsubakiYokohama, 1, ""},
        {"NamesakeInTokyo", "つばき株式会社", "東京都港区芝", LookupState::Match, kTsubakiTokyo, 1, ""},
        {"NamesakesElsewhere", "つばき株式会社", "東京都千代田区", LookupState::NotFound, "", 0, "同名 2件は所在地が異なる"},
        {"UnknownName", "存在しない株式会社", "東京都千代田区", LookupState::NotFound, "", 0, ""},
        {"VillageOfTwoCodes", "とまり漁業株式会社", "北海道泊村大字", LookupState::Match, kTomari, 1, ""},
        // The three ways a wrong number was written: a closed namesake at the row's street, a name that
        // is another's at the row's street shortened, a postal code without 〒.
        {"ClosedNamesakeAtTheStreet", "株式会社武田工務店", "東京都豊島区春日1丁目24-25", LookupState::MatchClosed,
         kTakedaClosed, 2, "閉鎖 2022-08-31; 番地で特定"},
        {"OpenNamesakeAtItsStreet", "株式会社武田工務店", "東京都豊島区山手町一丁目19番地6", LookupState::Match, kTakedaOpen, 2,
         "番地で特定"},
        {"NamesakesWithoutAStreet", "株式会社武田工務店", "東京都豊島区", LookupState::Match, kTakedaOpen, 2, ""},
        {"ShortenedNameOfAnotherAtTheStreet", "株式会社エコ", "東京都葛飾区大通１丁目３１－２８", LookupState::Several, "", 2,
         Listed({kEco, kEcoHoldings}, "名称と番地が別の法人を指す")},
        {"ShortNameAtItsStreet", "株式会社エコ", "東京都葛飾区立石2-1-1", LookupState::Match, kEco, 1, ""},
        {"PostalCodeWithoutItsMark", "株式会社なにわ商会", "575-7169 大阪府大阪市生野区港町1-15-25", LookupState::Match, kNaniwa,
         1, ""},
        {"PostalCodeNamesakeElsewhere", "株式会社みなと商会", "575-7169 大阪府大阪市生野区港町1-15-25", LookupState::NotFound, "",
         0, "同名 1件は所在地が異なる"},
        // The street tells namesakes apart.
        {"NamesakesToldApartByTheStreet", "株式会社みなと運送", "神奈川県横浜市西区北幸1丁目4番1号 ○○ビル3F", LookupState::Match,
         kMinato1, 2, "番地で特定"},
        {"NamesakesAtNoStreetGiven", "株式会社みなと運送", "横浜市西区", LookupState::Several, "", 2,
         Listed({kMinato1, kMinato2})},
        // A list that still writes the former legal form, at the corporation's street only.
        {"FormerFormAtTheStreet", "有限会社山田屋", "東京都文京区本郷3-1-1", LookupState::Match, kYamadaya, 1,
         "旧法人格、番地で特定"},
        {"FormerFormElsewhere", "有限会社山田屋", "東京都文京区本郷4-1-1", LookupState::NotFound, "", 0,
         "法人格が異なる同名 1件は番地で特定できない"},
        // How lists write names.
        {"FormLeftOut", "あおば商事", "東京都千代田区丸の内1-1-1", LookupState::Match, kAoba, 1, "法人格なし"},
        {"FormOnTheOtherSide", "あおば商事株式会社", "東京都千代田区", LookupState::Match, kAoba, 1, "法人格の位置"},
        {"BranchAfterTheName", "株式会社あおば商事 東京支店", "東京都千代田区丸の内1-1-1", LookupState::Match, kAoba, 1,
         "支店名等を除外"},
        {"VariantKanji", "株式会社高野設計", "東京都千代田区神田神保町2-5-3", LookupState::Match, kTakano, 1, "異体字"},
        {"Marks", "エコパワ－(株)", "東京都港区芝5-1-1", LookupState::Match, kEcoPower, 1,
         "法人格の略記、法人格の位置、表記ゆれ"},
        {"EnglishName", "AOBA SHOJI CO.,LTD.", "東京都千代田区丸の内1-1-1", LookupState::Match, kAoba, 1, "英語表記"},
        {"EnglishNameOfAnotherForm", "AOBA SHOJI LLC", "東京都千代田区丸の内1-1-1", LookupState::NotFound, "", 0, ""},
        {"EnglishFormThatMayBeAName", "HEART MEDICAL CORPORATION", "東京都港区芝6-1-1", LookupState::Match, kHeart, 1,
         "英語表記"},
        {"KanaName", "ｶ)ｱｵﾊﾞｼﾖｳｼﾞ", "東京都千代田区丸の内1-1-1", LookupState::Match, kAoba, 1, "フリガナ"},
        {"KanaNameOfAnotherForm", "ﾕ)ｱｵﾊﾞｼﾖｳｼﾞ", "東京都千代田区丸の内1-1-1", LookupState::NotFound, "", 0, ""},
        // How lists write addresses.
        {"FormerMunicipality", "株式会社ひばり", "東京都田無市田無町1-2-3", LookupState::Match, kHibari, 1, "旧市町村名"},
        {"MunicipalityOfTheRegister", "株式会社かすみ", "東京都架空市本町1-1-1", LookupState::Match, kKasumi, 1, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        RowFields row;
        // SearchIndex reads the row's cp932 fields, so the UTF-8 literals are converted first.
        row.RowName = Sj(c.name);
        row.RowAddress = Sj(c.address);
        // Writes its outcome into row as well as returning the report. The row starts with no
        // number, so any number found afterwards came from this call.
        const RowReport report = SearchIndex(row, *municipalities_, *index_);
        EXPECT_EQ(report.state, c.state);
        EXPECT_EQ(report.candidates, c.candidates);
        // Notes come back in cp932 and are compared as UTF-8.
        EXPECT_EQ(cp932::ToUtf8(report.note), c.note);
        EXPECT_EQ(row.RowCorpNo, c.number);
        // The detail URL goes with the number: it is set whenever a number is written and empty
        // otherwise.
        EXPECT_EQ(row.RowSourceUrl, c.number.empty() ? "" : DetailPageUrl(c.number));
        // Searching never rewrites the name the row came with, whereas FetchFromIndex in the next
        // test replaces it from the index.
        EXPECT_EQ(row.RowName, Sj(c.name)) << "the list's values are written";
    }
}

// For a row that carries a number, FetchFromIndex checks the number. When the index knows it, the
// name and address are replaced with the register's, even for a corporation hidden from name
// searches.
TEST_F(IndexSearch, NumberRowsTakeNameAndAddress) {
    // clang-format off
    const struct {
        const char* caseName;
        std::string number;
        LookupState state;
        // On NumberFound, the register's name, where a character cp932 lacks becomes "?" and the
        // note says so. Otherwise, the value preset below.
        const char* name;
        // The register's prefecture, city and street run together. For kForeign, whose domestic
        // parts are empty, it is the address abroad. It is empty when nothing is found.
        const char* address;
        // ClosedWithSuccessor's note matches the one a name search gives for the same corporation.
        // A malformed number gets a note saying why; an unknown but well-formed one gets none.
        std::string note;
    } cases[] = {
        {"Found", kAoba, LookupState::NumberFound, "株式会社あおば商事", "東京都千代田区丸の内１丁目１番１号", ""},
        {"ForeignAddress", kForeign, LookupState::NumberFound, "ＦＯＲＥＩＧＮ　ＣＯＲＰ", "アメリカ合衆国ニューヨーク州", ""},
        {"CharacterOutsideCp932", kYoshino, LookupState::NumberFound, "株式会社?野屋", "東京都中央区日本橋",
         "cp932にない文字は?で出力"},
        {"ClosedWithSuccessor", kKaedeClosed, LookupState::NumberFound, "かえで合資会社", "京都府京都市北区紫野",
         "閉鎖 2020-03-31 承継 " + kKaedeNew},
        {"HiddenOnlyFromSearches", kMomiji, LookupState::NumberFound, "もみじ商店株式会社", "東京都港区芝公園", ""},
         // hidden only from searches
        {"UnknownNumber", CorporateNumber("999999999999"), LookupState::NumberNotFound, "名前", "", ""},
        {"WrongCheckDigit", "1" + kAoba.substr(1), LookupState::NumberNotFound, "名前", "", "法人番号の検査用数字が合わない"},
        {"TooShort", "12345", LookupState::NumberNotFound, "名前", "", "法人番号が13桁の数字ではない"},
        {"NotDigits", "-" + kAoba.substr(1), LookupState::NumberNotFound, "名前", "", "法人番号が13桁の数字ではない"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        RowFields row;
        row.RowCorpNo = c.number;
        // A name is preset so the cases can tell an overwrite from a kept value. NumberNotFound
        // leaves it as it is and the address empty.
        row.RowName = Sj("名前");
        const RowReport report = FetchFromIndex(row, *index_);
        EXPECT_EQ(report.state, c.state);
        EXPECT_EQ(cp932::ToUtf8(report.note), c.note);
        EXPECT_EQ(row.RowName, Sj(c.name));
        EXPECT_EQ(row.RowAddress, Sj(c.address));
        // The number stays as given, even when it is too short or not digits.
        EXPECT_EQ(row.RowCorpNo, c.number);
        // The URL is written only on NumberFound.
        EXPECT_EQ(row.RowSourceUrl, c.state == LookupState::NumberFound ? DetailPageUrl(c.number) : "");
    }
}

// An index made from the full files of some prefectures answers for those only: a row in another
// prefecture is not looked up (対象外, the note says why), never 該当なし; where the row's prefecture
// is not known, an answer that finds nothing says what the index covers.
TEST(IndexSearchCoverage, RowsOutsideThePrefecturesOfTheIndexAreNotLookedUp) {
    // Builds a separate index from two per-prefecture files, one holding only kAoba in Tokyo and
    // one only kAbc in Hokkaido. The notes expect exactly those two prefectures as the index's
    // coverage.
    const test::TemporaryFolder folder;
    const auto lines = Register();
    const auto tokyo = folder / "13_tokyo_all_20261130.zip";
    const auto hokkaido = folder / "01_hokkaido_all_20261130.zip";
    test::WriteBulkZip(tokyo, test::BulkText({lines[0]}));
    test::WriteBulkZip(hokkaido, test::BulkText({lines[1]}));
    ImportBulkFiles({tokyo, hokkaido}, folder / "qrl_corp.db", {}, {});
    AreaCityStore store(QUORREL_TEST_REFDB);
    CorpIndex index(folder / "qrl_corp.db");
    const Municipalities municipalities = LoadMunicipalities(store, index);
    // Expected both for a name the register has and for one it lacks, so the outcome does not
    // depend on the name.
    const std::string lacking = "ローカルデータに大阪府のデータがない（北海道・東京都のみ）";

    // clang-format off
    const struct {
        const char* caseName;
        const char* name;
        const char* address;
        LookupState state;
        std::string number;
        // Optional because NotLookedUp reports no candidate count at all, whereas NotFound reports
        // 0.
        std::optional<int> candidates;
        std::string note;
    } cases[] = {
        {"CoveredPrefecture", "株式会社あおば商事", "東京都千代田区丸の内", LookupState::Match, kAoba, 1, ""},
        {"OtherPrefecture", "さくら物産株式会社", "大阪府大阪市北区梅田", LookupState::NotLookedUp, "", std::nullopt, lacking},
        {"OtherPrefectureUnknownName", "存在しない株式会社", "大阪府大阪市北区", LookupState::NotLookedUp, "", std::nullopt, lacking},
        {"CityOfAnotherPrefecture", "つばき株式会社", "横浜市西区みなとみらい", LookupState::NotLookedUp, "", std::nullopt,
         "ローカルデータに神奈川県のデータがない（北海道・東京都のみ）"},
        {"NoPrefecture", "存在しない株式会社", "丸の内１丁目", LookupState::NotFound, "", 0,
         "住所の都道府県・市区町村を読み取れない; ローカルデータは北海道・東京都のみ"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        RowFields row;
        row.RowName = Sj(c.name);
        row.RowAddress = Sj(c.address);
        // CityOfAnotherPrefecture gives no prefecture yet is refused as Kanagawa's, so a city name
        // alone places the row. NoPrefecture cannot be placed, so it falls back to NotFound with
        // the coverage appended to its note.
        const RowReport report = SearchIndex(row, municipalities, index);
        EXPECT_EQ(report.state, c.state);
        EXPECT_EQ(report.candidates, c.candidates);
        EXPECT_EQ(cp932::ToUtf8(report.note), c.note);
        EXPECT_EQ(row.RowCorpNo, c.number);
    }

    RowFields unknown;
    // kSakura1 is in the register but was not imported here, so fetching it gives NumberNotFound
    // with a note naming the coverage. kAbc, which was imported, gets no note.
    unknown.RowCorpNo = kSakura1;
    EXPECT_EQ(FetchFromIndex(unknown, index).state, LookupState::NumberNotFound);
    EXPECT_EQ(cp932::ToUtf8(FetchFromIndex(unknown, index).note), "ローカルデータは北海道・東京都のみ");
    RowFields known;
    known.RowCorpNo = kAbc;
    EXPECT_EQ(FetchFromIndex(known, index).note, "");
}

} // namespace
} // namespace quorrel
