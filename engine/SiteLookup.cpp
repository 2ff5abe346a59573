#include "engine/SiteLookup.h"

#include "base/Cp932Text.h"
#include "engine/DetailPage.h"
#include "engine/Messages.h"
#include "engine/SiteSearch.h"

namespace quorrel {

namespace {

// A site that left this many rows in a row unanswered is taken as out of reach.
constexpr int kUnansweredRowsLimit = 3;

bool GotAnswer(SiteAnswer answer) {
    return answer == SiteAnswer::Answered || answer == SiteAnswer::NoRequest;
}

std::string NoAnswerNote(SiteAnswer answer) {
    static const std::string kNote = cp932::FromUtf8("応答なし");
    return GotAnswer(answer) ? std::string() : kNote;
}

} // namespace

void SiteLookup::Count(SiteAnswer answer) {
    requestMade_ |= answer != SiteAnswer::NoRequest;
    siteResponded_ |= answer == SiteAnswer::Answered || answer == SiteAnswer::Unanswered;
    if (answer == SiteAnswer::Answered)
        unansweredRows_ = 0;
    else if (answer != SiteAnswer::NoRequest)
        ++unansweredRows_;
}

RowReport SiteLookup::Search(RowFields& row) {
    const SiteAnswer answer = SearchCorpNo(row, context_);
    Count(answer);
    if (!row.RowSourceUrl.empty())
        return {LookupState::Match, std::nullopt, {}};
    return {LookupState::NotFound, std::nullopt, NoAnswerNote(answer)};
}

RowReport SiteLookup::FetchByNumber(RowFields& row) {
    // The row lacks its name or its address; only the page can have filled one in.
    const bool nameMissing = row.RowName.empty();
    const bool addressMissing = row.RowAddress.empty();
    const SiteAnswer answer = FetchDetailPage(row, context_);
    Count(answer);
    if ((nameMissing && !row.RowName.empty()) || (addressMissing && !row.RowAddress.empty()))
        return {LookupState::NumberFound, std::nullopt, {}};
    return {LookupState::NumberNotFound, std::nullopt, NoAnswerNote(answer)};
}

std::optional<RunOutcome> SiteLookup::RunEnding(bool listDone) const {
    // However short the list: a run whose requests all went unanswered did not reach the site.
    if (unansweredRows_ >= kUnansweredRowsLimit || (listDone && requestMade_ && !siteResponded_))
        return RunOutcome{RunEnd::SiteUnreachable, kSiteUnreachableMessage};
    return std::nullopt;
}

} // namespace quorrel
