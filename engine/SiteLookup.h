#pragma once

// The lookups of a row on the site: the search form and the detail page, with the rule that ends a
// run when the site does not answer.

#include "engine/LookupContext.h"
#include "engine/RowLookup.h"

namespace quorrel {

class SiteLookup : public RowLookup {
public:
    explicit SiteLookup(LookupContext& context) : context_(context) {}

    // 一致 on a match, else 該当なし (with the note 応答なし when the site gave no complete answer);
    // how many results had the name is not known here.
    RowReport Search(RowFields& row) override;
    // 番号一致 when the page held the name or address the row lacked, else 番号なし.
    RowReport FetchByNumber(RowFields& row) override;
    // Three rows in a row unanswered, or, at the end, a run none of whose requests got a response.
    std::optional<RunOutcome> RunEnding(bool listDone) const override;

private:
    void Count(SiteAnswer answer);

    LookupContext& context_;
    int unansweredRows_ = 0;
    bool requestMade_ = false;
    bool siteResponded_ = false;
};

} // namespace quorrel
