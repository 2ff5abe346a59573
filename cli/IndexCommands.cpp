/*
 * Carries out --import and --index-info, each turning its outcome into a message and an exit code.
 * RunImport passes the bulk files to ImportBulkFiles with two callbacks: one draws progress
 * through ImportProgressView, the other reports the stop flag that the signal handler sets. Each
 * refusal or failure maps to its own message and exit code. ShowIndexInfo opens the index, prints
 * its header and contents, and then notes any new index file left beside it.
 */
#include "cli/IndexCommands.h"

#include "cli/BatchRun.h"
#include "cli/CliTexts.h"
#include "engine/DataPaths.h"
#include "offline/BulkImport.h"

#include <chrono>
#include <iostream>
#include <unistd.h>

namespace quorrel::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Progress of an import on stderr: redrawn in place on a terminal (at most ten times a second),
// otherwise a line at each tenth of a file and at each step.
class ImportProgressView {
public:
    // A terminal is redrawn every 100 ms at most. Any other stderr gets a line only at each tenth
    // of a file, so logs stay short.
    ImportProgressView()
        : terminal_(::isatty(STDERR_FILENO) == 1),
          throttle_(terminal_ ? ImportProgressThrottle::Every(std::chrono::milliseconds(100))
                              : ImportProgressThrottle::ByTenths()) {}

    void Show(const ImportProgress& progress) {
        if (!throttle_.Due(progress))
            return;
        const std::string text = ImportProgressText(progress);
        // The "\r" returns to the start of the line, and "\x1b[K" erases whatever is left there,
        // so a shorter text leaves no tail of a longer one.
        if (terminal_)
            std::cerr << '\r' << text << "\x1b[K" << std::flush;
        else
            std::cerr << text << '\n';
        shown_ = true;
    }

    // Finishes the redrawn line so that the next message starts on its own line. A view that
    // showed nothing, or that does not write to a terminal, prints nothing here.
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

// A new index left beside the index by an import that did not finish.
void PrintLeftover(std::ostream& out, const std::filesystem::path& indexFile) {
    std::error_code error;
    const auto leftover = NewIndexFile(indexFile);
    // When no leftover exists, or it cannot be examined, nothing is printed.
    if (!std::filesystem::is_regular_file(leftover, error))
        return;
    const auto size = std::filesystem::file_size(leftover, error);
    // A size that cannot be read is shown as 0 MiB.
    out << LeftoverIndexText(leftover, error ? 0 : size) << '\n';
}

} // namespace

int RunImport(const CliOptions& options) {
    std::vector<std::filesystem::path> files(options.bulkFiles.begin(), options.bulkFiles.end());
    const auto indexFile = CorpIndexFile();
    ImportProgressView view;
    const auto started = Clock::now();
    try {
        // The stop check reads stopSignal, so Ctrl-C or SIGTERM makes the import give up.
        const IndexInfo info = ImportBulkFiles(
            files,
            indexFile,
            [&view](const ImportProgress& progress) { view.Show(progress); },
            [] { return stopSignal != 0; },
            ImportChoices{options.replace, {}});
        // Every branch closes the progress line before printing, so the message is not appended to
        // a half-drawn progress line.
        view.End();
        const auto seconds = std::chrono::duration<double>(Clock::now() - started).count();
        std::cerr << IndexUpToDateText(indexFile, seconds) << '\n' << IndexInfoText(info);
        return kExitDone;
    } catch (const ImportNarrowsIndex& refusal) {
        view.End();
        std::cerr << refusal.what() << '\n' << kReplaceHint << '\n';
        return kExitUsage;
    } catch (const ImportRefused& refusal) {
        view.End();
        std::cerr << refusal.what() << '\n';
        return kExitUsage;
    } catch (const ImportFailed& failure) {
        view.End();
        // A failure adds that the index is unchanged, then exits with 3.
        std::cerr << failure.what() << '\n' << kNothingImportedMessage << '\n';
        return kExitListOrDatabase;
    }
}

int ShowIndexInfo() {
    const auto indexFile = CorpIndexFile();
    try {
        const CorpIndex index(indexFile);
        std::error_code error;
        const auto size = std::filesystem::file_size(indexFile, error);
        std::cout << IndexHeaderText(indexFile, size) << '\n' << IndexInfoText(index.Info());
        // A leftover is mentioned even when the index itself opened and printed without trouble.
        PrintLeftover(std::cout, indexFile);
        return kExitDone;
    } catch (const IndexMissing& missing) {
        std::cerr << missing.what() << '\n' << kHowToMakeAnIndex << '\n';
        PrintLeftover(std::cerr, indexFile);
        return kExitListOrDatabase;
    } catch (const IndexError& failure) {
        std::cerr << failure.what() << '\n';
        PrintLeftover(std::cerr, indexFile);
        return kExitListOrDatabase;
    }
}

} // namespace quorrel::cli
