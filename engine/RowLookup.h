#pragma once

// The two lookups of a row, on the site or in the local index: the row loop calls them alike and
// writes what they report.

#include "engine/RowFields.h"
#include "engine/RunFrontEnd.h"
#include "offline/RowReport.h"

#include <optional>

namespace quorrel {

class RowLookup {
public:
    virtual ~RowLookup() = default;

    // A row with a company name and an address: on a match RowCorpNo and RowSourceUrl are set.
    virtual RowReport Search(RowFields& row) = 0;
    // A row with a corporate number but no name or address: RowName, RowAddress and RowSourceUrl
    // are filled when the number is found.
    virtual RowReport FetchByNumber(RowFields& row) = 0;
    // Why the run cannot go on after the row just looked up (listDone: it was the list's last);
    // nothing when it can.
    virtual std::optional<RunOutcome> RunEnding(bool listDone) const {
        static_cast<void>(listDone);
        return std::nullopt;
    }
};

} // namespace quorrel
