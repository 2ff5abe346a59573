// Writes a synthetic nationwide full file of the register's bulk data in its exact format, and a
// list of companies to complete from it, for the offline benchmark. Fixed seed: the same arguments
// give the same bytes.
//
//   quorrel_bulk_sample DATA_DIR OUT_DIR [ROWS] [LIST_ROWS]
//
// DATA_DIR holds T01_AREA.tsv and T02_CITY.tsv (real prefecture and city codes). OUT_DIR receives
//   00_zenkoku_all_20261130.zip  ROWS corporations (default 5,700,000), UTF-8, with a signature file
//   list.csv                     LIST_ROWS rows (default 10,000), cp932, header 会社名,住所,法人番号:
//                                70 % name and address of an open corporation that is the only one of
//                                its name in its city, written as lists write them; 20 % names that
//                                are in no city; 10 % a corporate number only.
//
// The register's texts: legal forms before and after the name, Latin names in full width, namesakes in
// one city, closed (20 %) and hidden (1 %) corporations, a few abroad; valid check digits.

#include "base/Cp932Text.h"
#include "tests/support/BulkFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

namespace fs = std::filesystem;

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    // Two generators built from the same seed give the same sequence of values, and that is what
    // makes the output repeatable.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Adds a fixed odd step to the state, then mixes the sum with shifts and multiplies; the next
    // value depends only on the state, so the draw order alone fixes the output.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Reduces a 64-bit draw modulo n, giving 0..n-1; n must be nonzero.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    // Shifting right by 11 leaves a value below 2^53, and dividing by 2^53 turns it into a
    // fraction in [0, 1); Chance(0.2) is therefore true about one time in five.
    bool Chance(double p) { return static_cast<double>(Next() >> 11) / 9007199254740992.0 < p; }
    // Uniform choice from a non-empty vector; returns a reference into it.
    template <typename T> const T& Pick(const std::vector<T>& items) { return items[Below(items.size())]; }

private:
    std::uint64_t state_;
};

// One municipality as the register names it; the weight drives PickCity within its prefecture.
struct City {
    int prefecture;
    std::string code; // 3 digits
    std::string name;
    // 4 for wards and cities, 1 for every other municipality, as set in ReadPrefectures.
    int weight;
};

// A prefecture keyed by its number from T01_AREA.tsv, with its filtered cities and the running
// sums that PickCity searches.
struct Prefecture {
    int key;
    std::string name;
    std::vector<City> cities;
    int weight;
    std::vector<int> cumulative; // of the cities' weights
};

// Corporations per prefecture, roughly (ten thousands of people, Tokyo raised for its head offices).
constexpr std::array<int, 47> kPrefectureWeights = {
    510, 120, 118, 228, 93,  103, 180, 284, 191, 191, 734, 628, 2000, 923, 212, 102,
    111, 75,  80,  202, 195, 357, 750, 174, 141, 256, 880, 540, 131,  91,  54,  66,
    186, 276, 131, 70,  94,  131, 68,  510, 80,  129, 172, 111, 106,  157, 146};

// Returns every line after the first as its tab-separated fields; throws when the file cannot be
// opened.
std::vector<std::vector<std::string>> ReadTsv(const fs::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::vector<std::vector<std::string>> rows;
    std::string line;
    // The first line is read and discarded, so an empty file gives no rows.
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        // Splits on tabs only; quotes get no special treatment.
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// The register names a city with its county (石狩郡当別町) and files a designated city's
// corporations under its wards: per code the longest name, and no designated city as a whole.
std::vector<Prefecture> ReadPrefectures(const fs::path& dataDir) {
    // Column 0 is the prefecture number and indexes kPrefectureWeights at number minus 1, so a
    // number outside 1..47 makes at() throw.
    std::vector<Prefecture> prefectures;
    for (const auto& row : ReadTsv(dataDir / "T01_AREA.tsv"))
        prefectures.push_back(
            {std::stoi(row[0]), row[1], {}, kPrefectureWeights.at(std::stoi(row[0]) - 1), {}});
    // The city table is read once and scanned in full for each prefecture, and again inside the
    // designated-city test.
    const auto cities = ReadTsv(dataDir / "T02_CITY.tsv");
    for (auto& prefecture : prefectures) {
        std::vector<City> chosen;
        for (const auto& row : cities) {
            // Rows of other prefectures are skipped by comparing column 0 with the key.
            if (std::stoi(row[0]) != prefecture.key)
                continue;
            const std::string& name = row[2];
            // A name ending in 市 counts as designated when another row of the same prefecture is
            // longer, starts with that name and ends in 区; for example 横浜市 is dropped once 横浜市中区
            // is present, and only the wards are kept.
            const bool designated =
                name.ends_with("市") && std::any_of(cities.begin(), cities.end(), [&](const auto& other) {
                    return other[0] == row[0] && other[2].size() > name.size() &&
                           other[2].starts_with(name) && other[2].ends_with("区");
                });
            if (designated)
                continue;
            // Rows sharing a code collapse into one City, which keeps the first row's weight and
            // the longest name seen for that code.
            auto same =
                std::find_if(chosen.begin(), chosen.end(), [&](const City& c) { return c.code == row[1]; });
            // Wards and cities weigh 4 and towns and villages 1, so a city is drawn four times as
            // often as a village.
            const int weight = name.ends_with("区") || name.ends_with("市") ? 4 : 1;
            if (same == chosen.end())
                chosen.push_back({prefecture.key, row[1], name, weight});
            else if (name.size() > same->name.size())
                same->name = name;
        }
        // The running sums give a prefecture with weights 4, 4, 1 the cumulative list 4, 8, 9;
        // PickCity then draws below 9, and a prefecture left with no city has an empty list.
        prefecture.cities = chosen;
        int sum = 0;
        for (const auto& city : chosen)
            prefecture.cumulative.push_back(sum += city.weight);
    }
    return prefectures;
}

// kFirst and kFirstReading are parallel: NewCore draws one index and takes the kanji and its
// reading from the same position, so both lists must stay the same length (20).
const std::vector<std::string> kFirst = {"山", "川", "田", "大", "小", "中", "東", "西", "南", "北",
                                         "新", "高", "本", "松", "竹", "梅", "桜", "青", "赤", "白"};
const std::vector<std::string> kFirstReading = {"ヤマ", "カワ",   "タ",     "オオ", "コ",   "ナカ", "ヒガシ",
                                                "ニシ", "ミナミ", "キタ",   "シン", "タカ", "モト", "マツ",
                                                "タケ", "ウメ",   "サクラ", "アオ", "アカ", "シロ"};
// Parallel to kSecondReading by index, like kFirst; both hold 15 entries.
const std::vector<std::string> kSecond = {
    "田", "野", "原", "島", "川", "井", "村", "林", "森", "沢", "岡", "崎", "谷", "宮", "浜"};
const std::vector<std::string> kSecondReading = {"ダ",
                                                 "ノ",
                                                 "ハラ",
                                                 "ジマ",
                                                 "カワ",
                                                 "イ",
                                                 "ムラ",
                                                 "バヤシ",
                                                 "モリ",
                                                 "サワ",
                                                 "オカ",
                                                 "ザキ",
                                                 "タニ",
                                                 "ミヤ",
                                                 "ハマ"};
// A head and a tail are joined into one katakana word, for example ルナ and テック give ルナテック; the word
// goes into the reading unchanged.
const std::vector<std::string> kMiddleHead = {"アル", "ベル", "カル", "ダイ", "エム", "フジ", "ギン",
                                              "ハル", "イン", "ジェ", "ノア", "ルナ", "ソル", "ミラ",
                                              "リオ", "テラ", "ケイ", "ユニ", "オル", "ネオ"};
const std::vector<std::string> kMiddleTail = {"テック",   "ネット",   "コム",     "ライン",   "ワークス",
                                              "ブリッジ", "ウェイ",   "スター",   "リンク",   "フィールド",
                                              "ゲート",   "ポート",   "ビジョン", "クラフト", "ラボ",
                                              "トラスト", "ウイング", "プラス",   "ウェーブ", "アーク"};
// The line of business ends every kanji core; it has no reading, so readings stop before it.
const std::vector<std::string> kBusiness = {"商事",
                                            "物産",
                                            "工業",
                                            "建設",
                                            "電機",
                                            "電気",
                                            "不動産",
                                            "運輸",
                                            "食品",
                                            "印刷",
                                            "設計",
                                            "技研",
                                            "製作所",
                                            "興業",
                                            "産業",
                                            "企画",
                                            "開発",
                                            "工務店",
                                            "商店",
                                            "商会",
                                            "薬品",
                                            "化学",
                                            "精機",
                                            "機械",
                                            "製薬",
                                            "通信",
                                            "電子",
                                            "情報",
                                            "システム",
                                            "システムズ",
                                            "ホールディングス",
                                            "サービス",
                                            "エンジニアリング",
                                            "コンサルティング",
                                            "ソリューションズ",
                                            "デザイン",
                                            "プランニング",
                                            "マネジメント",
                                            "パートナーズ",
                                            "ファーム",
                                            "農園",
                                            "水産",
                                            "林業",
                                            "鉄工",
                                            "金属",
                                            "塗装",
                                            "土木",
                                            "住建",
                                            "ハウス",
                                            "ホーム",
                                            "観光",
                                            "交通",
                                            "物流",
                                            "倉庫",
                                            "保険",
                                            "会計",
                                            "医院",
                                            "クリニック",
                                            "歯科",
                                            "薬局",
                                            "介護",
                                            "福祉",
                                            "保育",
                                            "教育",
                                            "学院",
                                            "出版",
                                            "放送",
                                            "映像",
                                            "音楽",
                                            "企業",
                                            "貿易",
                                            "繊維",
                                            "衣料",
                                            "酒造",
                                            "醸造",
                                            "製菓",
                                            "茶園",
                                            "石油",
                                            "ガス",
                                            "燃料",
                                            "自動車",
                                            "モータース",
                                            "整備",
                                            "電設",
                                            "設備",
                                            "空調",
                                            "管工",
                                            "造園",
                                            "緑化",
                                            "清掃",
                                            "警備",
                                            "人材",
                                            "広告",
                                            "美容",
                                            "旅館",
                                            "ホテル",
                                            "フーズ",
                                            "ダイニング",
                                            "食堂",
                                            "酒店",
                                            "米穀",
                                            "精肉",
                                            "鮮魚",
                                            "青果",
                                            "建材",
                                            "木材",
                                            "石材",
                                            "窯業",
                                            "硝子",
                                            "紙業",
                                            "包装",
                                            "化成",
                                            "樹脂",
                                            "ゴム",
                                            "光学",
                                            "計測",
                                            "電装",
                                            "車体",
                                            "工芸",
                                            "総業",
                                            "綜合",
                                            "通商",
                                            "実業",
                                            "商工",
                                            "精工",
                                            "製作",
                                            "工房",
                                            "研究所",
                                            "技術",
                                            "エナジー",
                                            "メディカル",
                                            "ファクトリー"};
// Latin cores join a head and a tail, sometimes with a full-width space between them; ListName can
// later turn these letters into ASCII.
const std::vector<std::string> kLatinHead = {
    "ＡＬＰＨＡ", "ＢＥＴＡ",   "ＮＥＸＴ",       "ＧＬＯＢＡＬ", "ＲＯＹＡＬ", "ＧＲＥＥＮ", "ＢＬＵＥ",
    "ＳＵＮ",     "ＳＴＡＲ",   "ＰＲＩＭＥ",     "ＵＮＩＴＥＤ", "ＦＩＲＳＴ", "ＮＥＷ",     "ＧＲＡＮＤ",
    "ＳＭＡＲＴ", "ＴＯＴＡＬ", "ＰＡＣＩＦＩＣ", "ＡＳＩＡ",     "ＥＵＲＯ",   "ＮＯＲＴＨ"};
const std::vector<std::string> kLatinTail = {"ＴＲＡＤＩＮＧ",
                                             "ＳＹＳＴＥＭＳ",
                                             "ＪＡＰＡＮ",
                                             "ＨＯＬＤＩＮＧＳ",
                                             "ＳＥＲＶＩＣＥ",
                                             "ＣＯＮＳＵＬＴＩＮＧ",
                                             "ＤＥＳＩＧＮ",
                                             "ＰＡＲＴＮＥＲＳ",
                                             "ＳＯＬＵＴＩＯＮＳ",
                                             "ＭＥＤＩＡ",
                                             "ＦＯＯＤＳ",
                                             "ＭＯＴＯＲＳ",
                                             "ＬＯＧＩＳＴＩＣＳ",
                                             "ＣＡＰＩＴＡＬ",
                                             "ＳＴＵＤＩＯ",
                                             "ＰＲＯＤＵＣＴＳ"};
// The district opens each street address; Run appends chome, block and number in full-width
// digits.
const std::vector<std::string> kDistricts = {
    "本町", "栄町", "中央", "緑町", "旭町",   "幸町", "大手町", "丸の内", "駅前", "港町", "元町",   "新町",
    "南町", "北町", "東町", "西町", "桜木町", "宮前", "山手",   "松原",   "若葉", "日吉", "朝日町", "錦町"};
// Addresses for corporations abroad, each followed by a full-width house number in 1..999.
const std::vector<std::string> kAbroad = {"アメリカ合衆国カリフォルニア州",
                                          "大韓民国ソウル特別市",
                                          "シンガポール共和国",
                                          "中華人民共和国上海市",
                                          "英国ロンドン"};

// One legal form: its text, the kind code written to the register row, its katakana reading and
// its share of draws.
struct LegalForm {
    std::string text;
    std::string kind; // the register's kind code
    std::string reading;
    int weight;
    bool before; // usually written before the name
};
// The weights sum to 98, so NewForm draws below 98; the final entry has weight 0 and is never
// drawn, and its kind code is set directly for corporations abroad instead.
const std::vector<LegalForm> kForms = {
    {"株式会社", "301", "カブシキガイシャ", 55, true},
    {"有限会社", "302", "ユウゲンガイシャ", 14, true},
    {"合同会社", "305", "ゴウドウガイシャ", 8, true},
    {"合資会社", "304", "ゴウシガイシャ", 1, false},
    {"合名会社", "303", "ゴウメイガイシャ", 1, false},
    {"一般社団法人", "399", "イッパンシャダンホウジン", 4, true},
    {"一般財団法人", "399", "イッパンザイダンホウジン", 1, true},
    {"医療法人社団", "399", "イリョウホウジンシャダン", 3, true},
    {"特定非営利活動法人", "399", "トクテイヒエイリカツドウホウジン", 3, true},
    {"社会福祉法人", "399", "シャカイフクシホウジン", 2, true},
    {"宗教法人", "399", "シュウキョウホウジン", 3, true},
    {"学校法人", "399", "ガッコウホウジン", 1, true},
    {"農事組合法人", "399", "ノウジクミアイホウジン", 2, true},
    {"株式会社", "401", "カブシキガイシャ", 0, false},
};

// Writes a number with full-width digits, for example 12 as １２; callers pass only positive values.
std::string FullWidthDigits(long value) {
    static const char* digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::string text;
    for (const char c : std::to_string(value))
        text += digits[c - '0'];
    return text;
}

// Year in the inclusive range given, month 1..12 and day 1..28, so every date exists in every
// month; three draws are made in argument order.
std::string Date(Random& random, int fromYear, int toYear) {
    char text[48];
    std::snprintf(text,
                  sizeof text,
                  "%04d-%02d-%02d",
                  fromYear + static_cast<int>(random.Below(toYear - fromYear + 1)),
                  1 + static_cast<int>(random.Below(12)),
                  1 + static_cast<int>(random.Below(28)));
    return text;
}

// Wraps a non-empty field in double quotes and leaves an empty one empty, so a missing value
// becomes an empty CSV field rather than "".
std::string Quoted(const std::string& text) {
    return text.empty() ? std::string() : "\"" + text + "\"";
}

// A corporation carried from generation through Append into the list; form, core, formBefore and
// latin are kept so ListName can write the name again in other ways.
struct Corporation {
    std::string number;
    std::string name;
    std::string reading;
    std::string kind;
    // Null for a corporation abroad; Append chooses between domestic and foreign fields by testing
    // this pointer, and WriteList only receives corporations with it set.
    const Prefecture* prefecture = nullptr;
    const City* city = nullptr;
    std::string street;
    // Address abroad; empty for domestic corporations.
    std::string outside;
    std::string closeDate;
    std::string successor;
    bool hidden = false;
    bool formBefore = true;
    std::string form;
    std::string core;
    bool latin = false;
};

// Builds the bulk CSV and the list from one seeded random stream; each output depends on the order
// of draws, so reordering any call changes every later byte.
class Generator {
public:
    // Builds running sums of the prefecture weights and the form weights, searched by
    // PickPrefecture and NewForm.
    Generator(std::vector<Prefecture> prefectures) : prefectures_(std::move(prefectures)) {
        int sum = 0;
        for (const auto& prefecture : prefectures_)
            prefectureCumulative_.push_back(sum += prefecture.weight);
        int forms = 0;
        for (const auto& form : kForms)
            formCumulative_.push_back(forms += form.weight);
    }

    // Draws below the total weight and finds the first running sum above the draw; with sums 510,
    // 630, 748 a draw of 520 lands on the second prefecture.
    const Prefecture& PickPrefecture() {
        const int at = static_cast<int>(random_.Below(prefectureCumulative_.back()));
        return prefectures_[std::upper_bound(prefectureCumulative_.begin(), prefectureCumulative_.end(), at) -
                            prefectureCumulative_.begin()];
    }
    // Same weighted search over the cities' running sums; the prefecture must have at least one
    // city, because an empty list has no back().
    const City& PickCity(const Prefecture& prefecture) {
        const int at = static_cast<int>(random_.Below(prefecture.cumulative.back()));
        return prefecture
            .cities[std::upper_bound(prefecture.cumulative.begin(), prefecture.cumulative.end(), at) -
                    prefecture.cumulative.begin()];
    }

    // A name core: two kanji of a family or place name, perhaps a katakana word, a line of business;
    // or, now and then, a Latin name in full width.
    void NewCore(Corporation& corporation, bool latin) {
        // A Latin core has no reading, so the reading is cleared and NewForm leaves it empty.
        corporation.latin = latin;
        if (latin) {
            corporation.core =
                random_.Pick(kLatinHead) + (random_.Chance(0.5) ? "　" : "") + random_.Pick(kLatinTail);
            corporation.reading.clear();
            return;
        }
        // The two indices are kept so the reading is taken from the same positions as the kanji.
        const std::size_t first = random_.Below(kFirst.size());
        const std::size_t second = random_.Below(kSecond.size());
        std::string middle;
        if (random_.Chance(0.6))
            middle = random_.Pick(kMiddleHead) + random_.Pick(kMiddleTail);
        corporation.core = kFirst[first] + kSecond[second] + middle + random_.Pick(kBusiness);
        // Half of the kanji cores get no reading; otherwise the reading is the two kanji readings
        // plus the katakana word, with nothing for the line of business.
        corporation.reading =
            random_.Chance(0.5) ? kFirstReading[first] + kSecondReading[second] + middle : "";
    }

    // Must follow NewCore, because it adds the form's reading to the reading NewCore left; calling
    // it twice on one core would add the form reading twice.
    void NewForm(Corporation& corporation) {
        // Weighted draw over kForms by running sums, like PickPrefecture.
        const int at = static_cast<int>(random_.Below(formCumulative_.back()));
        const auto& form = kForms[std::upper_bound(formCumulative_.begin(), formCumulative_.end(), at) -
                                  formCumulative_.begin()];
        corporation.form = form.text;
        corporation.kind = form.kind;
        // Forms marked "before" precede the name 70 % of the time, the others 20 % of the time.
        corporation.formBefore = form.before ? random_.Chance(0.7) : random_.Chance(0.2);
        if (!corporation.reading.empty())
            corporation.reading = corporation.formBefore ? form.reading + corporation.reading
                                                         : corporation.reading + form.reading;
    }

    // Name as registered: the form placed before or after the core as NewForm chose.
    static std::string Name(const Corporation& corporation) {
        return corporation.formBefore ? corporation.form + corporation.core
                                      : corporation.core + corporation.form;
    }

    // Needs the prefecture set first; a corporation abroad has none and uses key 48, giving
    // offices 1480 to 1489.
    std::string NewNumber(const Corporation& corporation) {
        // Office of the prefecture (ten each), then a serial: numbers rise within an office.
        const int office = 1000 + (corporation.prefecture ? corporation.prefecture->key : 48) * 10 +
                           static_cast<int>(random_.Below(10));
        // The serial slot is key times 10 plus the random digit, at most 48 * 10 + 9 = 489, which
        // fits the 500 slots.
        auto& serial = serials_[office - 1000];
        // Each number advances its office's serial by 1 to 3, so serials rise within an office.
        serial += 1 + random_.Below(3);
        // Office in 4 digits, a draw of 1..3 in 2 digits and the serial in 6 digits make 12
        // digits; office 1134, draw 2 and serial 57 give 113402000057, which CorporateNumber
        // receives.
        char base[32];
        std::snprintf(base,
                      sizeof base,
                      "%04d%02d%06d",
                      office % 10000,
                      static_cast<int>(random_.Below(3)) + 1,
                      static_cast<int>(serial % 1000000));
        // Some 100,000 serials an office at most: no two corporations share a number.
        return quorrel::test::CorporateNumber(base);
    }

    // Generates rows one at a time into memory, collecting list samples along the way, then writes
    // the archive and finally the list.
    void Run(std::size_t rows, std::size_t listRows, const fs::path& out) {
        std::string csv;
        // Reserves about 240 bytes a row; the default 5,700,000 rows reserve about 1.37 GB.
        csv.reserve(rows * 240);
        // Keys combine the name's hash with the city's code and the prefecture, so the same name
        // in two cities does not count as a clash.
        std::unordered_set<std::uint64_t> usedNames; // name and city
        std::vector<Corporation> namesakeSources;    // corporations that get a namesake in their city
        std::vector<Corporation> found;   // reservoir of list rows that must find their corporation
        std::vector<std::string> numbers; // reservoir of numbers for number rows
        // With the default 10,000 list rows, 7,000 are wanted to be found and 1,000 by number; the
        // other 2,000 are made up in WriteList.
        const std::size_t foundWanted = listRows * 7 / 10;
        const std::size_t numbersWanted = listRows / 10;
        // Counts every corporation that could have gone into found, which is the denominator of
        // the reservoir draw.
        std::size_t eligible = 0;
        // The first 100,000 numbers at most; successors are drawn only from these earlier rows.
        std::vector<std::string> allNumbers; // for successors
        std::size_t sequence = 0;

        while (sequence < rows) {
            Corporation corporation;
            // About 3 in 1,000 corporations are abroad; they never become namesakes or namesake
            // sources.
            const bool abroad = random_.Chance(0.003);
            bool namesake = false;
            // Once a source exists, about 1 % of domestic rows copy a source whole; the number,
            // street, dates and hidden flag are set again below, while name, reading, prefecture
            // and city stay.
            if (!abroad && !namesakeSources.empty() && random_.Chance(0.01)) {
                // A second corporation of the same name in the same city.
                corporation = namesakeSources[random_.Below(namesakeSources.size())];
                corporation.street.clear();
                namesake = true;
            } else if (abroad) {
                // A corporation abroad has a Latin core, no legal form and the foreign kind code,
                // and its name is the bare core.
                NewCore(corporation, true);
                corporation.form = "";
                corporation.kind = "401";
                corporation.outside =
                    random_.Pick(kAbroad) + FullWidthDigits(static_cast<long>(random_.Below(999) + 1));
            } else {
                // The city is drawn from the chosen prefecture, so each corporation's city belongs
                // to its prefecture.
                corporation.prefecture = &PickPrefecture();
                corporation.city = &PickCity(*corporation.prefecture);
                // Retry a name that this city already has, so that namesakes are only those made on purpose.
                for (int attempt = 0; attempt < 20; ++attempt) {
                    NewCore(corporation, random_.Chance(0.03));
                    NewForm(corporation);
                    const std::uint64_t key = std::hash<std::string>()(Name(corporation)) * 31 +
                                              std::hash<std::string>()(corporation.city->code) +
                                              static_cast<std::uint64_t>(corporation.prefecture->key) * 7919;
                    // insert returns false in its second member when the key is already present,
                    // which sends the loop round again.
                    if (usedNames.insert(key).second)
                        break;
                }
            }
            // Both branches give the name as registered; a namesake keeps its source's name
            // through the copy.
            corporation.name = abroad ? corporation.core : Name(corporation);
            // Drawn after the prefecture is known, so a namesake gets a number from the same
            // prefecture's offices as its source.
            corporation.number = NewNumber(corporation);
            // Every domestic row gets a new street, which gives a namesake a different address
            // from its source.
            if (!abroad)
                corporation.street = random_.Pick(kDistricts) +
                                     FullWidthDigits(static_cast<long>(random_.Below(9) + 1)) + "丁目" +
                                     FullWidthDigits(static_cast<long>(random_.Below(30) + 1)) + "番" +
                                     FullWidthDigits(static_cast<long>(random_.Below(20) + 1)) + "号";
            // Cleared because a namesake copy brings its source's close date and successor with
            // it.
            corporation.closeDate.clear();
            corporation.successor.clear();
            // About 20 % close on a random date; about 15 % of those name a successor drawn from
            // earlier numbers, and the first row never has one.
            if (random_.Chance(0.2)) {
                corporation.closeDate = Date(random_, 2015, 2026);
                if (random_.Chance(0.15) && !allNumbers.empty())
                    corporation.successor = allNumbers[random_.Below(allNumbers.size())];
            }
            // About 1 % of domestic corporations are hidden; corporations abroad never are.
            corporation.hidden = !abroad && random_.Chance(0.01);
            if (allNumbers.size() < 100000)
                allNumbers.push_back(corporation.number);

            // The sequence starts at 1 and becomes the first CSV field of the row.
            ++sequence;
            // Append itself draws the postal code and update date, so it must stay at this point
            // in the draw order.
            Append(csv, sequence, corporation);

            // Samples for the list (reservoir sampling keeps every candidate equally likely).
            const bool source = !namesake && !abroad && random_.Chance(0.02);
            if (source)
                namesakeSources.push_back(corporation);
            // Only open, visible, domestic corporations that neither are nor will get a namesake
            // go into found, so each found name is the only one in its city unless the retry loop
            // ran out.
            if (!namesake && !source && !abroad && !corporation.hidden && corporation.closeDate.empty()) {
                ++eligible;
                if (found.size() < foundWanted)
                    found.push_back(corporation);
                else if (const std::size_t at = random_.Below(eligible); at < foundWanted)
                    found[at] = corporation;
            }
            // Numbers are sampled from all rows, closed, hidden and abroad included, with sequence
            // as the count seen so far.
            if (numbers.size() < numbersWanted)
                numbers.push_back(corporation.number);
            else if (const std::size_t at = random_.Below(sequence); at < numbersWanted)
                numbers[at] = corporation.number;
            // Prints progress every 500,000 rows.
            if (sequence % 500000 == 0)
                std::cerr << sequence << " rows\n";
        }
        const std::string stem = "00_zenkoku_all_20261130";
        // The archive holds the CSV and a signature file containing only its opening line.
        quorrel::test::WriteZip(out / (stem + ".zip"),
                                {{stem + ".csv", csv}, {stem + ".asc", "-----BEGIN PGP SIGNATURE-----\n"}});
        std::cerr << "wrote " << (out / (stem + ".zip")).string() << " (" << rows << " rows, " << csv.size()
                  << " bytes of CSV)\n";
        // The list is written last, with draws that follow every row's draws.
        WriteList(out / "list.csv", found, numbers, listRows);
    }

private:
    // Appends one CSV row of 30 fields ending in CRLF; texts are quoted through Quoted, while
    // codes and dates stay bare.
    void Append(std::string& csv, std::size_t sequence, const Corporation& c) {
        const bool domestic = c.prefecture != nullptr;
        char post[16];
        // A random 7-digit postal code, zero-padded, used only for domestic rows.
        std::snprintf(post, sizeof post, "%07d", static_cast<int>(random_.Below(10000000)));
        // Drawn once and written into both date fields, so they always agree.
        const std::string updated = Date(random_, 2015, 2026);
        // Only Latin cores get an English name, the core followed by a company suffix, already
        // quoted.
        const std::string english = c.latin ? "\"" + c.core + " CO., LTD.\"" : "";
        // The third field depends only on whether the corporation closed, and the field after the
        // close date depends on whether it has a successor.
        const std::string fields[30] = {
            std::to_string(sequence),
            c.number,
            c.closeDate.empty() ? "01" : "21",
            "0",
            updated,
            updated,
            Quoted(c.name),
            "",
            c.kind,
            domestic ? Quoted(c.prefecture->name) : "",
            domestic ? Quoted(c.city->name) : "",
            Quoted(c.street),
            "",
            domestic ? (c.prefecture->key < 10 ? "0" : "") + std::to_string(c.prefecture->key) : "",
            domestic ? c.city->code : "",
            domestic ? post : "",
            Quoted(c.outside),
            "",
            c.closeDate,
            c.closeDate.empty() ? "" : (c.successor.empty() ? "01" : "11"),
            c.successor,
            "",
            "2015-10-05",
            "1",
            english,
            domestic && !english.empty() ? "\"Tokyo\"" : "",
            "",
            "",
            Quoted(c.reading),
            c.hidden ? "1" : "0",
        };
        // Fields are joined with commas and no trailing comma, so empty fields keep their places.
        for (std::size_t i = 0; i < 30; ++i) {
            if (i > 0)
                csv += ',';
            csv += fields[i];
        }
        csv += "\r\n";
    }

    // The name as a list holds it: as registered, with the legal form abbreviated, with a space, in
    // half width.
    std::string ListName(const Corporation& c) {
        // The roll is 0.00 to 0.99 in steps of 0.01, so each band below covers its exact share of
        // 100.
        const double roll = static_cast<double>(random_.Below(100)) / 100.0;
        // 40 % keep the name as registered.
        if (roll < 0.4)
            return c.name;
        // The abbreviation applies only to 株式会社; other forms in this band fall through to the
        // spaced form.
        if (roll < 0.6 && c.form == "株式会社")
            return c.formBefore ? "(株)" + c.core : c.core + "(株)";
        // The spaced form puts a half-width space between form and core on the side NewForm chose.
        if (roll < 0.75)
            return c.formBefore ? c.form + " " + c.core : c.core + " " + c.form;
        // The remaining 25 %: Latin names become ASCII, and every other name stays as registered.
        if (c.latin) {
            // Full-width Latin letters and spaces as ASCII.
            const std::string& ascii = c.name;
            std::string out;
            for (std::size_t i = 0; i < ascii.size();) {
                const auto b = static_cast<unsigned char>(ascii[i]);
                // Full-width letters are 3-byte UTF-8 sequences led by 0xEF; the bounds test keeps
                // the two following bytes inside the string.
                if (b == 0xEF && i + 2 < ascii.size()) {
                    // Decodes the 3-byte sequence: EF BC A1 gives 0xF000 | 0xF00 | 0x21 = 0xFF21,
                    // the full-width A.
                    const unsigned code =
                        ((b & 0x0F) << 12) | ((ascii[i + 1] & 0x3F) << 6) | (ascii[i + 2] & 0x3F);
                    // Only full-width A to Z are mapped, for example 0xFF22 to B; the legal form
                    // and any other bytes are copied unchanged.
                    if (code >= 0xFF21 && code <= 0xFF3A) {
                        out += static_cast<char>('A' + (code - 0xFF21));
                        i += 3;
                        continue;
                    }
                }
                // The full-width space is three bytes in UTF-8 and becomes one ASCII space.
                if (ascii.compare(i, 3, "　") == 0) {
                    out += ' ';
                    i += 3;
                    continue;
                }
                out += ascii[i++];
            }
            return out;
        }
        return c.name;
    }

    // Needs a domestic corporation, because the prefecture and city are dereferenced; found holds
    // only such corporations.
    std::string ListAddress(const Corporation& c) {
        std::string street = c.street;
        // One roll decides both steps: below 0.5 the digits are narrowed, and below 0.15 the
        // prefecture is dropped, so every prefecture-less address also has narrow digits.
        const double roll = static_cast<double>(random_.Below(100)) / 100.0;
        if (roll < 0.5) {
            // 丸の内１丁目２番３号 -> 丸の内1-2-3
            const std::string& narrow = street;
            std::string out;
            const std::vector<std::pair<std::string, std::string>> swaps = {{"０", "0"},
                                                                            {"１", "1"},
                                                                            {"２", "2"},
                                                                            {"３", "3"},
                                                                            {"４", "4"},
                                                                            {"５", "5"},
                                                                            {"６", "6"},
                                                                            {"７", "7"},
                                                                            {"８", "8"},
                                                                            {"９", "9"},
                                                                            {"丁目", "-"},
                                                                            {"番", "-"},
                                                                            {"号", ""}};
            // Walks the street byte by byte and tries each swap in order at every position,
            // copying the byte when none matches.
            for (std::size_t i = 0; i < narrow.size();) {
                bool swapped = false;
                for (const auto& [from, to] : swaps) {
                    if (narrow.compare(i, from.size(), from) == 0) {
                        out += to;
                        i += from.size();
                        swapped = true;
                        break;
                    }
                }
                if (!swapped)
                    out += narrow[i++];
            }
            street = out;
        }
        // 15 % omit the prefecture and begin with the city.
        if (roll < 0.15)
            return c.city->name + street;
        // 9 % add a fixed postal mark and a space before the full address.
        if (roll > 0.9)
            return "〒100-0001 " + c.prefecture->name + c.city->name + street;
        return c.prefecture->name + c.city->name + street;
    }

    // Writes the list as cp932 with CRLF line ends: a header, then found rows, names in no city
    // and number-only rows, shuffled.
    void WriteList(const fs::path& file, const std::vector<Corporation>& found,
                   const std::vector<std::string>& numbers, std::size_t listRows) {
        std::vector<std::string> lines;
        // Found rows leave the number column empty.
        for (const auto& c : found)
            lines.push_back(ListName(c) + "," + ListAddress(c) + ",");
        // 20 % of listRows, 2,000 by default, each a name with ゼータ, which NewCore never draws, set
        // in a real city with a fixed street.
        for (std::size_t i = 0; i < listRows * 2 / 10; ++i) {
            // A line of business no corporation of the register has.
            const auto& prefecture = PickPrefecture();
            lines.push_back("株式会社" + random_.Pick(kFirst) + random_.Pick(kSecond) + "ゼータ" +
                            random_.Pick(kBusiness) + "," + prefecture.name + PickCity(prefecture).name +
                            "1-2-3,");
        }
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            std::string number = numbers[i];
            // Every twentieth number, starting with the first, gets its first digit raised by one,
            // with 9 wrapping to 1; for example 3 becomes 4.
            if (i % 20 == 0)
                number[0] = number[0] == '9' ? '1' : static_cast<char>(number[0] + 1); // a typing error
            // Number rows leave both name and address empty.
            lines.push_back(",," + number);
        }
        // Fisher-Yates shuffle from the last line down, each line swapped with a random earlier or
        // equal position.
        for (std::size_t i = lines.size(); i > 1; --i)
            std::swap(lines[i - 1], lines[random_.Below(i)]);
        // The number column must hold a number within the lines a preview shows, as the start of a run
        // checks.
        const auto numberRow = std::find_if(
            lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with(",,"); });
        // With no number rows, as when listRows is below 10, nothing is moved.
        if (numberRow != lines.end())
            std::iter_swap(lines.begin(), numberRow);
        // The header and each line are converted from UTF-8 to cp932 one at a time.
        std::string text = quorrel::cp932::FromUtf8("会社名,住所,法人番号") + "\r\n";
        for (const auto& line : lines)
            text += quorrel::cp932::FromUtf8(line) + "\r\n";
        quorrel::test::WriteBytes(file, text);
        std::cerr << "wrote " << file.string() << " (" << found.size() << " to find, " << listRows * 2 / 10
                  << " not in the register, " << numbers.size() << " by number)\n";
    }

    // Owned copy of the prefectures; the city pointers in Corporation point into it, so it must
    // not change after construction.
    std::vector<Prefecture> prefectures_;
    std::vector<int> prefectureCumulative_;
    std::vector<int> formCumulative_;
    // One serial for each office slot, all starting at zero.
    std::array<std::uint64_t, 500> serials_{};
    // Fixed seed, so the same arguments give the same bytes.
    Random random_{20261130};
};

} // namespace

// Reads the tables, builds the generator and writes both files; it exits with 2 on too few
// arguments and with 1 on any exception.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: quorrel_bulk_sample DATA_DIR OUT_DIR [ROWS] [LIST_ROWS]\n";
        return 2;
    }
    try {
        // stoul throws on a non-numeric count, which the catch below reports.
        const std::size_t rows = argc > 3 ? std::stoul(argv[3]) : 5700000;
        const std::size_t listRows = argc > 4 ? std::stoul(argv[4]) : 10000;
        // Creates OUT_DIR and any missing parents; an existing directory is accepted.
        fs::create_directories(argv[2]);
        // Run writes into OUT_DIR; the generator is a temporary that lives only for this
        // statement.
        Generator(ReadPrefectures(argv[1])).Run(rows, listRows, argv[2]);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "quorrel_bulk_sample: " << error.what() << '\n';
        return 1;
    }
}
