#include "cli/IndexCommands.h"

#include "base/PlainText.h"
#include "cli/BatchRun.h"
#include "engine/DataPaths.h"
#include "engine/InstanceLock.h"
#include "offline/Attribution.h"
#include "offline/BulkImport.h"

#include <chrono>
#include <iostream>
#include <unistd.h>

namespace quorrel::cli {

namespace {

using Clock = std::chrono::steady_clock;

// "Reading (1/2) 00_zenkoku_all_20261130.zip 45% 1,234,567 lines"
std::string ImportProgressText(const ImportProgress& progress) {
    switch (progress.step) {
    case ImportProgress::Step::Reading:
        return "Reading (" + std::to_string(progress.file) + "/" + std::to_string(progress.files) + ") " +
               progress.fileName + " " + std::to_string(FilePercent(progress)) + "% " +
               GroupedDigits(progress.rows) + " lines";
    case ImportProgress::Step::Indexing:
        return "Indexing the names... " + GroupedDigits(progress.rows) + " lines";
    case ImportProgress::Step::Saving:
        return "Saving the index...";
    }
    return {};
}

// Progress of an import on stderr: redrawn in place on a terminal (at most ten times a second),
// otherwise a line at each tenth of a file and at each step.
class ImportProgressView {
public:
    ImportProgressView()
        : terminal_(::isatty(STDERR_FILENO) == 1),
          throttle_(terminal_ ? ImportProgressThrottle::Every(std::chrono::milliseconds(100))
                              : ImportProgressThrottle::ByTenths()) {}

    void Show(const ImportProgress& progress) {
        if (!throttle_.Due(progress))
            return;
        const std::string text = ImportProgressText(progress);
        if (terminal_)
            std::cerr << '\r' << text << "\x1b[K" << std::flush;
        else
            std::cerr << text << '\n';
        shown_ = true;
    }

    void End() {
        if (terminal_ && shown_)
            std::cerr << '\n';
        shown_ = false;
    }

private:
    bool terminal_;
    ImportProgressThrottle throttle_;
    bool shown_ = false;
};

void PrintInfo(std::ostream& out, const IndexInfo& info) {
    out << "  full file of     " << DisplayDate(info.fullDate) << '\n'
        << "  last diff of     " << (info.diffDate.empty() ? "(none)" : DisplayDate(info.diffDate)) << '\n'
        << "  corporations     " << GroupedDigits(static_cast<std::uint64_t>(info.corporations)) << '\n'
        << "  made from:\n";
    for (const auto& source : info.sources) {
        out << "    " << source.name << "  " << (source.kind == BulkKind::Diff ? "diff" : "full") << "  "
            << DisplayDate(source.date) << "  " << GroupedDigits(source.rows) << " lines\n";
    }
    out << kBulkDataSource << '\n' << kBulkDataProcessed << '\n';
}

} // namespace

int RunImport(const CliOptions& options) {
    InstanceLock lock;
    if (!lock.Acquired()) {
        std::cerr << "Another Quorrel is running; only one may run at a time.\n";
        return kExitOtherInstance;
    }
    std::vector<std::filesystem::path> files(options.bulkFiles.begin(), options.bulkFiles.end());
    const auto indexFile = CorpIndexFile();
    ImportProgressView view;
    const auto started = Clock::now();
    try {
        const IndexInfo info = ImportBulkFiles(
            files,
            indexFile,
            [&view](const ImportProgress& progress) { view.Show(progress); },
            [] { return stopSignal != 0; });
        view.End();
        const auto seconds = std::chrono::duration<double>(Clock::now() - started).count();
        std::cerr << "The index " << indexFile.string() << " is up to date ("
                  << static_cast<int>(seconds + 0.5) << " s):\n";
        PrintInfo(std::cerr, info);
        return kExitDone;
    } catch (const ImportRefused& refusal) {
        view.End();
        std::cerr << refusal.what() << '\n';
        return kExitUsage;
    } catch (const ImportFailed& failure) {
        view.End();
        std::cerr << failure.what() << "\nNothing was imported; the index is as it was.\n";
        return kExitListOrDatabase;
    }
}

int ShowIndexInfo() {
    const auto indexFile = CorpIndexFile();
    try {
        const CorpIndex index(indexFile);
        std::error_code error;
        const auto size = std::filesystem::file_size(indexFile, error);
        std::cout << "Index of the register's bulk files: " << indexFile.string() << " ("
                  << GroupedDigits(size / (1024 * 1024)) << " MiB)\n";
        PrintInfo(std::cout, index.Info());
        return kExitDone;
    } catch (const IndexMissing& missing) {
        std::cerr << missing.what() << '\n' << kHowToMakeAnIndex << '\n';
        return kExitListOrDatabase;
    } catch (const IndexError& failure) {
        std::cerr << failure.what() << '\n';
        return kExitListOrDatabase;
    }
}

} // namespace quorrel::cli
