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

std::optional<int> Code(const std::string& text) {
    try {
        return text.empty() ? std::nullopt : std::optional<int>(std::stoi(text));
    } catch (const std::logic_error&) {
        return std::nullopt; // a code the register cannot hold narrows nothing
    }
}

RowArea AreaOf(RowFields& row, AreaCityStore& store) {
    RowArea area;
    SplitAddress(row, store);
    if (!row.RowPref.empty()) {
        LookupAreaCode(row, store);
        area.prefectureCode = Code(row.RowCode);
    }
    if (!row.RowCity.empty()) {
        LookupCityCode(row, store);
        // A known name narrows to every code it can stand for, not only the first the lookup gives:
        // the register files a designated city's corporations under its wards, and two towns of one
        // prefecture may share a name.
        if (!row.RowCode.empty()) {
            for (const auto& city : store.CityCodesWithin(row.RowPref, row.RowCity)) {
                if (const auto code = Code(city))
                    area.cityCodes.push_back(*code);
            }
        }
    }
    area.rowPref = cp932::ToUtf8(row.RowPref);
    return area;
}

} // namespace

RowReport SearchIndex(RowFields& row, AreaCityStore& store, CorpIndex& index) {
    const RowArea area = AreaOf(row, store);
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
