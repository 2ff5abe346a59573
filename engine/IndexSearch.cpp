#include "engine/IndexSearch.h"

#include "base/Cp932Text.h"
#include "engine/AddressSplit.h"
#include "engine/CompanyName.h"
#include "engine/PageLines.h"
#include "offline/CandidateMatch.h"
#include "offline/CorpIndex.h"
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

} // namespace

RowReport SearchIndex(RowFields& row, AreaCityStore& store, CorpIndex& index) {
    const RowArea area = AreaOf(row.RowAddress, store);
    const std::string key = NameKey(cp932::ToUtf8(NormaliseCompanyName(row.RowName)));
    if (key.empty())
        return RowReport{LookupState::NotFound, 0, {}};
    const auto sameName =
        index.ByNameKey(key, [&area](const Corporation& namesake) { return MayBeInArea(namesake, area); });
    SearchResult result = ChooseCandidate(sameName, area);
    if (result.chosen) {
        row.RowCorpNo = FormatCorporateNumber(result.chosen->number);
        row.RowSourceUrl = DetailPageUrl(row.RowCorpNo);
    }
    return result.report;
}

RowReport FetchFromIndex(RowFields& row, CorpIndex& index) {
    NumberResult result = LookUpNumber(index, row.RowCorpNo);
    if (result.found) {
        row.RowName = std::move(result.name);
        row.RowAddress = std::move(result.address);
        row.RowSourceUrl = DetailPageUrl(row.RowCorpNo);
    }
    return result.report;
}

} // namespace quorrel
