#pragma once

// The two lookups of a row in the local index instead of the site: the same address split, codes and
// name normalisation as the site search, matched against the register's bulk files.

#include "RowFields.h"
#include "RowReport.h"

namespace quorrel {

class AreaCityStore;
class CorpIndex;

// Searches the row (RowName, RowAddress) by its name key within its prefecture and city; a taken
// corporation sets RowCorpNo and RowSourceUrl.
RowReport SearchIndex(RowFields& row, AreaCityStore& store, CorpIndex& index);

// Looks RowCorpNo up; when found, RowName, RowAddress and RowSourceUrl become the corporation's.
RowReport FetchFromIndex(RowFields& row, CorpIndex& index);

} // namespace quorrel
