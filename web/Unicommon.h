#pragma once

// Text helpers for page lines and list cells, and the two HTTP operations that fetch pages of the
// site into a file. Texts are cp932 byte strings.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quorrel {

// Removes every tag ("<" up to the first ">" after it) from one line; no space is left in its place.
std::string StripTags(std::string_view text);

// Turns full-width digits, parentheses, the ideographic space, the two hyphens and the ASCII "?"
// into ASCII (16 fixed replacements, character-aware).
std::string NarrowDigitsAndSigns(std::string_view text);

// Asked between the pieces of a transfer; returning true abandons the request.
using AbandonCheck = std::function<bool()>;

// GET of an absolute URL; the body goes to filePath. The file is created or truncated only once a
// response has arrived. Returns whether an HTTP response (of any status) arrived.
bool HttpGetToFile(const std::string& url, const std::filesystem::path& filePath, const std::string& cookieText,
                   const AbandonCheck& abandon = {});

// POST of a form body to a path of the site ("/kensaku-kekka.html"); otherwise as HttpGetToFile.
bool HttpPostToFile(const std::string& body, const std::filesystem::path& filePath, const std::string& path,
                    const std::string& cookieText, const AbandonCheck& abandon = {});

} // namespace quorrel
