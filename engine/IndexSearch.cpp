#include "engine/IndexSearch.h"

#include "base/Cp932Text.h"
#include "engine/AddressSplit.h"
#include "engine/CompanyName.h"
#include "engine/PageLines.h"
#include "offline/CandidateMatch.h"
#include "offline/CorpIndex.h"
#include "offline/CorporateName.h"
#include "offline/NameKey.h"
#include "offline/NumberLookup.h"
#include "refdb/AreaCityStore.h"

namespace quorrel {

namespace {

// Where the row's address puts the corporation: the prefecture and city cut from the address as
// the site search cuts them, and their codes.
RowArea AreaOf(std::string_view address, AreaCityStore& store) {
    const AddressParts parts = CutAddress(address, store);
    RowArea area;
    if (!parts.prefecture.empty())
        area.prefectureCode = store.PrefectureCode(parts.prefecture);
    // A known name narrows to every code it can stand for, not only the first the lookup gives: the
    // register files a designated city's corporations under its wards, and two towns of one
    // prefecture may share a name.
    if (!parts.city.empty() && store.CityCode(parts.prefecture, parts.city))
        area.cityCodes = store.CityCodesWithin(parts.prefecture, parts.city);
    area.rowPref = cp932::ToUtf8(parts.prefecture);
    return area;
}

// The prefectures of an index made from prefecture files, as a note says them: "東京都・大阪府".
std::string CoveredPrefectures(const PrefectureCoverage& coverage) {
    return PrefectureNames(coverage.Codes(), "・");
}

// A row in a prefecture that the index was not made for: the register's answer is not known here,
// so the row is not looked up (対象外) rather than said to have no match.
std::optional<RowReport> OutsideTheIndex(const RowArea& area, const PrefectureCoverage& coverage) {
    if (!area.prefectureCode || coverage.Covers(*area.prefectureCode))
        return std::nullopt;
    return RowReport{LookupState::NotLookedUp,
                     std::nullopt,
                     cp932::FromUtf8("ローカルデータに" + PrefectureName(*area.prefectureCode) +
                                     "のデータがない（" + CoveredPrefectures(coverage) + "のみ）")};
}

// Nothing found where the row's prefecture is not known, in an index of some prefectures only: the
// note says that the answer holds for those only.
void NoteWhatTheIndexCovers(RowReport& report, const PrefectureCoverage& coverage) {
    if (!coverage.IsNationwide())
        report.note = JoinNotes(report.note,
                                cp932::FromUtf8("ローカルデータは" + CoveredPrefectures(coverage) + "のみ"));
}

// The corporations of this name key: those in the row's area whole, the others as the index files them.
std::vector<Corporation> ByNameKey(CorpIndex& index, std::string_view key, const RowArea& area) {
    std::vector<Corporation> found;
    for (const auto& filed : index.ByCore(NameKeyHash(ParseCorporateName(key).core))) {
        Corporation corporation;
        corporation.number = filed.number;
        corporation.prefectureCode = filed.prefectureCode;
        corporation.cityCode = filed.cityCode;
        corporation.hidden = filed.hidden;
        if (!MayBeInArea(corporation, area)) {
            found.push_back(std::move(corporation));
            continue;
        }
        if (auto whole = index.ByNumber(filed.number); whole && NameKey(whole->name) == key)
            found.push_back(std::move(*whole));
    }
    return found;
}

} // namespace

RowReport SearchIndex(RowFields& row, AreaCityStore& store, CorpIndex& index) {
    const RowArea area = AreaOf(row.RowAddress, store);
    if (auto outside = OutsideTheIndex(area, index.Info().coverage))
        return *outside;
    const std::string key = NameKey(cp932::ToUtf8(NormaliseCompanyName(row.RowName)));
    if (key.empty())
        return RowReport{LookupState::NotFound, 0, {}};
    const auto sameName = ByNameKey(index, key, area);
    SearchResult result = ChooseCandidate(sameName, area);
    if (result.chosen) {
        row.RowCorpNo = FormatCorporateNumber(result.chosen->number);
        row.RowSourceUrl = DetailPageUrl(row.RowCorpNo);
    } else if (result.report.state == LookupState::NotFound && !area.prefectureCode) {
        NoteWhatTheIndexCovers(result.report, index.Info().coverage);
    }
    return result.report;
}

RowReport FetchFromIndex(RowFields& row, CorpIndex& index) {
    NumberResult result = LookUpNumber(index, row.RowCorpNo);
    if (result.found) {
        row.RowName = std::move(result.name);
        row.RowAddress = std::move(result.address);
        row.RowSourceUrl = DetailPageUrl(row.RowCorpNo);
    } else if (result.report.note.empty()) { // a well-formed number that is not in the index
        NoteWhatTheIndexCovers(result.report, index.Info().coverage);
    }
    return result.report;
}

} // namespace quorrel
