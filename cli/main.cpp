// quorrel-cli: the lookup engine of Quorrel without the window, for scripts and servers.

#include "cli/BatchRun.h"
#include "cli/CliOptions.h"
#include "cli/CliTexts.h"
#include "cli/IndexCommands.h"
#include "engine/DataFolderLock.h"

#include <csignal>
#include <cstring>
#include <iostream>

namespace {

// Only async-signal-safe work here: the first signal asks the run to stop after its row, a
// second one ends the program the default way.
extern "C" void OnStopSignal(int signal) {
    if (quorrel::cli::stopSignal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    quorrel::cli::stopSignal = signal;
}

void InstallStopHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace quorrel::cli;
    // Past a file size limit (ulimit -f) a write then fails with EFBIG, which the import and the run
    // report as a full disk and clean up after, instead of the signal ending the program on the spot.
    std::signal(SIGXFSZ, SIG_IGN);
    CliOptions options;
    try {
        options = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << kProgramPrefix << error.what() << '\n' << kUsageHint << '\n';
        return kExitUsage;
    }
    if (options.help) {
        std::cout << HelpText();
        return kExitDone;
    }
    if (options.version) {
        std::cout << VersionText();
        return kExitDone;
    }
    InstallStopHandlers();
    try {
        // Every command uses the files of the data folder, from its first check to its end.
        const quorrel::DataFolderLock lock(quorrel::CurrentDataLayout());
        if (lock.Status() == quorrel::FileLock::State::HeldElsewhere) {
            std::cerr << DataFolderInUseText(lock.Folder()) << '\n';
            return kExitOtherInstance;
        }
        if (!lock.Acquired()) {
            std::cerr << DataFolderLockProblemText(lock.Folder(), lock.Problem()) << '\n';
            return kExitFailed;
        }
        if (options.import)
            return RunImport(options);
        if (options.indexInfo)
            return ShowIndexInfo();
        return RunBatch(options);
    } catch (const std::exception& error) {
        std::cerr << kProgramPrefix << error.what() << '\n';
        return kExitFailed;
    }
}
