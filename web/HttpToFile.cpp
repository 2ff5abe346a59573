// HttpGetToFile and HttpPostToFile over libcurl: one request per call, the body streamed into a
// file, a cookie store shared by every request of the process.

#include "base/SystemFile.h"
#include "web/SiteAddress.h"
#include "web/Unicommon.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <strings.h>

namespace quorrel {
namespace {

constexpr char kUserAgent[] = "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:57.0) Gecko/20100101 Firefox/57.0";
constexpr char kCookieName[] = "MyCookie";

// The header lines of the search post, exactly as a browser of that time sent them. They replace
// curl's own Accept and Content-Type.
constexpr std::array<const char*, 6> kPostHeaders = {
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8",
    "Accept-Language: ja,en-US;q=0.7,en;q=0.3",
    "Accept-Encoding: none",
    "Content-Type: application/x-www-form-urlencoded",
    "Upgrade-Insecure-Requests: 1",
    "Connection: keep-alive",
};

// The body is written in windows of this size; a zero byte ends what is kept of its window.
constexpr std::size_t kWindow = 1000;

// A dead site must not hang a run: give up on a connection (TLS included) or a transfer that
// stalls this long.
constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStallSeconds = 60;
// How often a waiting request asks whether it should be abandoned.
constexpr int kAbandonPollMilliseconds = 100;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct ShareDeleter {
    void operator()(CURLSH* handle) const { curl_share_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using ShareHandle = std::unique_ptr<CURLSH, ShareDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("The HTTP library (libcurl) could not be initialised.");
    });
}

// The process-wide cookie store: a share handle that every request joins. Cookies the site sets
// in one response go with every later request, from either operation.
class CookieStore {
public:
    static CookieStore& Instance() {
        static CookieStore store;
        return store;
    }
    CURLSH* Handle() const { return share_.get(); }

private:
    CookieStore() : share_(curl_share_init()) {
        if (!share_)
            throw std::runtime_error("The cookie store of the HTTP library could not be created.");
        curl_share_setopt(share_.get(), CURLSHOPT_LOCKFUNC, &CookieStore::Lock);
        curl_share_setopt(share_.get(), CURLSHOPT_UNLOCKFUNC, &CookieStore::Unlock);
        curl_share_setopt(share_.get(), CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        // TLS sessions are resumed across requests: each request still opens its own connection,
        // but skips the full handshake.
        curl_share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CookieStore*>(self)->mutexes_.at(data).lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CookieStore*>(self)->mutexes_.at(data).unlock();
    }

    std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
    ShareHandle share_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Receives one response into a file beside the target ("<name>.part"), opened when the final
// response's headers are complete (not for a redirect that curl follows), and written window by
// window. Only a complete response replaces the target; the part file never outlives the request.
class BodyToFile {
public:
    BodyToFile(CURL* handle, std::filesystem::path filePath)
        : handle_(handle), filePath_(std::move(filePath)), partPath_(filePath_.string() + ".part") {
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &BodyToFile::OnHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &BodyToFile::OnBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    }
    BodyToFile(const BodyToFile&) = delete;
    BodyToFile& operator=(const BodyToFile&) = delete;
    ~BodyToFile() {
        if (file_ || !committed_) {
            file_.reset();
            std::error_code ignored; // nothing was written there when it cannot be removed
            std::filesystem::remove(partPath_, ignored);
        }
    }

    // The result of the transfer that ended with code; replaces the target when it is complete.
    // Throws ResponseFileError when the body could not be stored.
    HttpResult Finish(CURLcode code) {
        if (!writeError_.empty())
            throw ResponseFileError(writeError_, writeFailure_);
        if (code != CURLE_OK) {
            if (responseArrived_)
                return HttpResult::Incomplete;
            return code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL ? HttpResult::NotSent
                                                                                     : HttpResult::NoResponse;
        }
        if (!OpenFile())
            throw ResponseFileError(writeError_, writeFailure_);
        if (std::fclose(file_.release()) != 0)
            Fail(errno);
        std::error_code renamed;
        if (writeError_.empty())
            std::filesystem::rename(partPath_, filePath_, renamed);
        if (renamed)
            Fail(renamed.value());
        if (!writeError_.empty())
            throw ResponseFileError(writeError_, writeFailure_);
        committed_ = true;
        return HttpResult::Complete;
    }

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        // Any other count than the one given ends the transfer (CURLE_WRITE_ERROR).
        return static_cast<BodyToFile*>(self)->Header(std::string_view(data, size * count)) ? size * count
                                                                                            : 0;
    }
    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        return static_cast<BodyToFile*>(self)->Body(data, size * count) ? size * count : 0;
    }

    bool Header(std::string_view line) {
        if (line.starts_with("HTTP/")) {
            responseArrived_ = true;
            hasLocation_ = false;
        } else if (line.size() >= 9 && strncasecmp(line.data(), "Location:", 9) == 0) {
            hasLocation_ = true;
        } else if (line == "\r\n" || line == "\n") {
            long status = 0;
            curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
            const bool followed = hasLocation_ && (status == 301 || status == 302 || status == 303 ||
                                                   status == 307 || status == 308);
            if (status >= 200 && !followed)
                return OpenFile();
        }
        return true;
    }

    bool OpenFile() {
        if (!file_ && writeError_.empty()) {
            file_.reset(std::fopen(partPath_.c_str(), "wb"));
            if (!file_)
                Fail(errno);
        }
        return writeError_.empty();
    }

    void Fail(int error) {
        if (writeError_.empty()) {
            writeError_ = "The page from the site cannot be stored in " + filePath_.string() + ": " +
                          SystemReason(error) + ".";
            writeFailure_ = SystemFailure(filePath_, error);
        }
    }

    bool Body(const char* data, std::size_t size) {
        if (!OpenFile())
            return false;
        std::size_t pos = 0;
        while (pos < size) {
            if (offset_ % kWindow == 0)
                zeroInWindow_ = false;
            const std::size_t take = std::min(kWindow - offset_ % kWindow, size - pos);
            if (!zeroInWindow_) {
                const void* zero = std::memchr(data + pos, 0, take);
                const std::size_t keep =
                    zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - (data + pos))
                                    : take;
                if (std::fwrite(data + pos, 1, keep, file_.get()) != keep) {
                    Fail(errno);
                    return false;
                }
                zeroInWindow_ = zero != nullptr;
            }
            pos += take;
            offset_ += take;
        }
        return true;
    }

    CURL* handle_;
    std::filesystem::path filePath_;
    std::filesystem::path partPath_;
    FileHandle file_;
    std::string writeError_; // set by the first failure to create or write the file
    FailureDetail writeFailure_;
    bool committed_ = false;
    bool responseArrived_ = false;
    bool hasLocation_ = false;
    std::size_t offset_ = 0; // body offset of the next byte
    bool zeroInWindow_ = false;
};

// The settings both operations share: identity, cookie store, TLS, redirects, time limits.
EasyHandle NewRequest(const std::string& url, const std::string& cookieText,
                      std::chrono::milliseconds timeLimit) {
    InitialiseCurl();
    const SiteAddress& site = CurrentSite();
    EasyHandle easy(curl_easy_init());
    if (!easy)
        throw std::runtime_error("The HTTP library (libcurl) could not start a request.");
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SHARE, CookieStore::Instance().Handle());
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, ""); // the cookie engine, without a file
    if (!cookieText.empty()) {
        // A Netscape cookie line keeps "; " and "=" inside the value, so a browser's whole cookie
        // text reaches the site as one "MyCookie" for the site's host. It replaces an older value.
        const std::string line = site.host + "\tFALSE\t/\tFALSE\t0\t" + kCookieName + "\t" + cookieText;
        curl_easy_setopt(h, CURLOPT_COOKIELIST, line.c_str());
    }
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    if (!site.caBundle.empty()) {
        // The bundle is then the only trust anchor: the system's CA folder is switched off too.
        curl_easy_setopt(h, CURLOPT_CAINFO, site.caBundle.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // A site that trickles its answer is given up on too.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimit.count()));
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L); // a proxy's answer is not the site's
    return easy;
}

// Runs the request to its end, asking abandon between waits so that a stop request is honoured
// within a fraction of a second in every phase (name lookup, connect, TLS, transfer). Returns how the
// transfer ended; CURLE_ABORTED_BY_CALLBACK when it was abandoned.
CURLcode Run(CURL* easy, const StopCheck& abandon) {
    MultiHandle multi(curl_multi_init());
    if (!multi)
        throw std::runtime_error("The HTTP library (libcurl) could not start a request.");
    if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK)
        throw std::runtime_error("The HTTP library (libcurl) could not start a request.");
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi.get(), easy};

    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (running == 0)
            break;
        if (abandon && abandon())
            return CURLE_ABORTED_BY_CALLBACK;
        curl_multi_poll(multi.get(), nullptr, 0, kAbandonPollMilliseconds, nullptr);
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    }
    return CURLE_FAILED_INIT;
}

} // namespace

HttpResult HttpGetToFile(const std::string& url, const std::filesystem::path& filePath,
                         const std::string& cookieText, const StopCheck& abandon,
                         std::chrono::milliseconds timeLimit) {
    EasyHandle easy = NewRequest(url, cookieText, timeLimit);
    BodyToFile sink(easy.get(), filePath);
    curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_PROXY, ""); // never through a proxy
    return sink.Finish(Run(easy.get(), abandon));
}

HttpResult HttpPostToFile(const std::string& body, const std::filesystem::path& filePath,
                          const std::string& path, const std::string& cookieText, const StopCheck& abandon,
                          std::chrono::milliseconds timeLimit) {
    const SiteAddress& site = CurrentSite();
    // Always the site's own host and port: the base URL without its "/" and then the path.
    const std::string url =
        site.baseUrl.substr(0, site.baseUrl.size() - 1) + (path.starts_with("/") ? "" : "/") + path;
    HeaderList headers;
    for (const char* line : kPostHeaders) {
        curl_slist* longer = curl_slist_append(headers.get(), line);
        if (longer == nullptr)
            throw std::runtime_error("The HTTP library (libcurl) could not start a request.");
        if (!headers)
            headers.reset(longer); // later appends keep the same head
    }
    EasyHandle easy = NewRequest(url, cookieText, timeLimit);
    BodyToFile sink(easy.get(), filePath);
    CURL* h = easy.get();
    // The proxy of the user's environment applies (curl's default), unlike the GET.
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_REFERER, site.baseUrl.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    return sink.Finish(Run(h, abandon));
}

} // namespace quorrel
