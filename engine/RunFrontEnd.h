#pragma once

// What a front end (the window, the batch tool) gives a run of the worker, and what it gets back.

#include "base/Failure.h"
#include "offline/RowReport.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>

namespace quorrel {

class AreaCityStore;

// A copy of everything the worker reads from the front end, taken when the run is created, so that
// nothing can change under a running worker.
struct RunSettings {
    std::array<int, 3> cellCol{-1, -1, -1}; // list columns of company name, address, corporate number
    std::filesystem::path saveFileName;     // output file; created or truncated by the run
    std::filesystem::path listFileName;     // list file; read whole by the run
    bool rowHeader = false;                 // the first line of the list is a header
    std::string siteCookie;                 // cookie text for the site; may be empty
    bool offline = false;                   // look rows up in the local index, never on the site
    std::filesystem::path reportFileName;   // report of every row ("行","状態",...); none when empty
    // The data files the run opens, where the front end's layout keeps them (engine/DataPaths).
    std::filesystem::path scratchFile;       // receives every page of the site; removed at the end
    std::filesystem::path referenceDatabase; // prefecture and city codes (offline runs)
    std::filesystem::path corpIndexFile;     // the local index (offline runs)
};

// Sets the data files of settings where this process keeps them: the scratch file and the reference
// data, and for an offline run (settings.offline) the local index.
void PlaceDataFiles(RunSettings& settings);

// How a run ended, from the engine's side. A run stopped through Terminate ends Normal too: the
// front end knows that it asked for the stop.
enum class RunEnd {
    Normal,
    ListFileUnreadable,
    OutputFileFailed,        // cannot be created or written
    ScratchFileFailed,       // db/tmp.dat, which receives every page, cannot be created or written
    SiteUnreachable,         // three rows in a row got no answer, or no request got any response
    ReferenceDatabaseFailed, // db/qrl_data.db failed during a lookup
    IndexFailed,             // the local index (offline run) is missing or cannot be read
    Failed,                  // anything else that went wrong
};

struct RunOutcome {
    RunEnd end = RunEnd::Normal;
    std::string message; // the batch tool's English sentence; empty for Normal
    // What failed and why, for a face to word in its own language: the file concerned, the cause
    // where it is one of the common ones, and what the system said.
    FailureDetail failure{};
    // Rows that were not searched because their company name lost a character in the conversion of
    // a UTF-8 list to cp932 (RowNameLost); they are written with their list values.
    int rowsNotSearched = 0;
    // The list line (counted from 1) in which a NUL byte ended the list's text, or 0.
    std::size_t nulLine = 0;
    // Rows written, by the state the report gives them (indexed by LookupState).
    std::array<int, kLookupStateCount> stateCounts{};
    // Offline runs: the dates (YYYYMMDD) of the index's full file and of its last diff (empty when
    // none), for the note on where the data came from.
    std::string indexFullDate{};
    std::string indexDiffDate{};
};

// Implemented by a front end. BeginProgress, StepProgress, FinishRun and the lookups that use
// Store() run on the front end's thread, handed over by the worker (which waits for them, except
// for FinishRun). FinishRun is the worker's very last action, so the front end may destroy the
// worker inside it.
class RunFrontEnd {
public:
    virtual ~RunFrontEnd() = default;

    virtual void BeginProgress(int rowTotal) = 0;
    // After every row, whatever happened to it; rowsDone counts the row just finished.
    virtual void StepProgress(int rowsDone, int rowTotal) = 0;
    virtual void FinishRun(const RunOutcome& outcome) = 0;

    // The prefecture and city code store; used only on the front end's thread.
    virtual AreaCityStore& Store() = 0;
};

// The status line of a run after a row, UTF-8: "電話番号リストより 3件/10件 処理中..." (the line before the
// first row is kPreparingStatus of Messages.h).
std::string ProgressStatusText(int rowsDone, int rowTotal);

// The rows of a run by state, as the end of a run shows them: "一致 950件 / 複数候補 3件 / 該当なし 47件"
// (states with no row left out; empty when there is none). UTF-8.
std::string StateCountsText(const std::array<int, kLookupStateCount>& counts);

} // namespace quorrel
