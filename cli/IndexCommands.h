#pragma once

// The batch tool's commands for the local index of the register's bulk files: --import and
// --index-info.

#include "cli/CliOptions.h"

namespace quorrel::cli {

// Imports the bulk files of options.bulkFiles; returns the exit code (0 done, 2 refused, 3 failed or
// cancelled: the index is then as it was). The caller holds the lock of the data folder.
int RunImport(const CliOptions& options);

// Prints what the index holds; returns the exit code (3 when there is none or it cannot be read). The
// caller holds the lock of the data folder.
int ShowIndexInfo();

} // namespace quorrel::cli
