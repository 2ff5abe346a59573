#include "offline/CandidateMatch.h"

#include "base/Cp932Text.h"

#include <algorithm>

namespace quorrel {

namespace {

constexpr std::size_t kListedCandidates = 10;

bool CodesMatch(const Corporation& corporation, const RowArea& area) {
    if (area.prefectureCode && corporation.prefectureCode != area.prefectureCode)
        return false;
    return area.cityCodes.empty() ||
           (corporation.cityCode &&
            std::find(area.cityCodes.begin(), area.cityCodes.end(), *corporation.cityCode) !=
                area.cityCodes.end());
}

bool InArea(const Corporation& corporation, const RowArea& area) {
    return CodesMatch(corporation, area) &&
           (area.rowPref.empty() || corporation.address.find(area.rowPref) != std::string::npos);
}

std::string CandidateList(const std::vector<const Corporation*>& candidates) {
    std::vector<std::int64_t> numbers;
    for (const auto* candidate : candidates)
        numbers.push_back(candidate->number);
    std::sort(numbers.begin(), numbers.end());
    std::string note;
    for (std::size_t i = 0; i < numbers.size() && i < kListedCandidates; ++i) {
        if (i > 0)
            note += ' ';
        note += FormatCorporateNumber(numbers[i]);
    }
    return note;
}

// Why namesakes found in the index were not candidates.
std::string NamesakesNote(int elsewhere, int hidden) {
    std::string note;
    if (elsewhere > 0)
        note = cp932::FromUtf8("同名 " + std::to_string(elsewhere) + "件は所在地が異なる");
    if (hidden > 0)
        note =
            JoinNotes(note, cp932::FromUtf8("同名 " + std::to_string(hidden) + "件は検索対象外（非表示）"));
    return note;
}

} // namespace

bool MayBeInArea(const Corporation& corporation, const RowArea& area) {
    return !corporation.hidden && CodesMatch(corporation, area);
}

SearchResult ChooseCandidate(const std::vector<Corporation>& sameName, const RowArea& area) {
    std::vector<const Corporation*> open;
    std::vector<const Corporation*> closed;
    int hidden = 0;
    int elsewhere = 0;
    for (const auto& corporation : sameName) {
        if (corporation.hidden)
            ++hidden;
        else if (!InArea(corporation, area))
            ++elsewhere;
        else
            (corporation.closeDate.empty() ? open : closed).push_back(&corporation);
    }

    SearchResult result;
    const int candidates = static_cast<int>(open.size() + closed.size());
    result.report.candidates = candidates;
    if (open.size() == 1) {
        result.report.state = LookupState::Match;
        result.chosen = *open.front();
    } else if (open.empty() && closed.size() == 1) {
        result.report.state = LookupState::MatchClosed;
        result.report.note = ClosedNote(*closed.front());
        result.chosen = *closed.front();
    } else if (candidates > 1) {
        result.report.state = LookupState::Several;
        std::vector<const Corporation*> all = open;
        all.insert(all.end(), closed.begin(), closed.end());
        result.report.note = CandidateList(all);
    } else {
        result.report.state = LookupState::NotFound;
        result.report.note = NamesakesNote(elsewhere, hidden);
    }
    return result;
}

} // namespace quorrel
