#include "tests/support/StandInSite.h"

#include "web/SiteAddress.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorrel::test {
namespace {

const std::filesystem::path kSiteFolder = std::filesystem::path(QUORREL_SOURCE_DIR) / "tests" / "site";

// Owns one file descriptor.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    // Closing the descriptor and setting it to -1 makes a later Reset or the destructor do
    // nothing, so an end can be closed early.
    void Reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Runs argv[0] with argv, its stdout going to stdoutFd when that is not negative; returns the pid.
pid_t Spawn(const std::vector<std::string>& args, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp looks argv[0] up on PATH and returns an error number rather than setting errno;
    // the child gets this process's environment.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    // waitpid is retried when a signal interrupts it, and the raw status is returned for the
    // WIFEXITED family of macros.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Reads one line from fd, giving up after timeout.
std::string ReadLine(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    char c = 0;
    while (true) {
        // The time left is recomputed on every pass, so the whole line, not each byte, must arrive
        // within timeout; a poll timeout loops back here and throws.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("the stand-in site did not report READY in time");
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        // Reading one byte at a time takes nothing past the newline out of the pipe.
        const ssize_t got = ::read(fd, &c, 1);
        if (got <= 0)
            throw std::runtime_error("the stand-in site ended before it was ready");
        if (c == '\n')
            return line;
        line += c;
    }
}

// The libcurl write callback appends the bytes to the std::string given as target. It returns
// their count, because any other value makes curl abort the transfer.
size_t AppendTo(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::string UrlEncoded(const std::string& text) {
    std::string out;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Bytes are taken as unsigned char, so isalnum never sees a negative value and bytes from 0x80
    // up become two hex digits. Unreserved characters stay as they are, so /a b becomes %2Fa%20b.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // A final newline adds no empty element, but an empty line inside does: a, newline, newline, b
    // gives a, an empty string and b. Carriage returns stay in their lines.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

int ClosedPort() {
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back. The socket
    // never listens and is closed at once.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

StandInSite::StandInSite() : StandInSite(Options{}) {}

StandInSite::StandInSite(const Options& options) {
    try {
        // A constructor that throws runs no destructor, so a server that was already spawned is
        // stopped here before the exception goes on.
        Start(options);
    } catch (...) {
        Stop();
        throw;
    }
}

StandInSite::~StandInSite() {
    Stop();
}

StandInSite& StandInSite::Shared() {
    // These function-local statics start the site and export its address on the first call only;
    // setenv overwrites any existing values.
    static StandInSite site;
    static const bool exported = [] {
        ::setenv("QUORREL_SITE_URL", site.BaseUrl().c_str(), 1);
        ::setenv("QUORREL_CA_BUNDLE", site.CaBundle().c_str(), 1);
        return true;
    }();
    (void)exported;
    // CurrentSite() reads the environment only once: if something asked for it before, requests
    // would go elsewhere, possibly to the real site. Refuse rather than let that happen.
    if (CurrentSite().baseUrl != site.BaseUrl())
        throw std::logic_error("the site address was read before the stand-in site was started; call "
                               "StandInSite::Shared() before the first request of the process");
    return site;
}

std::filesystem::path StandInSite::CaBundle() const {
    return folder_ / "ca.pem";
}

void StandInSite::Start(const Options& options) {
    const pid_t maker =
        Spawn({"sh", (kSiteFolder / "make_test_ca.sh").string(), folder_.Path().string()}, -1);
    const int status = WaitFor(maker);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("make_test_ca.sh failed");

    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of programs started later; the dup2 in Spawn gives the
    // server the write end as its stdout only.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for the stand-in site");
    Fd readEnd(pipeFds[0]);
    Fd writeEnd(pipeFds[1]);

    // Port 0 leaves the choice of port to the server, which reports it on its first line.
    std::vector<std::string> args = {QUORREL_PYTHON,
                                     (kSiteFolder / "standin_site.py").string(),
                                     "--cert",
                                     (folder_ / "server.pem").string(),
                                     "--key",
                                     (folder_ / "server.key").string(),
                                     "--port",
                                     "0",
                                     "--log",
                                     (folder_ / "requests.log").string()};
    if (!options.expectCookie.empty()) {
        args.push_back("--expect-cookie");
        args.push_back(options.expectCookie);
    }
    pid_ = Spawn(args, writeEnd.Get());
    // The parent's write end is closed so that ReadLine sees end of file when the server exits,
    // instead of waiting out the timeout.
    writeEnd.Reset();

    const std::string line = ReadLine(readEnd.Get(), std::chrono::seconds(30));
    constexpr std::string_view kReady = "READY ";
    if (line.rfind(kReady, 0) != 0)
        throw std::runtime_error("unexpected first line from the stand-in site: " + line);
    port_ = std::stoi(line.substr(kReady.size()));
    baseUrl_ = "https://127.0.0.1:" + std::to_string(port_) + "/";
}

void StandInSite::Stop() noexcept {
    // pid_ is set back to -1, so a second call does nothing.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        WaitFor(pid_);
        pid_ = -1;
    }
}

std::string StandInSite::Fetch(const std::string& pathAndQuery) const {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw std::runtime_error("curl_easy_init failed");
    const std::string url = baseUrl_ + pathAndQuery;
    const std::string ca = CaBundle().string();
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca.c_str());
    // An empty proxy turns off any proxy taken from the environment, so the request goes straight
    // to 127.0.0.1.
    curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &AppendTo);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl.get());
    long status = 0;
    // The status is read even after a failed transfer, and it stays 0 when no answer came.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK || status != 200)
        throw std::runtime_error("stand-in site: GET " + url + " failed: " + curl_easy_strerror(result) +
                                 ", status " + std::to_string(status));
    return body;
}

std::vector<std::string> StandInSite::Violations() const {
    return Lines(Fetch("__test/violations.txt"));
}

std::string StandInSite::Requests() const {
    return Fetch("__test/requests");
}

std::string StandInSite::LastRequest(const std::string& pathPrefix) const {
    return Fetch("__test/last-request?path=" + UrlEncoded(pathPrefix));
}

std::vector<std::string> StandInSite::IssuedCookies() const {
    return Lines(Fetch("__test/issued-cookies.txt"));
}

void StandInSite::Reset() const {
    Fetch("__test/reset");
}

void StandInSite::Plan(const std::string& path, const std::vector<std::string>& steps) const {
    std::string joined;
    for (const auto& step : steps)
        joined += (joined.empty() ? "" : ",") + step;
    // The steps go as one comma-joined, encoded parameter, so drop and ok become drop%2Cok; any
    // answer other than ok means an unknown step.
    if (Fetch("__test/plan?path=" + UrlEncoded(path) + "&steps=" + UrlEncoded(joined)) != "ok")
        throw std::invalid_argument("the stand-in site does not know one of the steps " + joined);
}

void StandInSite::ExpectCookie(const std::string& text) const {
    // The answer body is ignored, but Fetch still throws when the status is not 200.
    Fetch("__test/expect-cookie?text=" + UrlEncoded(text));
}

} // namespace quorrel::test
