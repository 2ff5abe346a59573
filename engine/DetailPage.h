#pragma once

// The change-history page of a corporate number: the registered trade name and head-office
// address of a row that has a number but lacks its name or address.

#include "engine/LookupContext.h"
#include "engine/PageLines.h"
#include "engine/RowFields.h"

#include <string>
#include <vector>

namespace quorrel {

// Reads the values under the labels "商号又は名称" (into RowName) and "本店又は主たる事務所の所在地"
// (into RowAddress); the scan ends after the address. RowPageLossy tells whether a value read holds
// a "?" for a character that cp932 cannot hold.
void ScanDetailPage(const std::vector<std::string>& lines, RowFields& row, const StopCheck& stop);

// Fetches the page of RowCorpNo and scans it; RowSourceUrl becomes the page's URL when the row then
// has a name.
SiteAnswer FetchDetailPage(RowFields& row, LookupContext& context);

} // namespace quorrel
