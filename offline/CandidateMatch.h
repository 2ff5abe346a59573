#pragma once

// Which of the corporations of one name a searched row means.

#include "offline/Corporation.h"
#include "offline/RowReport.h"

#include <optional>
#include <string>
#include <vector>

namespace quorrel {

// Where the row's address puts the corporation.
struct RowArea {
    std::optional<int> prefectureCode;
    // The codes the row's city can stand for: of each municipality of that name in the prefecture,
    // and for a designated city named as a whole (札幌市) of its wards, under which the register files
    // its corporations. Empty: any city.
    std::vector<int> cityCodes;
    std::string rowPref; // prefecture name cut from the address, UTF-8; may be empty
};

struct SearchResult {
    RowReport report;
    std::optional<Corporation> chosen;
};

// Whether a namesake known by its codes alone could be a candidate: not hidden, and in the row's
// prefecture and city where the row has them.
bool MayBeInArea(const Corporation& corporation, const RowArea& area);

// Of the corporations that share the row's name key (by ascending number), the candidates are those
// not hidden from search whose prefecture code and city code equal the row's where the row has them
// and whose address holds the row's prefecture name. One open candidate is taken; with no open one,
// a single closed one is taken (and the note says so); with several none is taken and the note lists
// them (at most 10); with none the note says why the namesakes did not count.
SearchResult ChooseCandidate(const std::vector<Corporation>& sameName, const RowArea& area);

} // namespace quorrel
