#include "engine/IndexSearch.h"

#include "base/Cp932Text.h"
#include "engine/PageLines.h"
#include "offline/NumberLookup.h"
#include "offline/PrefectureCoverage.h"
#include "offline/RegisterSearch.h"

#include <optional>

namespace quorrel {

namespace {

// The prefectures of an index made from prefecture files, as a note says them: "東京都・大阪府".
std::string CoveredPrefectures(const PrefectureCoverage& coverage) {
    return PrefectureNames(coverage.Codes(), "・");
}

// A row in a prefecture that the index was not made for: the register's answer is not known here,
// so the row is not looked up (対象外) rather than said to have no match.
std::optional<RowReport> OutsideTheIndex(const AddressReading& address, const PrefectureCoverage& coverage) {
    if (!address.prefectureCode || coverage.Covers(*address.prefectureCode))
        return std::nullopt;
    return RowReport{LookupState::NotLookedUp,
                     std::nullopt,
                     cp932::FromUtf8("ローカルデータに" + PrefectureName(*address.prefectureCode) +
                                     "のデータがない（" + CoveredPrefectures(coverage) + "のみ）")};
}

// Nothing found where the row's prefecture is not known, in an index of some prefectures only: the
// note says that the answer holds for those only.
void NoteWhatTheIndexCovers(RowReport& report, const PrefectureCoverage& coverage) {
    if (!coverage.IsNationwide())
        report.note = JoinNotes(report.note,
                                cp932::FromUtf8("ローカルデータは" + CoveredPrefectures(coverage) + "のみ"));
}

} // namespace

Municipalities LoadMunicipalities(AreaCityStore& store, CorpIndex& index) {
    Municipalities municipalities;
    for (const auto& prefecture : store.Prefectures())
        municipalities.AddPrefecture(prefecture.prefectureCode, prefecture.name);
    for (const auto& city : store.Cities())
        municipalities.AddMunicipality(city.prefectureCode, city.cityCode, city.name);
    for (const auto& city : index.Municipalities()) {
        municipalities.AddPrefecture(city.prefectureCode, city.prefecture);
        municipalities.AddMunicipality(city.prefectureCode, city.cityCode, city.name);
    }
    return municipalities;
}

RowReport SearchIndex(RowFields& row, const Municipalities& municipalities, CorpIndex& index) {
    const AddressReading address = ReadAddress(cp932::ToUtf8(row.RowAddress), municipalities);
    const PrefectureCoverage& coverage = index.Info().coverage;
    if (auto outside = OutsideTheIndex(address, coverage))
        return *outside;
    SearchResult result = Decide(GatherEvidence(cp932::ToUtf8(row.RowName), address, index));
    if (result.chosen) {
        row.RowCorpNo = FormatCorporateNumber(result.chosen->number);
        row.RowSourceUrl = DetailPageUrl(row.RowCorpNo);
    } else if (result.report.state == LookupState::NotFound && !address.prefectureCode) {
        NoteWhatTheIndexCovers(result.report, coverage);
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
