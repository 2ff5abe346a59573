/*
 * Coverage is a 48-bit set: slots 0-46 hold prefectures 1-47 and slot 47 holds abroad (99), so
 * Includes and Lacking are single bit operations. Stored and FromStored write and read the
 * comma-separated two-digit form, and the name helpers turn codes into message text.
 */
#include "offline/PrefectureCoverage.h"

#include <array>

namespace quorrel {

namespace {

// JIS X 0401 order.
constexpr std::array<const char*, 47> kPrefectureNames = {
    "北海道", "青森県", "岩手県", "宮城県",   "秋田県", "山形県",   "福島県", "茨城県", "栃木県", "群馬県",
    "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",   "石川県", "福井県", "山梨県", "長野県",
    "岐阜県", "静岡県", "愛知県", "三重県",   "滋賀県", "京都府",   "大阪府", "兵庫県", "奈良県", "和歌山県",
    "鳥取県", "島根県", "岡山県", "広島県",   "山口県", "徳島県",   "香川県", "愛媛県", "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県",   "宮崎県", "鹿児島県", "沖縄県"};

// The codes that own a slot; 0 (nationwide) has none, and Add handles it on its own.
bool IsCode(int code) {
    return (code >= 1 && code <= 47) || code == PrefectureCoverage::kAbroad;
}

} // namespace

PrefectureCoverage PrefectureCoverage::Nationwide() {
    PrefectureCoverage coverage;
    coverage.Add(kNationwide);
    return coverage;
}

void PrefectureCoverage::Add(int fileCode) {
    // 00 sets all 48 bits, abroad included. Codes outside 1-47 and 99 are ignored.
    if (fileCode == kNationwide)
        covered_.set();
    else if (IsCode(fileCode))
        covered_.set(Slot(fileCode));
}

bool PrefectureCoverage::Covers(int prefectureCode) const {
    // IsCode goes first, because Slot maps only 1-47 and 99 to a slot.
    return IsCode(prefectureCode) && covered_.test(Slot(prefectureCode));
}

bool PrefectureCoverage::Includes(const PrefectureCoverage& other) const {
    // The bits other has and this lacks; when there are none, this includes other. An empty other
    // is included by every coverage.
    return (other.covered_ & ~covered_).none();
}

bool PrefectureCoverage::IsNationwide() const {
    // All 48 bits, as 00 sets them; a coverage built code by code up to all 48 also counts, and is
    // then stored as "00".
    return covered_.all();
}

bool PrefectureCoverage::IsEmpty() const {
    return covered_.none();
}

std::vector<int> PrefectureCoverage::Codes() const {
    std::vector<int> codes;
    // Slot order gives 1-47 first, then 99.
    for (std::size_t slot = 0; slot < kCodes; ++slot) {
        if (covered_.test(slot))
            codes.push_back(Code(slot));
    }
    return codes;
}

std::vector<int> PrefectureCoverage::Lacking(const PrefectureCoverage& other) const {
    PrefectureCoverage lacking;
    lacking.covered_ = other.covered_ & ~covered_;
    return lacking.Codes();
}

std::string PrefectureCoverage::Stored() const {
    // For example, codes 13, 27 and 99 give "13,27,99".
    if (IsNationwide())
        return "00";
    std::string text;
    for (const int code : Codes()) {
        if (!text.empty())
            text += ',';
        text += PrefectureCodeText(code);
    }
    return text;
}

std::string PrefectureCodeText(int code) {
    std::string text = std::to_string(code);
    // 7 becomes "07"; codes of two or more digits stay as they are.
    if (text.size() < 2)
        text.insert(0, 2 - text.size(), '0');
    return text;
}

std::optional<PrefectureCoverage> PrefectureCoverage::FromStored(std::string_view text) {
    PrefectureCoverage coverage;
    // Each item must be exactly two ASCII digits, or the whole text is rejected. An empty item
    // (",13" or "13,,27") is rejected, but a single trailing comma ends the loop and is accepted.
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        if (item.size() != 2 || item[0] < '0' || item[0] > '9' || item[1] < '0' || item[1] > '9')
            return std::nullopt;
        const int code = (item[0] - '0') * 10 + (item[1] - '0');
        // 00 is accepted as an item and sets everything, so "00,13" reads as nationwide.
        if (code != kNationwide && !IsCode(code))
            return std::nullopt;
        coverage.Add(code);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    // Empty text gives no coverage rather than an empty one.
    if (coverage.IsEmpty())
        return std::nullopt;
    return coverage;
}

std::string PrefectureName(int code) {
    if (code == PrefectureCoverage::kAbroad)
        return "国外";
    if (code >= 1 && code <= 47)
        return kPrefectureNames[static_cast<std::size_t>(code - 1)];
    return {};
}

std::size_t PrefecturesNamed(std::size_t count) {
    constexpr std::size_t kAllUpTo = 5;
    constexpr std::size_t kFirstOfMore = 3;
    // A list of 5 names all 5; a list of 6 names the first 3 and counts the other 3.
    return count <= kAllUpTo ? count : kFirstOfMore;
}

std::string PrefectureNames(const std::vector<int>& codes, std::string_view separator) {
    std::string text;
    for (const int code : codes) {
        if (!text.empty())
            text += separator;
        text += PrefectureName(code);
    }
    return text;
}

} // namespace quorrel
