#pragma once

// The two lookups of a row in the local index instead of the site: the row's name and address are
// read as the register's names and addresses are (offline/RegisterSearch), against the municipality
// names of the reference data and of the register itself.

#include "engine/RowFields.h"
#include "engine/RowLookup.h"
#include "offline/CorpIndex.h"
#include "offline/Municipalities.h"
#include "offline/RowReport.h"
#include "refdb/AreaCityStore.h"

#include <filesystem>

namespace quorrel {

// The prefectures and municipalities an offline run reads addresses against: those of the reference
// data (T01_AREA, T02_CITY) and the names the index's register uses, so that the local data never
// disagrees with itself.
Municipalities LoadMunicipalities(AreaCityStore& store, CorpIndex& index);

// Searches the row (RowName, RowAddress) in the index; a taken corporation sets RowCorpNo and
// RowSourceUrl. RowPref, RowCity and RowCode are left alone.
RowReport SearchIndex(RowFields& row, const Municipalities& municipalities, CorpIndex& index);

// Looks RowCorpNo up; when found, RowName, RowAddress and RowSourceUrl become the corporation's.
RowReport FetchFromIndex(RowFields& row, CorpIndex& index);

// The lookups of an offline run, with a connection of its own to the index, so that they run on the
// worker's thread without any hand-over. The code store is read once, for the municipalities' names.
class IndexLookup : public RowLookup {
public:
    // Throws IndexMissing or IndexError when the index cannot be used, RefDbError when the reference
    // data cannot.
    IndexLookup(const std::filesystem::path& referenceDatabase, const std::filesystem::path& indexFile)
        : index_(indexFile), municipalities_([&] {
              AreaCityStore store(referenceDatabase);
              return LoadMunicipalities(store, index_);
          }()) {}

    RowReport Search(RowFields& row) override { return SearchIndex(row, municipalities_, index_); }
    RowReport FetchByNumber(RowFields& row) override { return FetchFromIndex(row, index_); }
    const IndexInfo& Info() const { return index_.Info(); }

private:
    CorpIndex index_;
    Municipalities municipalities_;
};

} // namespace quorrel
