/*
 * Exercises ImportBulkFiles end to end. Each test writes bulk files, zipped or bare and in UTF-8
 * or cp932, into a temporary folder with the fixture helpers, imports them into an index under
 * that folder, and reopens the index with CorpIndex. It then checks the corporations, search keys,
 * municipalities, recorded dates, sources and prefecture coverage. A full file builds the index
 * from nothing; diffs apply on top of it in date order, and each number resolves to its last
 * current line. Refusals and failures arrive as ImportError subclasses carrying an
 * ImportProblemDetail, and they must leave the index byte for byte as it was, with no new index
 * beside it.
 */
#include "offline/BulkImport.h"

#include "offline/CorporateName.h"
#include "offline/NameKey.h"
#include "refdb/SqliteDatabase.h"
#include "tests/support/BulkFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quorrel {
namespace {

namespace fs = std::filesystem;
using test::BulkLine;
using test::CorporateNumber;
using test::Encoding;

// Four corporate numbers made by the fixture from 12 digits. The first three appear in FullLines;
// kMomiji is kept for diffs and for lookups that must find nothing.
const std::string kAoba = CorporateNumber("000012050002");
const std::string kSakura = CorporateNumber("000012050003");
const std::string kKaede = CorporateNumber("000012050004");
const std::string kMomiji = CorporateNumber("000012050005");

// Three current lines, each for a different corporation in a different prefecture, with sequences
// 1 to 3. Their last two fields are the prefecture code and the city code, as the stored 1 and 101
// of さくら show.
std::vector<BulkLine> FullLines() {
    return {
        {1, kAoba, "01", "株式会社あおば商事", "東京都", "千代田区", "丸の内１丁目１番１号", "13", "101"},
        {2,
         kSakura,
         "01",
         "ＡＢＣ　ＴＲＡＤＩＮＧ株式会社",
         "北海道",
         "札幌市中央区",
         "北一条西２丁目",
         "01",
         "101"},
        {3, kKaede, "01", "かえで合資会社", "大阪府", "大阪市北区", "梅田１丁目", "27", "127"},
    };
}

// The numbers of the corporations a search index filed, ascending.
std::vector<std::int64_t> Numbers(CorpIndex& index, const std::vector<CorpIndex::Filed>& filed) {
    // Each filed entry holds a row, and ByRow turns it back into a corporation. Sorting makes the
    // result comparable with an expected list whatever order the index returns.
    std::vector<std::int64_t> numbers;
    for (const auto& corporation : filed)
        numbers.push_back(index.ByRow(corporation.row)->number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The numbers of the corporations the index finds by the core of this name.
std::vector<std::int64_t> Named(CorpIndex& index, std::string_view name) {
    // The name goes through ParseCorporateName and only its core is hashed, so spellings with the
    // same core find the same corporations.
    return Numbers(index, index.ByCore(NameKeyHash(ParseCorporateName(name).core)));
}

// The numbers of the corporations the index files at the blocks a street may stand on, ascending.
std::vector<std::int64_t> AtBlock(CorpIndex& index, int prefectureCode, std::string_view street) {
    // A street may stand on several block ranges. The corporations of every range are gathered
    // before a single sort, so a corporation found in two ranges would appear twice.
    std::vector<std::int64_t> numbers;
    for (const auto& range : BlockRanges(prefectureCode, MakeStreetKey(street)))
        for (const auto number : Numbers(index, index.ByBlock(range)))
            numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Each test gets its own temporary folder, which holds the bulk files the test writes and, under
// db, the index.
class BulkImport : public testing::Test {
protected:
    fs::path Zip(const std::string& name, const std::vector<BulkLine>& lines,
                 Encoding encoding = Encoding::Utf8) {
        // Zip writes the lines as one bulk text, encoded as asked, into a zip of the given name.
        // Csv writes bytes exactly as given, so a test can pair any content with any name.
        const auto file = folder_ / name;
        test::WriteBulkZip(file, test::Encoded(test::BulkText(lines), encoding));
        return file;
    }
    fs::path Csv(const std::string& name, const std::string& bytes) {
        const auto file = folder_ / name;
        test::WriteBytes(file, bytes);
        return file;
    }

    // Today is after every file of these tests, and a full file may cover fewer prefectures than the
    // index unless a test says otherwise.
    IndexInfo Import(const std::vector<fs::path>& files, const StopCheck& stop = {}) {
        // {true, kToday} agrees in advance to an index that covers fewer prefectures and fixes
        // today, so the date checks do not depend on the clock.
        return ImportBulkFiles(files, index_, {}, stop, {true, kToday});
    }
    IndexInfo Import(const std::vector<fs::path>& files, const ImportChoices& choices) {
        // This form passes the choices as given, for the tests of the fewer-prefectures question
        // and of dates.
        return ImportBulkFiles(files, index_, {}, {}, choices);
    }

    // Every file date in these tests lies before this day, except the dates meant to be after it.
    static constexpr const char* kToday = "20270131";

    const test::TemporaryFolder folder_;
    const fs::path index_ = folder_ / "db" / "qrl_corp.db";
};

TEST_F(BulkImport, FullFileInEitherEncodingZippedOrBare) {
    for (const auto encoding : {Encoding::Utf8, Encoding::Cp932}) {
        for (const bool zipped : {true, false}) {
            SCOPED_TRACE(std::string(encoding == Encoding::Utf8 ? "UTF-8" : "cp932") +
                         (zipped ? " zip" : " csv"));
            // The bare form writes the same encoded text as a .csv file, so the four runs differ
            // only in encoding and packing.
            const auto file = zipped ? Zip("00_zenkoku_all_20261130.zip", FullLines(), encoding)
                                     : Csv("00_zenkoku_all_20261130.csv",
                                           test::Encoded(test::BulkText(FullLines()), encoding));
            // The returned info gives the full file's date, no diff date, three corporations, and
            // one source naming the file with its three rows.
            const IndexInfo info = Import({file});
            EXPECT_EQ(info.fullDate, "20261130");
            EXPECT_EQ(info.diffDate, "");
            EXPECT_EQ(info.corporations, 3);
            ASSERT_EQ(info.sources.size(), 1u);
            EXPECT_EQ(info.sources[0].name, file.filename().string());
            EXPECT_EQ(info.sources[0].rows, 3u);

            // A fresh CorpIndex reads back what the import stored; the import's own result would
            // not show the stored rows.
            CorpIndex index(index_);
            const auto sakura = index.ByNumber(std::stoll(kSakura));
            ASSERT_TRUE(sakura);
            EXPECT_EQ(sakura->name, "ＡＢＣ　ＴＲＡＤＩＮＧ株式会社");
            // The stored address is the prefecture, city and street fields joined without
            // separators.
            EXPECT_EQ(sakura->address, "北海道札幌市中央区北一条西２丁目");
            EXPECT_EQ(sakura->prefectureCode, 1);
            EXPECT_EQ(sakura->cityCode, 101);
            EXPECT_FALSE(sakura->hidden);
            // A half-width, lower-case name with an abbreviated company type finds the full-width
            // name, because only the parsed cores are compared.
            EXPECT_EQ(Named(index, "abc trading(株)"), std::vector<std::int64_t>{std::stoll(kSakura)});
            // kMomiji is in none of the lines, so nothing is found for it.
            EXPECT_FALSE(index.ByNumber(std::stoll(kMomiji)));
        }
    }
}

TEST_F(BulkImport, FullFilesOfOneDateMakeOneIndex) {
    const auto lines = FullLines();
    // Three prefecture files of one date make one index with three sources: one file is bare and
    // named as part 1, and one is in cp932.
    const IndexInfo info = Import({Zip("01_hokkaido_all_20261130.zip", {lines[1]}),
                                   Csv("13_tokyo_all_20261130_1.csv", test::BulkText({lines[0]})),
                                   Zip("27_osaka_all_20261130.zip", {lines[2]}, Encoding::Cp932)});
    EXPECT_EQ(info.corporations, 3);
    EXPECT_EQ(info.sources.size(), 3u);
    // A later full import replaces everything.
    EXPECT_EQ(Import({Zip("00_zenkoku_all_20261231.zip", {lines[0]})}).corporations, 1);
    EXPECT_FALSE(CorpIndex(index_).ByNumber(std::stoll(kSakura)));
}

TEST_F(BulkImport, DiffRenamesRemovesAddsAndKeepsTheLatestLine) {
    Import({Zip("00_zenkoku_all_20261130.zip", FullLines())});
    // Worked through: あおば has a history line at sequence 1 and current lines at sequences 2 and 3,
    // so 新商事 at 3 wins and neither older name stays searchable. さくら's withdrawal removes it and
    // its name key, and もみじ is added. かえで's only line is history, so its city code stays 127.
    // Three corporations remain, and the diff's source counts all six rows.
    const IndexInfo info =
        Import({Zip("diff_20261201.zip",
                    {
                        // あおば: history, then two current lines; the higher sequence wins
                        {3, kAoba, "11", "株式会社あおば新商事", "東京都", "千代田区", "丸の内", "13", "101"},
                        {1,
                         kAoba,
                         "01",
                         "株式会社あおば商事",
                         "東京都",
                         "千代田区",
                         "丸の内",
                         "13",
                         "101",
                         "",
                         "",
                         "",
                         "0"},
                        {2, kAoba, "11", "株式会社あおば旧商事", "東京都", "千代田区", "丸の内", "13", "101"},
                        {4, kSakura, "99"}, // withdrawn
                        {5, kMomiji, "01", "もみじ合同会社", "京都府", "京都市北区", "紫野", "26", "101"},
                        // history only: changes nothing
                        {6,
                         kKaede,
                         "12",
                         "かえで合資会社",
                         "大阪府",
                         "大阪市中央区",
                         "本町",
                         "27",
                         "128",
                         "",
                         "",
                         "",
                         "0"},
                    })});
    // The full date stays that of the full file, and the diff date is recorded beside it.
    EXPECT_EQ(info.fullDate, "20261130");
    EXPECT_EQ(info.diffDate, "20261201");
    EXPECT_EQ(info.corporations, 3);
    ASSERT_EQ(info.sources.size(), 2u);
    // Sources are kept in the order they were applied, with the full file first.
    EXPECT_EQ(info.sources[1].kind, BulkKind::Diff);
    EXPECT_EQ(info.sources[1].rows, 6u);

    CorpIndex index(index_);
    EXPECT_EQ(index.ByNumber(std::stoll(kAoba))->name, "株式会社あおば新商事");
    EXPECT_TRUE(Named(index, "株式会社あおば商事").empty());
    EXPECT_EQ(Named(index, "株式会社あおば新商事").size(), 1u);
    EXPECT_FALSE(index.ByNumber(std::stoll(kSakura)));
    EXPECT_TRUE(Named(index, "ABC TRADING株式会社").empty());
    EXPECT_EQ(index.ByNumber(std::stoll(kMomiji))->address, "京都府京都市北区紫野");
    EXPECT_EQ(index.ByNumber(std::stoll(kKaede))->cityCode, 127);
}

// The keys the search finds corporations by, kept up to date by diffs, and the municipalities as
// the register names them.
TEST_F(BulkImport, KeepsTheSearchKeysAndTheRegistersMunicipalities) {
    // あおば gets a furigana and an English name, so it can be found by kana and English keys as well
    // as by its name.
    auto lines = FullLines();
    lines[0].furigana = "アオバショウジ";
    lines[0].englishName = "Aoba Shoji Co., Ltd.";
    // もみじ stands on the same block of 丸の内 1丁目 as あおば, with another house number.
    lines.push_back({4,
                     kMomiji,
                     "01",
                     "株式会社エコ・ビジョン",
                     "東京都",
                     "千代田区",
                     "丸の内１丁目１番２号",
                     "13",
                     "101"});
    const std::string kTomari = CorporateNumber("000012050006");
    // 泊村 lies in a district (古宇郡), so the city part of the address is longer than the village's
    // name.
    lines.push_back(
        {5, kTomari, "01", "泊漁業株式会社", "北海道", "古宇郡泊村", "大字茅沼村１", "01", "403"});
    Import({Zip("00_zenkoku_all_20261130.zip", lines)});
    {
        CorpIndex index(index_);
        const auto numbers = [&index](const std::vector<CorpIndex::Filed>& filed) {
            return Numbers(index, filed);
        };
        const auto aoba = std::vector<std::int64_t>{std::stoll(kAoba)};
        // The kana key is found from half-width katakana with a company-type mark, and the English
        // key from another spelling of the company type, because only the parsed cores are hashed.
        EXPECT_EQ(numbers(index.ByKana(NameKeyHash(ParseKanaName("ｶ)ｱｵﾊﾞｼﾖｳｼﾞ").core))), aoba);
        EXPECT_EQ(numbers(index.ByEnglish(NameKeyHash(ParseEnglishName("AOBA SHOJI CO.,LTD.").core))), aoba);
        // A name in kana or in Latin letters only is found by its own kana or English key.
        EXPECT_EQ(numbers(index.ByKana(NameKeyHash(ParseKanaName("ｶｴﾃﾞ(ｼ").core))),
                  std::vector<std::int64_t>{std::stoll(kKaede)});
        EXPECT_EQ(numbers(index.ByEnglish(NameKeyHash(ParseEnglishName("ABC Trading Co., Ltd.").core))),
                  std::vector<std::int64_t>{std::stoll(kSakura)});
        // The two corporations of one block of 丸の内 1丁目, whichever way the row writes it.
        EXPECT_EQ(AtBlock(index, 13, "丸の内一丁目1番地3"),
                  (std::vector<std::int64_t>{std::stoll(kMomiji), std::stoll(kAoba)}));
        // Another block of the same street finds nobody, and so does the same street in prefecture
        // 27. The block key therefore separates both the block and the prefecture.
        EXPECT_TRUE(AtBlock(index, 13, "丸の内1丁目2番1号").empty());
        EXPECT_TRUE(AtBlock(index, 27, "丸の内1丁目1番1号").empty());
        const auto corporation = index.ByNumber(std::stoll(kTomari));
        ASSERT_TRUE(corporation);
        // cityStart and streetStart are offsets into the joined address at which the city part and
        // the street part begin.
        EXPECT_EQ(corporation->address.substr(corporation->cityStart), "古宇郡泊村大字茅沼村１");
        EXPECT_EQ(corporation->address.substr(corporation->streetStart), "大字茅沼村１");

        // Five lines give four municipalities, because あおば and もみじ share 13 101. Each municipality
        // carries the names the register wrote.
        std::vector<std::string> municipalities;
        for (const auto& m : index.Municipalities())
            municipalities.push_back(std::to_string(m.prefectureCode) + " " + std::to_string(m.cityCode) +
                                     " " + m.prefecture + m.name);
        std::sort(municipalities.begin(), municipalities.end());
        EXPECT_EQ(municipalities,
                  (std::vector<std::string>{"1 101 北海道札幌市中央区",
                                            "1 403 北海道古宇郡泊村",
                                            "13 101 東京都千代田区",
                                            "27 127 大阪府大阪市北区"}));
    }

    // A diff's corporation is found by its new keys only, and brings its municipality's name.
    Import({Zip("diff_20261201.zip",
                {{1,
                  kAoba,
                  "11",
                  "株式会社あおば新商事",
                  "静岡県",
                  "浜松市中央区",
                  "元城町１０３－２",
                  "22",
                  "138"}})});
    // The diff moved あおば to 静岡県 and renamed it. Its furigana key from the full file is gone, its
    // new name and block are found, and the municipality 22 138 it brought is listed.
    CorpIndex index(index_);
    EXPECT_TRUE(index.ByKana(NameKeyHash(ParseKanaName("ｱｵﾊﾞｼﾖｳｼﾞ").core)).empty());
    EXPECT_EQ(Named(index, "株式会社あおば新商事"), std::vector<std::int64_t>{std::stoll(kAoba)});
    EXPECT_EQ(AtBlock(index, 22, "元城町103番地2"), std::vector<std::int64_t>{std::stoll(kAoba)});
    const auto municipalities = index.Municipalities();
    EXPECT_TRUE(std::any_of(municipalities.begin(), municipalities.end(), [](const auto& m) {
        return m.prefectureCode == 22 && m.cityCode == 138 && m.name == "浜松市中央区";
    }));
}

// A register of several of the writer's batches: every corporation in, with its keys, and a later
// line of a number (a withdrawal, a second line) after the earlier one.
TEST_F(BulkImport, ALargeRegisterKeepsTheOrderOfItsLines) {
    // The fixture's 10000 corporations come first, then four more lines for existing numbers with
    // sequences 10001 to 10004. Within one full file, each later line must win over the earlier
    // one.
    auto lines = test::Corporations(10000, 1);
    const std::string withdrawn = lines[5000].number;
    const std::string renamed = lines[100].number;
    const std::string back = lines[6000].number;
    lines.push_back({10001, withdrawn, "99"});
    lines.push_back(
        {10002, renamed, "11", "株式会社改名商事", "東京都", "千代田区", "丸の内１丁目１番", "13", "101"});
    lines.push_back({10003, back, "99"}); // withdrawn, then current again
    lines.push_back(
        {10004, back, "22", "株式会社復活商事", "東京都", "千代田区", "丸の内１丁目２番", "13", "101"});
    // 9999 is 10000 numbers minus the one withdrawn; the renamed and revived corporations still
    // count once each.
    EXPECT_EQ(Import({Zip("00_zenkoku_all_20261130.zip", lines)}).corporations, 9999);
    CorpIndex index(index_);
    EXPECT_FALSE(index.ByNumber(std::stoll(withdrawn)));
    EXPECT_EQ(index.ByNumber(std::stoll(renamed))->name, "株式会社改名商事");
    EXPECT_EQ(index.ByNumber(std::stoll(back))->name, "株式会社復活商事");
    EXPECT_EQ(Named(index, "株式会社改名商事"), std::vector<std::int64_t>{std::stoll(renamed)});
    // A name that no longer belongs to anyone finds nothing, while a name the fixture gave an
    // untouched corporation is still found.
    EXPECT_TRUE(Named(index, "株式会社テスト商事100").empty());
    EXPECT_EQ(Named(index, "株式会社テスト商事9999"),
              std::vector<std::int64_t>{std::stoll(lines[9999].number)});
    // Exactly one corporation stands at block 9998 of 丸の内1丁目, and all the lines share one
    // municipality.
    EXPECT_EQ(AtBlock(index, 13, "丸の内1丁目9998番").size(), 1u);
    EXPECT_EQ(index.Municipalities().size(), 1u);
}

// An index in the layout of an older version is refused with what to do about it.
TEST_F(BulkImport, AnIndexOfAnOlderLayoutIsRefused) {
    // The database is made by hand with only a meta table whose format is '2'. Both opening it as
    // an index and importing a diff into it must fail.
    fs::create_directories(index_.parent_path());
    {
        SqliteDatabase older(index_, SqliteDatabase::Mode::Create);
        older.Execute("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                      "INSERT INTO meta VALUES ('format', '2');");
    }
    try {
        CorpIndex index(index_);
        ADD_FAILURE() << "an older index was opened";
    } catch (const IndexError& failure) {
        EXPECT_NE(std::string(failure.what()).find("import the bulk files again"), std::string::npos)
            << failure.what();
    }
    // A diff import into such a file fails as ImportFailed as well.
    EXPECT_THROW(Import({Zip("diff_20261201.zip", FullLines())}), ImportFailed);
}

TEST_F(BulkImport, FullWithDiffsAppliesThemInDateOrder) {
    const auto rename = [&](const std::string& name) {
        // Each diff holds one line that renames あおば.
        return std::vector<BulkLine>{{1, kAoba, "11", name, "東京都", "千代田区", "丸の内", "13", "101"}};
    };
    // The files are passed out of order. The import applies the full file first, then the diff of
    // 20261202, then the diff of 20261203, and the sources record that order.
    const IndexInfo info = Import({Zip("diff_20261203.zip", rename("株式会社あおば三")),
                                   Zip("00_zenkoku_all_20261130.zip", FullLines()),
                                   Zip("diff_20261202.zip", rename("株式会社あおば二"))});
    EXPECT_EQ(info.diffDate, "20261203");
    EXPECT_EQ(CorpIndex(index_).ByNumber(std::stoll(kAoba))->name, "株式会社あおば三");
    ASSERT_EQ(info.sources.size(), 3u);
    EXPECT_EQ(info.sources[1].name, "diff_20261202.zip");
}

TEST_F(BulkImport, RefusalsAndFailuresLeaveTheIndexAsItWas) {
    // The index now holds a full file and a diff of 20261202, and every case below is compared
    // with these bytes.
    Import({Zip("00_zenkoku_all_20261130.zip", FullLines()), Zip("diff_20261202.zip", {FullLines()[0]})});
    const std::string before = test::ReadBytes(index_);

    auto badLine = FullLines();
    badLine[1].number = "1000012050003"; // wrong check digit
    const std::string valid = test::BulkText(FullLines());
    // Cutting a valid zip to half its size leaves its end missing.
    const auto truncated = Zip("05_yamagata_all_20261231.zip", FullLines());
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    auto damagedBytes = test::ReadBytes(Zip("01_hokkaido_all_20261231.zip", FullLines()));
    // Flipping bits in one byte leaves the zip at full length but damaged.
    damagedBytes[60] ^= 0x55;

    // The problem as the window words it: its kind, the file (by name), the line or the dates.
    struct Problem {
        ImportProblem problem;
        std::string file;
        std::size_t line = 0;
        std::string date{};
        std::string otherDate{};
        FailureCause cause = FailureCause::Other;
    };
    // In OlderDiff the index's last diff, 20261202, becomes otherDate. In DiffOfTheFullsDate the
    // full file in the same call sets the date the diff must pass, so both dates are 20261231.
    // MissingSecondPart names a part 2 that was never written. EmptyFile has no file in its
    // detail.
    const struct {
        const char* name;
        std::vector<fs::path> files;
        // True when the error must be an ImportRefused; false when it must be some other
        // ImportError.
        bool refused; // else failed
        std::string message;
        Problem problem;
    } cases[] = {
        {"DiffOfTheIndexDate",
         {Zip("diff_20261202.zip", FullLines())},
         true,
         "is not newer than the index",
         {ImportProblem::DiffNotNewer, "diff_20261202.zip", 0, "20261202", "20261202"}},
        {"OlderDiff",
         {Zip("diff_20261130.zip", FullLines())},
         true,
         "is not newer than the index",
         {ImportProblem::DiffNotNewer, "diff_20261130.zip", 0, "20261130", "20261202"}},
        {"DiffOfTheFullsDate",
         {Zip("00_zenkoku_all_20261231.zip", FullLines()), Zip("diff_20261231.zip", FullLines())},
         true,
         "is not newer than the index",
         {ImportProblem::DiffNotNewer, "diff_20261231.zip", 0, "20261231", "20261231"}},
        {"FullsOfDifferentDates",
         {Zip("13_tokyo_all_20261231.zip", FullLines()), Zip("27_osaka_all_20261130.zip", FullLines())},
         true,
         "different dates",
         {ImportProblem::FullDatesDiffer, "27_osaka_all_20261130.zip", 0, "20261130", "20261231"}},
        {"TwoDiffs",
         {Zip("diff_20261210.zip", FullLines()), Csv("diff_20261210.csv", valid)},
         true,
         "Two diffs",
         {ImportProblem::DiffTwice, "diff_20261210.csv", 0, "20261210"}},
        {"UnknownFileName",
         {Zip("download.zip", FullLines())},
         true,
         "Cannot tell whether",
         {ImportProblem::NameUnknown, "download.zip"}},
        {"TruncatedZip",
         {truncated},
         false,
         "is not a complete zip file",
         {ImportProblem::ZipDamaged, "05_yamagata_all_20261231.zip"}},
        {"DamagedZip",
         {Csv("02_aomori_all_20261231.zip", damagedBytes)},
         false,
         "is not a complete zip file",
         {ImportProblem::ZipDamaged, "02_aomori_all_20261231.zip"}},
        {"CsvNamedZip",
         {Csv("06_fukushima_all_20261231.zip", valid)},
         false,
         "is not a zip file",
         {ImportProblem::NotAZip, "06_fukushima_all_20261231.zip"}},
        {"BadFieldCount",
         {Csv("07_ibaraki_all_20261231.csv", valid + "4,5,6\r\n")},
         false,
         "07_ibaraki_all_20261231.csv line 4",
         {ImportProblem::LineInvalid, "07_ibaraki_all_20261231.csv", 4}},
        {"WrongCheckDigit",
         {Csv("03_iwate_all_20261231.csv", test::BulkText(badLine))},
         false,
         "line 2: the corporate number",
         {ImportProblem::LineInvalid, "03_iwate_all_20261231.csv", 2}},
        {"MissingSecondPart",
         {Zip("08_tochigi_all_20261231.zip", FullLines()), folder_ / "08_tochigi_all_20261231_2.zip"},
         false,
         "does not exist",
         {ImportProblem::FileUnreadable, "08_tochigi_all_20261231_2.zip", 0, {}, {}, FailureCause::NotFound}},
        {"EmptyFile",
         {Csv("04_miyagi_all_20261231.csv", "")},
         false,
         "hold no corporation",
         {ImportProblem::NoCorporations, ""}},
        {"Utf8LineInShiftJis",
         {Csv("09_tochigi_all_20261231.csv",
              test::Encoded(valid, Encoding::Cp932) + test::BulkText({FullLines()[1]}))},
         false,
         "09_tochigi_all_20261231.csv line 4: field 7 holds 0xEF 0xBC, which is not Shift_JIS",
         {ImportProblem::LineEncoding, "09_tochigi_all_20261231.csv", 4}},
        {"NulInAName",
         {Csv("10_gunma_all_20261231.csv",
              valid.substr(0, valid.find("あおば")) + '\0' + valid.substr(valid.find("あおば")))},
         false,
         "10_gunma_all_20261231.csv line 1: field 7 holds the control character 0x00",
         {ImportProblem::LineControl, "10_gunma_all_20261231.csv", 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Each case starts from the same index and must throw; an import that went through
            // would change the index for the cases after it.
            Import(c.files);
            ADD_FAILURE() << "imported: " << c.message;
        } catch (const ImportError& error) {
            // refused must agree with whether the error is an ImportRefused.
            EXPECT_EQ(dynamic_cast<const ImportRefused*>(&error) != nullptr, c.refused) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            const ImportProblemDetail& problem = error.Problem();
            EXPECT_EQ(problem.problem, c.problem.problem);
            EXPECT_EQ(problem.failure.file.filename().string(), c.problem.file);
            EXPECT_EQ(problem.failure.cause, c.problem.cause);
            EXPECT_EQ(problem.line, c.problem.line);
            EXPECT_EQ(problem.date, c.problem.date);
            EXPECT_EQ(problem.otherDate, c.problem.otherDate);
        }
        // Neither a refusal nor a failure may change the index, and no file named like it with
        // .new may remain.
        EXPECT_TRUE(test::ReadBytes(index_) == before) << c.message;
        EXPECT_FALSE(fs::exists(index_.string() + ".new")) << c.message;
    }
}

TEST_F(BulkImport, CancelLeavesTheIndexAsItWas) {
    // Cancelling is checked once for a full file and once for a diff, each time against the same
    // earlier index.
    Import({Zip("00_zenkoku_all_20261130.zip", FullLines())});
    const std::string before = test::ReadBytes(index_);
    for (const auto& file :
         {Zip("00_zenkoku_all_20261231.zip", FullLines()), Zip("diff_20261201.zip", FullLines())}) {
        int asked = 0;
        try {
            // The stop check answers false on its first call and true on its second, so the import
            // is cancelled after it has started.
            Import({file}, [&asked] { return ++asked > 1; });
            ADD_FAILURE() << "not cancelled";
        } catch (const ImportFailed& failure) {
            // A cancel is an ImportFailed with the problem Cancelled, not a refusal.
            EXPECT_STREQ(failure.what(), "The import was cancelled.");
            EXPECT_EQ(failure.Problem().problem, ImportProblem::Cancelled);
        }
        EXPECT_TRUE(test::ReadBytes(index_) == before);
    }
}

// A disk that fills while the index is written (a file size limit stands in for it): the failure's
// cause says so, which is what the window words.
TEST_F(BulkImport, AFullDiskIsTheCauseOfTheFailure) {
    // 3000 corporations make an index larger than the 64 KiB limit set below.
    const auto full = Zip("00_zenkoku_all_20261231.zip", test::Corporations(3000, 100));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, a write past the limit does not end the process; the write fails, and
    // the import can turn that into a cause.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails with EFBIG
    // Only the soft limit is lowered, to 64 KiB. The hard limit stays as it was, so the old soft
    // limit can be set again afterwards.
    const rlimit limited{64 * 1024, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    try {
        Import({full});
        ADD_FAILURE() << "imported";
    } catch (const ImportFailed& failure) {
        EXPECT_EQ(failure.Problem().failure.cause, FailureCause::NoSpace) << failure.what();
        EXPECT_EQ(failure.Problem().problem, ImportProblem::IndexFailed);
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    // After the try, the file size limit and then the SIGXFSZ handler are put back, so later tests
    // in the process can write normally.
    std::signal(SIGXFSZ, oldHandler);
    // The partly written new index must not be left behind.
    EXPECT_FALSE(fs::exists(index_.string() + ".new"));
}

TEST_F(BulkImport, DiffNeedsAnIndex) {
    // A diff with no index to apply it to is refused as NoIndexForDiffs and creates no index file,
    // so opening the index afterwards throws IndexMissing.
    try {
        Import({Zip("diff_20261201.zip", FullLines())});
        ADD_FAILURE() << "imported";
    } catch (const ImportRefused& refusal) {
        EXPECT_EQ(refusal.Problem().problem, ImportProblem::NoIndexForDiffs);
    }
    EXPECT_FALSE(fs::exists(index_));
    EXPECT_THROW(CorpIndex{index_}, IndexMissing);
}

// A file's date comes from its name, which must name a day the register can have published it on,
// and agree with the names of the .csv files inside.
TEST_F(BulkImport, FileDatesMustBeDaysOfTheRegisterAndAgreeWithTheCsvInside) {
    // The index of 20261130 is the base, and every refusal must leave these bytes unchanged.
    Import({Zip("00_zenkoku_all_20261130.zip", FullLines())});
    const std::string before = test::ReadBytes(index_);
    const std::string lines = test::BulkText({FullLines()[0]});
    // zipHolding writes a zip whose only member is the named .csv holding one line, so the zip's
    // name and the member's name can disagree.
    const auto zipHolding = [&](const std::string& name, const std::string& csvName) {
        test::WriteZip(folder_ / name, {{csvName, lines}});
        return folder_ / name;
    };
    // Date problems give kToday as otherDate. Disagreements give the zip's date first and the
    // member's date second, and BeforeTheRegister is reported as such a disagreement.
    // NameOnlyInside must stay last: it is the only case that imports, and it moves the index past
    // the bytes the earlier cases compare with.
    const struct {
        const char* name;
        fs::path file;
        std::string message; // empty: imported
        ImportProblem problem;
        std::string date;      // of the problem
        std::string otherDate; // of the problem
    } cases[] = {
        {"NoSuchDay",
         Zip("diff_20270230.zip", FullLines()),
         "2027-02-30 is no day of the calendar",
         ImportProblem::DateImpossible,
         "20270230",
         kToday},
        {"AfterToday",
         Zip("diff_29991231.zip", FullLines()),
         "2999-12-31 is after today (2027-01-31)",
         ImportProblem::DateAfterToday,
         "29991231",
         kToday},
        {"BeforeTheRegister",
         zipHolding("diff_20141231.zip", "diff_20261201.csv"),
         "diff of 2014-12-31",
         ImportProblem::NamesDisagree,
         "20141231",
         "20261201"},
        {"CsvOfAnotherDay",
         zipHolding("diff_20261202.zip", "diff_20261201.csv"),
         "is named as the diff of 2026-12-02 but holds diff_20261201.csv, the diff of 2026-12-01",
         ImportProblem::NamesDisagree,
         "20261202",
         "20261201"},
        {"CsvOfAnotherPrefecture",
         zipHolding("00_zenkoku_all_20261231.zip", "13_tokyo_all_20261231.csv"),
         "holds 13_tokyo_all_20261231.csv, the full file of 2026-12-31 for 東京都",
         ImportProblem::NamesDisagree,
         "20261231",
         "20261231"},
        {"FullHoldingADiff",
         zipHolding("00_zenkoku_all_20261231_2.zip", "diff_20261231.csv"),
         "is named as the full file of 2026-12-31 for the whole country but holds diff_20261231.csv",
         ImportProblem::NamesDisagree,
         "20261231",
         "20261231"},
        {"CsvOfAnImpossibleDay",
         zipHolding("bulk.zip", "diff_20261232.csv"),
         "2026-12-32 is no day",
         ImportProblem::DateImpossible,
         "20261232",
         kToday},
        // a zip whose own name says nothing takes the date of the .csv inside
        {"NameOnlyInside", zipHolding("download.zip", "diff_20261203.csv"), "", {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const IndexInfo info = Import({c.file});
            EXPECT_TRUE(c.message.empty()) << "imported: " << c.message;
            // Only NameOnlyInside reaches this point, and it takes 20261203 from its member.
            EXPECT_EQ(info.diffDate, "20261203");
        } catch (const ImportRefused& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(c.message), std::string::npos) << refusal.what();
            EXPECT_FALSE(c.message.empty()) << refusal.what();
            EXPECT_EQ(refusal.Problem().problem, c.problem);
            // The problem names the zip that was passed in, not the .csv inside it.
            EXPECT_EQ(refusal.Problem().failure.file, c.file);
            EXPECT_EQ(refusal.Problem().date, c.date);
            EXPECT_EQ(refusal.Problem().otherDate, c.otherDate);
            EXPECT_TRUE(test::ReadBytes(index_) == before);
        }
    }
}

// Full files replace the index only when they leave it as new as it is and cover what it covers,
// or the user agreed to fewer prefectures.
TEST_F(BulkImport, FullFilesMayNotTakeTheIndexBackNorCoverLessUnasked) {
    const auto lines = FullLines(); // in 13 東京都, 01 北海道, 27 大阪府
    const auto rename = std::vector<BulkLine>{
        {1, kAoba, "11", "株式会社あおば新商事", "東京都", "千代田区", "丸の内", "13", "101"}};
    // asked does not agree to an index of fewer prefectures, so a narrowing import is refused for
    // the user to decide; agreed accepts it.
    const ImportChoices asked{false, kToday};
    const ImportChoices agreed{true, kToday};
    // OlderFull and FullOlderThanTheLastDiff are refused as FullOlder even when agreed, since a
    // full file of 20261130 after a diff of 20261202 would go back. SameDateAgain imports the same
    // files again. AnotherPrefecture swaps 27 for 01 and would lose 27, while MorePrefectures only
    // adds 99. A nationwide index stores its coverage as 00.
    const struct {
        const char* name;
        std::vector<fs::path> index; // made first, agreed
        std::vector<fs::path> files;
        ImportChoices choices;
        std::string message;  // empty: imported
        std::string coverage; // stored after the import
    } cases[] = {
        {"OlderFull",
         {Zip("00_zenkoku_all_20261130.zip", lines)},
         {Zip("00_zenkoku_all_20261031.zip", lines)},
         asked,
         "is older than the index (full file of 2026-11-30): it would take the local data back to 2026-10-31",
         "00"},
        {"FullOlderThanTheLastDiff",
         {Zip("00_zenkoku_all_20261130.zip", lines), Zip("diff_20261202.zip", rename)},
         {Zip("00_zenkoku_all_20261130.zip", lines)},
         agreed,
         "(full file of 2026-11-30, last diff of 2026-12-02): it would take the local data back to "
         "2026-11-30",
         "00"},
        {"SameDateAgain",
         {Zip("00_zenkoku_all_20261130.zip", lines), Zip("diff_20261202.zip", rename)},
         {Zip("00_zenkoku_all_20261130.zip", lines), Zip("diff_20261202.zip", rename)},
         asked,
         "",
         "00"},
        {"OnePrefectureOverTheWholeCountry",
         {Zip("00_zenkoku_all_20261130.zip", lines)},
         {Zip("13_tokyo_all_20261231.zip", {lines[0]})},
         asked,
         "cover fewer prefectures than the index does: the new index would hold nothing of 01 北海道, 02 "
         "青森県",
         "00"},
        {"OnePrefectureAgreed",
         {Zip("00_zenkoku_all_20261130.zip", lines)},
         {Zip("13_tokyo_all_20261231.zip", {lines[0]})},
         agreed,
         "",
         "13"},
        {"AnotherPrefecture",
         {Zip("13_tokyo_all_20261130.zip", {lines[0]}), Zip("27_osaka_all_20261130.zip", {lines[2]})},
         {Zip("13_tokyo_all_20261231.zip", {lines[0]}), Zip("01_hokkaido_all_20261231.zip", {lines[1]})},
         asked,
         "would hold nothing of 27 大阪府, and offline rows there",
         "13,27"},
        {"MorePrefectures",
         {Zip("13_tokyo_all_20261130.zip", {lines[0]})},
         {Zip("13_tokyo_all_20261231.zip", {lines[0]}), Zip("99_kokugai_all_20261231.zip", {lines[1]})},
         asked,
         "",
         "13,99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first builds its own index from scratch, agreeing to any coverage.
        fs::remove(index_);
        Import(c.index, agreed);
        const std::string before = test::ReadBytes(index_);
        try {
            Import(c.files, c.choices);
            EXPECT_TRUE(c.message.empty()) << "imported: " << c.message;
        } catch (const ImportNarrowsIndex& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(c.message), std::string::npos) << refusal.what();
            EXPECT_EQ(refusal.Problem().problem, ImportProblem::FewerPrefectures);
            EXPECT_EQ(refusal.IndexCoverage().Stored(), c.coverage);
            EXPECT_TRUE(test::ReadBytes(index_) == before);
        } catch (const ImportRefused& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(c.message), std::string::npos) << refusal.what();
            EXPECT_FALSE(c.message.empty()) << refusal.what();
            EXPECT_EQ(refusal.Problem().problem, ImportProblem::FullOlder);
            EXPECT_EQ(refusal.Problem().otherDate, IndexDate(CorpIndex(index_).Info()));
            EXPECT_TRUE(test::ReadBytes(index_) == before);
        }
        // The stored coverage is checked either way: unchanged after a refusal, and set to the new
        // files' prefectures after an import.
        EXPECT_EQ(CorpIndex(index_).Info().coverage.Stored(), c.coverage);
    }

    // An index made before the prefectures were recorded covers what its full files' names say.
    fs::remove(index_);
    Import({Zip("13_tokyo_all_20261130.zip", {lines[0]}), Zip("27_osaka_all_20261130.zip", {lines[2]})},
           agreed);
    // With the prefectures row deleted, the coverage comes from the names of the full files the
    // index records, 13 and 27.
    SqliteDatabase(index_, SqliteDatabase::Mode::ReadWrite)
        .Execute("DELETE FROM meta WHERE key = 'prefectures'");
    EXPECT_EQ(CorpIndex(index_).Info().coverage.Stored(), "13,27");
}

// A diff stays in bounded memory (its lines are gathered on disk); what wins is as before: the
// highest sequence number of a number's current lines and withdrawals, the later line on a tie,
// across several diffs in date order.
TEST_F(BulkImport, DiffsResolveEachNumberToItsLastCurrentLine) {
    Import({Zip("00_zenkoku_all_20261130.zip", FullLines())});
    // line builds a diff line in 13 101. process defaults to 11, and the last field, 1 by default,
    // is 0 for a history line.
    const auto line = [](int sequence,
                         const std::string& number,
                         const std::string& name,
                         const std::string& process = "11",
                         const std::string& latest = "1") {
        return BulkLine{
            sequence, number, process, name, "東京都", "千代田区", "丸の内", "13", "101", "", "", "", latest};
    };
    // Worked through: あおば has two lines at sequence 2, so the later 二の後 beats both 二 and 一, and
    // the next day's diff then renames it to 翌日. さくら's withdrawal at 3 loses to its current line
    // at 4, and かえで ends withdrawn. もみじ has only history and was never in the index, so two
    // corporations remain.
    const IndexInfo info = Import({
        Zip("diff_20261201.zip",
            {line(2, kAoba, "あおば二"),
             line(2, kAoba, "あおば二の後"),
             line(1, kAoba, "あおば一"),
             line(3, kSakura, "", "99"),
             line(4, kSakura, "さくら復活"), // withdrawn, then current again
             line(5, kKaede, "", "99"),
             line(6, kMomiji, "もみじ履歴", "01", "0")}), // a history line only
        Zip("diff_20261202.zip", {line(1, kAoba, "あおば翌日")}),
    });
    EXPECT_EQ(info.corporations, 2);
    CorpIndex index(index_);
    EXPECT_EQ(index.ByNumber(std::stoll(kAoba))->name, "あおば翌日");
    EXPECT_EQ(index.ByNumber(std::stoll(kSakura))->name, "さくら復活");
    EXPECT_FALSE(index.ByNumber(std::stoll(kKaede)));
    EXPECT_FALSE(index.ByNumber(std::stoll(kMomiji)));
    // The revived name is searchable, and only once.
    EXPECT_EQ(Named(index, "さくら復活").size(), 1u);
}

// A process killed while it applied a diff leaves the index's journal, which a read-only connection
// cannot roll back: every reader restores the index first. A file that is no index is still called
// that, and an index another connection holds is not.
TEST_F(BulkImport, InterruptedImportIsRolledBackBeforeTheIndexIsRead) {
    // The index gets a diff date so that the rollback can be seen to keep it.
    Import({Zip("00_zenkoku_all_20261130.zip", FullLines()), Zip("diff_20261202.zip", {FullLines()[0]})});
    // The fixture leaves a journal beside the index, as a killed import would.
    test::LeaveAnInterruptedImport(index_);
    {
        // Once the index is restored, the counts and dates are those of the last finished import,
        // and the journal is gone after the index is closed.
        CorpIndex index(index_);
        EXPECT_EQ(index.Info().corporations, 3);
        EXPECT_EQ(index.Info().diffDate, "20261202");
        EXPECT_TRUE(index.ByNumber(std::stoll(kSakura)));
    }
    EXPECT_FALSE(fs::exists(index_.string() + "-journal"));

    // The next import, full or diff, rolls back as well.
    for (const auto& file :
         {Zip("diff_20261203.zip", {FullLines()[1]}), Zip("00_zenkoku_all_20261203.zip", FullLines())}) {
        test::LeaveAnInterruptedImport(index_);
        // Each import first rolls back the journal left before it; both a diff and a full file of
        // 20261203 then go through.
        EXPECT_EQ(Import({file}).corporations, 3) << file;
        EXPECT_FALSE(fs::exists(index_.string() + "-journal"));
        EXPECT_EQ(CorpIndex(index_).Info().corporations, 3);
    }

    // message returns the text of the IndexError thrown on opening, or "read" when the file opens.
    const auto message = [](const fs::path& file) {
        try {
            CorpIndex index(file);
        } catch (const IndexError& failure) {
            return std::string(failure.what());
        }
        return std::string("read");
    };
    {
        SqliteDatabase writer(index_, SqliteDatabase::Mode::ReadWrite);
        // An exclusive transaction held by another connection makes opening fail as "in use", not
        // as "not an index".
        writer.Execute("BEGIN EXCLUSIVE");
        EXPECT_NE(message(index_).find("is in use by another program"), std::string::npos) << message(index_);
    }
    // A text file with an empty journal beside it and an SQLite file with an unrelated table are
    // both reported as no index of the bulk files.
    test::WriteBytes(folder_ / "text.db", "a list, not an index\r\n");
    test::WriteBytes(folder_ / "text.db-journal", "");
    EXPECT_NE(message(folder_ / "text.db").find("is not an index of the register's bulk files"),
              std::string::npos);
    SqliteDatabase(folder_ / "other.db", SqliteDatabase::Mode::Create).Execute("CREATE TABLE t (x)");
    EXPECT_NE(message(folder_ / "other.db").find("is not an index of the register's bulk files"),
              std::string::npos);
}

// A new index left by an import that did not finish (killed) is removed by the next import.
TEST_F(BulkImport, LeftoverNewIndexGoesAtTheNextImport) {
    Import({Zip("00_zenkoku_all_20261130.zip", FullLines())});
    for (const auto& file :
         {Zip("diff_20261201.zip", {FullLines()[0]}), Zip("00_zenkoku_all_20261202.zip", FullLines())}) {
        // 100000 bytes of junk are written at the new index's path, and each import, diff or full,
        // must remove them.
        test::WriteBytes(NewIndexFile(index_), std::string(100000, 'x'));
        Import({file});
        EXPECT_FALSE(fs::exists(NewIndexFile(index_))) << file;
    }
}

} // namespace
} // namespace quorrel
