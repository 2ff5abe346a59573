#include "cli/BatchRun.h"

#include "base/Cp932Text.h"
#include "base/SystemFile.h"
#include "cli/CliTexts.h"
#include "engine/DataPaths.h"
#include "engine/ListFile.h"
#include "engine/Messages.h"
#include "engine/QueueDispatcher.h"
#include "engine/RunFrontEnd.h"
#include "engine/StartChecks.h"
#include "engine/Unithread.h"
#include "offline/CorpIndex.h"
#include "refdb/AreaCityStore.h"
#include "web/SiteAddress.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <unistd.h>

namespace quorrel::cli {

volatile std::sig_atomic_t stopSignal = 0;

namespace {

int Fail(int code, const std::string& message) {
    std::cerr << message << '\n';
    return code;
}

// Progress and the end of the run, reported on stderr.
class BatchFrontEnd : public RunFrontEnd {
public:
    BatchFrontEnd() : terminal_(::isatty(STDERR_FILENO) == 1), store_(ReferenceDatabase()) {}

    void BeginProgress(int) override { Show(kPreparingStatus); }
    void StepProgress(int rowsDone, int rowTotal) override { Show(ProgressStatusText(rowsDone, rowTotal)); }
    void FinishRun(const RunOutcome& outcome) override {
        if (terminal_ && shown_)
            std::cerr << '\n';
        if (outcome.nulLine != 0)
            std::cerr << NulLineWarning(outcome.nulLine) << '\n';
        if (outcome.rowsNotSearched != 0)
            std::cerr << RowsNotSearchedText(outcome.rowsNotSearched) << '\n';
        if (!outcome.message.empty())
            std::cerr << outcome.message << '\n';
        if (const std::string counts = StateCountsText(outcome.stateCounts); !counts.empty())
            std::cerr << counts << '\n';
        // Data of the register was written: where it came from, and that Quorrel processed it. The
        // output and report files keep their fixed formats, so this goes with the end of the run.
        if (!outcome.indexFullDate.empty())
            std::cerr << DataSourceText(outcome) << '\n';
        outcome_ = outcome;
    }
    AreaCityStore& Store() override { return store_; }

    const std::optional<RunOutcome>& Outcome() const { return outcome_; }

private:
    void Show(const std::string& status) {
        if (terminal_)
            std::cerr << '\r' << status << "\x1b[K" << std::flush;
        else
            std::cerr << status << '\n';
        shown_ = true;
    }

    bool terminal_;
    bool shown_ = false;
    AreaCityStore store_;
    std::optional<RunOutcome> outcome_;
};

int ExitCodeOf(const RunOutcome& outcome, bool stopped) {
    switch (outcome.end) {
    case RunEnd::Normal:
        return stopped ? kExitStopped : kExitDone;
    case RunEnd::SiteUnreachable:
        return stopped ? kExitStopped : kExitSiteUnreachable;
    case RunEnd::ListFileUnreadable:
    case RunEnd::ReferenceDatabaseFailed:
    case RunEnd::IndexFailed:
        return kExitListOrDatabase;
    case RunEnd::OutputFileFailed:
    case RunEnd::ScratchFileFailed:
        return kExitOutputFile;
    case RunEnd::Failed:
        break;
    }
    return kExitFailed;
}

// The exit code of a check that failed before the run.
int ExitCodeOf(StartProblem problem) {
    switch (problem) {
    case StartProblem::None:
        break;
    case StartProblem::ListUnusable:
        return kExitListOrDatabase;
    case StartProblem::NumberColumnEmpty:
    case StartProblem::RolesMissing:
    case StartProblem::OutputIsList:
    case StartProblem::OutputIsDataFile:
    case StartProblem::OutputIsReport:
        return kExitUsage;
    case StartProblem::OutputInUse:
    case StartProblem::OutputNotCreatable:
        return kExitOutputFile;
    }
    return kExitDone;
}

int Fail(StartProblem problem) {
    return Fail(ExitCodeOf(problem), StartProblemText(problem));
}

// The window's message of the problem, then which file it is about.
int Fail(const OutputCheck& check) {
    return Fail(ExitCodeOf(check.problem), StartProblemText(check.problem) + "\n" + check.detail);
}

// The checks of the window's start button, on the list as the window would preview it.
std::optional<int> CheckList(const CliOptions& options) {
    ListPreview preview;
    try {
        preview = ReadListPreview(options.listFile);
    } catch (const ListFileError& error) {
        return Fail(kExitListOrDatabase, error.what());
    }
    if (const auto problem = CheckListUsable(preview); problem != StartProblem::None)
        return Fail(problem);
    // The window offers only the columns it shows; the batch tool is told of one beyond them.
    for (const int column : {options.nameCol, options.addressCol, options.numberCol}) {
        if (column >= static_cast<int>(preview.columns))
            return Fail(kExitUsage, NoSuchColumnText(column, preview.columns));
    }
    const std::array<int, 3> cellCol{options.nameCol, options.addressCol, options.numberCol};
    if (const auto problem = CheckRoles(preview, cellCol, options.header); problem != StartProblem::None)
        return Fail(problem);
    return std::nullopt;
}

// Starts the worker with SIGINT and SIGTERM blocked, so that only this thread receives them.
void StartWithSignalsOnThisThread(TMyThread& worker) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    worker.Start();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace

int RunBatch(const CliOptions& options) {
    const DataLayout layout = CurrentDataLayout();
    const auto referenceDatabase = layout.referenceDatabase;
    std::error_code error;
    if (!std::filesystem::exists(referenceDatabase, error))
        return Fail(kExitListOrDatabase, kDatabaseSettingMessage);
    if (const std::string reason = IrregularFileReason(referenceDatabase); !reason.empty())
        return Fail(kExitListOrDatabase,
                    std::string(kDatabaseSettingMessage) + "\n" + referenceDatabase.string() + ": " + reason +
                        ".");

    try {
        CurrentSite();
    } catch (const std::invalid_argument& error) {
        return Fail(kExitUsage, error.what());
    }

    if (const auto failed = CheckList(options))
        return *failed;
    if (options.offline) {
        try {
            const CorpIndex index(CorpIndexFile());
        } catch (const IndexMissing& missing) {
            return Fail(kExitListOrDatabase, std::string(missing.what()) + "\n" + kHowToMakeAnIndex);
        } catch (const IndexError& error) {
            return Fail(kExitListOrDatabase, error.what());
        }
    }

    RunSettings settings;
    settings.cellCol = {options.nameCol, options.addressCol, options.numberCol};
    settings.listFileName = options.listFile;
    settings.saveFileName = WithCsvExtension(options.outputFile);
    settings.rowHeader = options.header;
    settings.siteCookie = cp932::FromUtf8(options.cookie);
    settings.offline = options.offline;
    settings.reportFileName = options.reportFile;
    PlaceDataFiles(settings);

    // Both files are checked before either is deleted, so that a report that cannot be written leaves
    // the output of an earlier run as it was.
    const OutputFiles output{settings.saveFileName, settings.reportFileName};
    if (const auto check = CheckOutputNames(output, settings.listFileName, layout);
        check.problem != StartProblem::None)
        return Fail(check);
    if (const auto check = PrepareOutputFiles(output); check.problem != StartProblem::None)
        return Fail(check);

    QueueDispatcher dispatcher;
    BatchFrontEnd frontEnd;
    TMyThread worker(dispatcher, frontEnd, std::move(settings));
    StartWithSignalsOnThisThread(worker);

    bool stopped = false;
    while (!frontEnd.Outcome()) {
        dispatcher.RunPending(std::chrono::milliseconds(50));
        if (stopSignal != 0 && !stopped) {
            worker.Terminate();
            stopped = true;
        }
    }
    worker.WaitFor();
    return ExitCodeOf(*frontEnd.Outcome(), stopped);
}

} // namespace quorrel::cli
