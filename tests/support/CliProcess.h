#pragma once

// Starts the batch tool (or any program) for an end-to-end test: with the test's environment and a
// few variables of its own, output into files, optionally behind a launcher (unshare -n ...) and with
// a file size limit that stands in for a full disk.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace quorrel::test {

struct CliLaunch {
    std::vector<std::string> command;               // the program and its arguments
    std::vector<std::string> launcher;              // put in front of the command, when given
    std::map<std::string, std::string> environment; // set over the test's own environment
    std::filesystem::path stdoutFile;
    std::filesystem::path stderrFile;
    // Writes past this many bytes fail with EFBIG (SIGXFSZ is ignored), as on a full disk.
    std::optional<rlim_t> fileSizeLimit;
};

// program with arguments and the given variables, its output going to stdout.txt and stderr.txt in
// folder.
CliLaunch LaunchIn(const std::filesystem::path& folder, const std::string& program,
                   const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment);

// The child's process id; -1 when it cannot be started.
pid_t StartProcess(const CliLaunch& launch);

// Its exit code, or 128 + the signal that ended it.
int WaitForProcess(pid_t pid);

// The same, waiting at most timeout; none when the process had to be killed (SIGKILL) for it.
std::optional<int> WaitForProcess(pid_t pid, std::chrono::milliseconds timeout);

} // namespace quorrel::test
