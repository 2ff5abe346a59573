#include "cli/BatchRun.h"

#include "refdb/AreaCityStore.h"
#include "offline/Attribution.h"
#include "offline/CorpIndex.h"
#include "web/Cp932Text.h"
#include "engine/DataPaths.h"
#include "engine/InstanceLock.h"
#include "engine/ListFile.h"
#include "engine/OutputTarget.h"
#include "engine/QueueDispatcher.h"
#include "engine/RoleCheck.h"
#include "engine/RunFrontEnd.h"
#include "web/SiteAddress.h"
#include "engine/Unithread.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <unistd.h>

namespace quorrel::cli {

volatile std::sig_atomic_t stopSignal = 0;

namespace {

// The window previews this many lines; the corporate-number check looks at those only.
constexpr std::size_t kPreviewLines = 8;
// The window counts columns over this many lines.
constexpr std::size_t kColumnCountLines = 10;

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
            std::cerr << "Warning: line " << outcome.nulLine
                      << " of the list holds a NUL byte, which ends the list: the rest of that line and the "
                         "lines after it were not read.\n";
        if (outcome.rowsNotSearched != 0)
            std::cerr << outcome.rowsNotSearched << (outcome.rowsNotSearched == 1 ? " row was" : " rows were")
                      << " not searched: the company name holds a character that cp932 cannot hold; written "
                         "with the list's values.\n";
        if (!outcome.message.empty())
            std::cerr << outcome.message << '\n';
        if (const std::string counts = StateCountsText(outcome.stateCounts); !counts.empty())
            std::cerr << counts << '\n';
        if (!outcome.indexFullDate.empty())
            ShowSource(outcome);
        outcome_ = outcome;
    }
    AreaCityStore& Store() override { return store_; }

    const std::optional<RunOutcome>& Outcome() const { return outcome_; }

private:
    // Data of the register was written: where it came from, and that Quorrel processed it. The
    // output and report files keep their fixed formats, so this goes with the end of the run.
    static void ShowSource(const RunOutcome& outcome) {
        std::cerr << kBulkDataSource << '\n'
                  << kBulkDataProcessed << '\n'
                  << "（全件データ " << DisplayDate(outcome.indexFullDate);
        if (!outcome.indexDiffDate.empty())
            std::cerr << "、差分データ " << DisplayDate(outcome.indexDiffDate) << " まで";
        std::cerr << "）\n";
    }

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

// The checks of the window's start button, on the list as the window would preview it.
std::optional<int> CheckList(const CliOptions& options) {
    std::vector<std::string> lines;
    try {
        lines = ReadListFile(options.listFile, kColumnCountLines).lines;
    } catch (const ListFileError& error) {
        return Fail(kExitListOrDatabase, error.what());
    }
    std::vector<std::vector<std::string>> rows;
    std::size_t columns = 0;
    for (const auto& line : lines) {
        rows.push_back(SplitListFields(line));
        columns = std::max(columns, rows.back().size());
    }
    if (columns == 0)
        return Fail(kExitListOrDatabase, "選択したファイルはリストファイルとして使用できません。");
    for (const int column : {options.nameCol, options.addressCol, options.numberCol}) {
        if (column >= static_cast<int>(columns))
            return Fail(kExitUsage, "The list has no column " + std::to_string(column) +
                                        " (its columns are 0 to " + std::to_string(columns - 1) + ").");
    }

    if (options.numberCol >= 0) {
        std::vector<std::string> cells;
        const std::size_t shown = std::min(rows.size(), kPreviewLines);
        for (std::size_t i = options.header ? 1 : 0; i < shown; ++i) {
            if (static_cast<std::size_t>(options.numberCol) < rows[i].size())
                cells.push_back(rows[i][options.numberCol]);
        }
        if (!AnyCellCountsAsNumber(cells))
            return Fail(kExitUsage, "法人番号項目の関連付け設定が正しくありません。");
    } else if (options.nameCol < 0 || options.addressCol < 0) {
        return Fail(kExitUsage,
                    "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。");
    }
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
    InstanceLock lock;
    if (lock.Status() == InstanceLock::State::HeldElsewhere)
        return Fail(kExitOtherInstance, "Another Quorrel is running; only one may run at a time.");
    if (!lock.Acquired())
        return Fail(kExitFailed, "Quorrel cannot make sure that it runs only once: " + lock.Problem());

    if (!std::filesystem::exists(ReferenceDatabase()))
        return Fail(kExitListOrDatabase, "DBファイルの設定が正しくありません。\n管理者に確認してください。");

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

    if (SameFileName(settings.saveFileName, settings.listFileName))
        return Fail(kExitUsage,
                    "リストファイルと同じファイル名は指定できません。\n別のファイル名を指定してください。");
    if (!settings.reportFileName.empty() && (SameFileName(settings.reportFileName, settings.listFileName) ||
                                             SameFileName(settings.reportFileName, settings.saveFileName)))
        return Fail(kExitUsage, "The report file must be another file than the list and the output.");
    if (!DeleteExistingOutput(settings.saveFileName))
        return Fail(kExitOutputFile,
                    "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。");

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
