#pragma once

// The two lookups of a row in the local index instead of the site: the same address split, codes and
// name normalisation as the site search, matched against the register's bulk files.

#include "engine/RowFields.h"
#include "engine/RowLookup.h"
#include "offline/CorpIndex.h"
#include "offline/RowReport.h"
#include "refdb/AreaCityStore.h"

#include <filesystem>

namespace quorrel {

// Searches the row (RowName, RowAddress) by its name key within its prefecture and city; a taken
// corporation sets RowCorpNo and RowSourceUrl. The codes of the area are asked of the store as
// numbers, so RowPref, RowCity and RowCode are left alone.
RowReport SearchIndex(RowFields& row, AreaCityStore& store, CorpIndex& index);

// Looks RowCorpNo up; when found, RowName, RowAddress and RowSourceUrl become the corporation's.
RowReport FetchFromIndex(RowFields& row, CorpIndex& index);

// The lookups of an offline run, with connections of their own to the code store and the index, so
// that they run on the worker's thread without any hand-over.
class IndexLookup : public RowLookup {
public:
    // Throws IndexMissing or IndexError when the index cannot be used.
    IndexLookup(const std::filesystem::path& referenceDatabase, const std::filesystem::path& indexFile)
        : store_(referenceDatabase), index_(indexFile) {}

    RowReport Search(RowFields& row) override { return SearchIndex(row, store_, index_); }
    RowReport FetchByNumber(RowFields& row) override { return FetchFromIndex(row, index_); }
    const IndexInfo& Info() const { return index_.Info(); }

private:
    AreaCityStore store_;
    CorpIndex index_;
};

} // namespace quorrel
