#pragma once

// The historical header of the site's helpers: text helpers for page lines and list cells
// (Unicommon.cpp) and the two HTTP operations that fetch pages of the site into a file
// (HttpToFile.cpp), which keep this one header. Texts are cp932 byte strings.

#include "base/Failure.h"
#include "base/StopCheck.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorrel {

// Removes every tag ("<" up to the first ">" after it) from one line; no space is left in its place.
std::string StripTags(std::string_view text);

// Turns full-width digits, parentheses, the ideographic space, the two hyphens and the ASCII "?"
// into ASCII (16 fixed replacements, character-aware).
std::string NarrowDigitsAndSigns(std::string_view text);

// How one request went.
enum class HttpResult {
    NotSent,    // the request could not be formed (a URL libcurl refuses); nothing went out
    NoResponse, // it went out and no HTTP response came back (no connection, TLS refused, time limit,
                // abandoned before the answer)
    Incomplete, // a response began but the transfer failed before its end (cut off, stalled, too many
                // redirects, abandoned); the file is left as it was
    Complete,   // the whole response arrived and its body replaced the file
};

// Whether the site answered at all: a response began, complete or not.
inline bool Responded(HttpResult result) {
    return result == HttpResult::Incomplete || result == HttpResult::Complete;
}

// The body of a response could not be stored: the file cannot be created or written (a full disk,
// a folder without write access). The file is left as it was.
class ResponseFileError : public CausedError {
public:
    using CausedError::CausedError;
};

// A request ends at the latest after this long, however slowly the site answers.
inline constexpr std::chrono::seconds kRequestTimeLimit{180};
// Redirects followed for one request at most.
inline constexpr long kMaxRedirects = 5;

// GET of an absolute URL. The body goes to filePath, window by window: of each 1000 bytes only those
// before a zero byte are kept. filePath is replaced only by a complete response; on every other end
// it is left as it was. abandon is asked between the pieces of the transfer: true abandons the
// request. Throws ResponseFileError when the body cannot be stored.
HttpResult HttpGetToFile(const std::string& url, const std::filesystem::path& filePath,
                         const std::string& cookieText, const StopCheck& abandon = {},
                         std::chrono::milliseconds timeLimit = kRequestTimeLimit);

// POST of a form body to a path of the site ("/kensaku-kekka.html"); otherwise as HttpGetToFile.
HttpResult HttpPostToFile(const std::string& body, const std::filesystem::path& filePath,
                          const std::string& path, const std::string& cookieText,
                          const StopCheck& abandon = {},
                          std::chrono::milliseconds timeLimit = kRequestTimeLimit);

} // namespace quorrel
