/*
 * Turns a test's launch description into a child process. LaunchIn fills a CliLaunch; StartProcess
 * forks and executes it with a merged environment and its output in files. One of the
 * WaitForProcess overloads then reaps the child and turns its status into an exit code.
 */
#include "tests/support/CliProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quorrel::test {

namespace {

// The program as execve needs it: a name without a slash is looked up on PATH.
std::string ProgramPath(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return name;
    // With PATH unset the search uses /usr/bin and then /bin. If no folder holds an executable of
    // that name, the name comes back unchanged, execve fails in the child, and the child ends with
    // 127.
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // The <= gives one last pass after the final colon, so with PATH /a:/b the name tool is tried
    // as /a/tool and then /b/tool.
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return name;
}

} // namespace

CliLaunch LaunchIn(const std::filesystem::path& folder, const std::string& program,
                   const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment) {
    CliLaunch launch;
    launch.command = {program};
    launch.command.insert(launch.command.end(), arguments.begin(), arguments.end());
    launch.environment = environment;
    launch.stdoutFile = folder / "stdout.txt";
    launch.stderrFile = folder / "stderr.txt";
    return launch;
}

pid_t StartProcess(const CliLaunch& launch) {
    std::vector<std::string> args = launch.launcher;
    args.insert(args.end(), launch.command.begin(), launch.command.end());
    std::map<std::string, std::string> variables;
    // The test's environment goes in first and launch.environment is written over it, so a
    // variable named in both takes the launch's value.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& [name, value] : launch.environment)
        variables[name] = value;
    std::vector<std::string> envTexts;
    for (const auto& [name, value] : variables)
        envTexts.push_back(name + "=" + value);
    // argv and envp point into args and envTexts, which must live until execve.
    std::vector<char*> argv, envp;
    for (auto& text : args)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    for (auto& text : envTexts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    const std::string program = ProgramPath(args.front());
    const std::string out = launch.stdoutFile.string();
    const std::string err = launch.stderrFile.string();

    // Everything is made ready before the fork: the child only opens, limits and executes.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // If a file cannot be opened or cannot replace stdout or stderr, the child ends with 127, as
    // it does after a failed execve.
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 || ::dup2(errFd, STDERR_FILENO) < 0)
        ::_exit(127);
    if (launch.fileSizeLimit) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child; the soft and hard limits are the same.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*launch.fileSizeLimit, *launch.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
}

namespace {

int ExitCodeOf(int status) {
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int WaitForProcess(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return ExitCodeOf(status);
}

std::optional<int> WaitForProcess(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (pid > 0) {
        // WNOHANG makes waitpid return 0 while the child runs, so the loop polls every 10 ms.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return ExitCodeOf(status);
        if (ended < 0)
            return -1;
        // At the deadline the child is killed and then reaped, so it leaves no zombie behind.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

} // namespace quorrel::test
