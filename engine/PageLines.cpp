/*
 * Turns fetched pages and request results into what the lookups use: LoadPageLines reads the
 * scratch file whole and splits it into lines, CleanLine makes one line trimmed cp932 text without
 * tags, EscapeBytes percent-encodes bytes for DetailPageUrl and form bodies, and AnswerOf folds
 * HTTP results into a SiteAnswer.
 */
#include "engine/PageLines.h"

#include "base/Cp932Text.h"
#include "engine/ListFile.h"
#include "web/SiteAddress.h"
#include "web/Unicommon.h"

#include <fstream>
#include <iterator>

namespace quorrel {

std::vector<std::string> LoadPageLines(const std::filesystem::path& file) {
    // Binary mode keeps CR bytes as stored so SplitListLines can split at CR LF, CR or LF itself;
    // a file that cannot be opened gives no lines.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return SplitListLines(text);
}

std::string CleanLine(std::string_view line) {
    return cp932::Trim(StripTags(cp932::FromUtf8(cp932::Trim(line))));
}

std::string CleanLine(std::string_view line, bool& lost) {
    // Tags hold nothing that is written: only the text between them is looked at for a loss.
    cp932::FromUtf8(StripTags(cp932::Trim(line)), lost);
    // Only lost depends on the extra conversion above; the returned text comes from the plain
    // overload.
    return CleanLine(line);
}

bool TrimmedStartsWith(std::string_view line, std::string_view start) {
    std::size_t first = 0;
    // Every byte up to 32, space and control characters alike, is skipped as blank.
    while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32)
        ++first;
    return line.substr(first).starts_with(start);
}

std::string EscapeBytes(std::string_view bytes, std::string_view kept, char spaceAs) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool letterOrDigit =
            (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        if (letterOrDigit || kept.find(c) != std::string_view::npos) {
            out += c;
        } else if (byte == ' ' && spaceAs != '\0') {
            out += spaceAs;
        } else {
            // Example: byte 0xE3 becomes "%E3", and a space becomes "%20" unless spaceAs is set,
            // as FormEncode's '+'.
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string DetailPageUrl(std::string_view baseUrl, std::string_view corpNo) {
    // The unreserved characters of a URL stay as they are.
    return std::string(baseUrl) +
           "henkorireki-johoto.html?selHouzinNo=" + EscapeBytes(cp932::ToUtf8(corpNo), "-._~");
}

std::string DetailPageUrl(std::string_view corpNo) {
    return DetailPageUrl(CurrentSite().baseUrl, corpNo);
}

// Traced: Complete gives Answered and Incomplete gives Unanswered; NoResponse gives Unanswered
// after an earlier response, else NoAnswer; NotSent gives NoRequest when nothing responded before,
// else Unanswered.
SiteAnswer AnswerOf(HttpResult last, bool respondedBefore) {
    switch (last) {
    case HttpResult::Complete:
        return SiteAnswer::Answered;
    case HttpResult::Incomplete:
        return SiteAnswer::Unanswered;
    case HttpResult::NoResponse:
        break;
    case HttpResult::NotSent:
        if (!respondedBefore)
            return SiteAnswer::NoRequest;
        break;
    }
    return respondedBefore ? SiteAnswer::Unanswered : SiteAnswer::NoAnswer;
}

} // namespace quorrel
