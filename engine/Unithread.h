#pragma once

// The worker of an extraction run: reads the list file again, looks every row up on the site (or,
// offline, in the local index) and writes the output file and the report, reporting to its front end
// through handed-over steps.

#include "engine/ListFile.h"
#include "engine/LookupContext.h"
#include "engine/RowFields.h"
#include "engine/RowLookup.h"
#include "engine/RunFrontEnd.h"
#include "engine/WorkerThread.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorrel {

// Fills RowName, RowAddress and RowCorpNo from the fields of one list line: quotes, "?", "*" and "+"
// removed; parentheses full-width in the name and number, hyphens in the address; trimmed. The
// number cell is narrowed to ASCII digits first. A role whose column is -1 or beyond the line stays
// empty.
void PrepareRow(const std::vector<std::string>& fields, const std::array<int, 3>& cellCol, RowFields& row);

// Sets RowNameLost, RowAddressLost and RowCorpNoLost for the line at index of list: for a line of a
// UTF-8 list that lost characters on its way to cp932, the cells prepared as PrepareRow prepares
// them, with a "?" where each lost character stood, which preparation keeps while it removes the
// list's own "?"; empty for a cell that lost none.
void MarkLostCharacters(const ListText& list, std::size_t index, const std::array<int, 3>& cellCol,
                        RowFields& row);

// After the lookup of a row: a value that lost characters and that the lookup left as row
// preparation gave it (prepared: the row before the lookup) is written with its "?". True when a
// value is.
bool WriteLostCharacters(RowFields& row, const RowFields& prepared);

class TMyThread : public WorkerThread, private LookupContext {
public:
    TMyThread(Dispatcher& dispatcher, RunFrontEnd& frontEnd, RunSettings settings);
    ~TMyThread() override; // waits for the thread

    bool Terminated() const override { return WorkerThread::Terminated(); }

protected:
    void Execute() override;

private:
    // The row loop. Returns how the run ended when it ended early for a reason of its own.
    std::optional<RunOutcome> ProcessList();
    // The lookups of the run: on the site, or in the local index with no hand-over at all.
    std::unique_ptr<RowLookup> MakeLookup();
    // Looks the prepared row up by name and address, or by corporate number.
    RowReport DispatchRow(RowLookup& lookup);

    // LookupContext
    void Synchronize(const std::function<void()>& step) override { WorkerThread::Synchronize(step); }
    AreaCityStore& Store() override { return frontEnd_.Store(); }
    const std::string& SiteCookie() const override { return settings_.siteCookie; }
    const std::filesystem::path& ScratchFile() const override { return settings_.scratchFile; }

    RunFrontEnd& frontEnd_;
    const RunSettings settings_;
    RowFields row_;
    int rowsNotSearched_ = 0; // rows whose company name lost a character (RowNameLost)
    std::size_t nulLine_ = 0; // the list line that a NUL byte ended, or 0
    std::array<int, kLookupStateCount> stateCounts_{};
    std::string indexFullDate_; // offline: the index the rows were looked up in
    std::string indexDiffDate_;
};

} // namespace quorrel
