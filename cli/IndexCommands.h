#pragma once

// The batch tool's commands for the local index of the register's bulk files: --import and
// --index-info.

#include "cli/CliOptions.h"

namespace quorrel::cli {

// Imports the bulk files of options.bulkFiles; returns the exit code (0 done, 1 another Quorrel
// runs, 2 refused, 3 failed or cancelled: the index is then as it was).
int RunImport(const CliOptions& options);

// Prints what the index holds; returns the exit code (3 when there is none or it cannot be read).
int ShowIndexInfo();

} // namespace quorrel::cli
