#pragma once

// One run of the batch tool: the checks the window makes before a run, then the run itself with
// progress on stderr.

#include "cli/CliOptions.h"

#include <csignal>

namespace quorrel::cli {

enum ExitCode {
    kExitDone = 0,
    kExitOtherInstance = 1,
    kExitUsage = 2,
    kExitListOrDatabase = 3,
    kExitOutputFile = 4,
    kExitSiteUnreachable = 5,
    kExitFailed = 6,
    kExitStopped = 130,
};

// Set from a signal handler; the run stops after the row in progress once it is non-zero.
extern volatile std::sig_atomic_t stopSignal;

// Checks, runs and reports; returns the exit code. The caller holds the lock of the data folder.
int RunBatch(const CliOptions& options);

} // namespace quorrel::cli
