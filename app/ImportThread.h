#pragma once

// The worker of an import of the register's bulk files into the local index, started from the
// window: the import runs on its own thread, its progress and its end are handed to the window's
// thread. It never waits for the window, so the window may stop and join it at any time.

#include "engine/WorkerThread.h"
#include "offline/BulkImport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorrel {

struct ImportOutcome {
    enum class End {
        Done,
        Refused, // the files cannot be imported as given (names, dates, order)
        Failed,  // a file could not be read or is invalid, the disk is full, or the import was stopped
    };
    End end = End::Done;
    ImportProblemDetail problem; // what went wrong, for the window to word; unused when Done
    std::string message;         // the same as the engine says it; empty when Done
    IndexInfo info;              // what the index holds when Done
    // Full files that cover fewer prefectures than the index (FewerPrefectures): what each covers.
    PrefectureCoverage indexCoverage;
    PrefectureCoverage filesCoverage;
};

class ImportThread : public WorkerThread {
public:
    // progressed: a snapshot of the import's progress, at most ten times a second and at every new
    // file or step; finished: the end, as the thread's last action. Both run on the dispatcher's
    // thread. replace: the user agreed that full files may cover fewer prefectures than the index.
    ImportThread(Dispatcher& dispatcher, std::vector<std::filesystem::path> files,
                 std::filesystem::path indexFile, bool replace,
                 std::function<void(const ImportProgress&)> progressed,
                 std::function<void(const ImportOutcome&)> finished);
    ~ImportThread() override;

protected:
    void Execute() override;

private:
    const std::vector<std::filesystem::path> files_;
    const std::filesystem::path indexFile_;
    const bool replace_;
    const std::function<void(const ImportProgress&)> progressed_;
    const std::function<void(const ImportOutcome&)> finished_;
};

} // namespace quorrel
