/*
 * Searches the site for one row's corporate number: SearchCorpNo fetches the top page into the
 * scratch file, reads a form token from it with FindFormToken, posts a body built by
 * SearchFormBody with the normalised name and any prefecture and city codes, and scans the answer
 * with ScanResultList. Address splitting and code lookups go through context.Synchronize, and each
 * request is followed by a fixed pause. The scans poll StopCheck after each line, so a termination
 * ends them early.
 */
#include "engine/SiteSearch.h"

#include "base/Cp932Text.h"
#include "base/PlainText.h"
#include "engine/AddressSplit.h"
#include "engine/CompanyName.h"
#include "web/SiteAddress.h"
#include "web/Unicommon.h"

#include <chrono>
#include <thread>

namespace quorrel {

namespace {

// SearchFormBody appends these in order: the token parameter name, the token, then the fixed
// fields.
constexpr std::string_view kTokenParameter =
    "&jp.go.nta.houjin_bangou.framework.web.common.CNSFWTokenProcessor.request.token=";
constexpr std::string_view kFixedFields =
    "&houzinNmShTypeRbtn=2&_kanaCkbx=on&_noconvCkbx=on&_enCkbx=on&houzinAddrShTypeRbtn=1"
    "&houzinNoShSonotaZyoukenSts=0&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on"
    "&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_historyCkbx=on&_hideCkbx=on"
    "&closeCkbx=1&_closeCkbx=on&_chgYmdShTargetCkbx=on&chgYmdEyFromLst=000&chgYmdMFromLst=00"
    "&chgYmdDFromLst=00&chgYmdEyToLst=000&chgYmdMToLst=00&chgYmdDToLst=00&orderRbtn=1&houzinKdRbtn=0"
    "&_historyCkbx=on&orderRbtnEn=1&searchFlg=1&preSyousaiScreenId=KJSCR0101010";
constexpr std::string_view kSearchPath = "/kensaku-kekka.html";
// This attribute text tells a result row's header cell from other "<th" lines; a line holding
// kReadingMarker shifts the offsets in ScanResultList.
constexpr std::string_view kRowHeaderMarker = "=\"row\"";
constexpr std::string_view kReadingMarker = "furigana";

// The site is asked at a fixed, gentle pace: these pauses follow every request, however fast the
// answer came.
constexpr auto kPauseAfterRequest = std::chrono::milliseconds(300);

// Removes every occurrence of an ASCII word, letter case ignored, at character boundaries only.
std::string RemoveIgnoringCase(std::string_view text, std::string_view word) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A word longer than the rest of the text cannot match, so the loop just copies the
        // remaining characters.
        bool match = text.size() - pos >= word.size();
        for (std::size_t i = 0; match && i < word.size(); ++i)
            match = AsciiLower(text[pos + i]) == AsciiLower(word[i]);
        if (match) {
            pos += word.size();
            continue;
        }
        // Copying whole cp932 characters keeps a trail byte from being matched as an ASCII letter;
        // example: "VALUE=abc" without "value=" gives "abc".
        const std::size_t length = cp932::CharLength(text, pos);
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

// searchName is normalised and holds no space; the result's name is compared without its spaces too.
bool NameAndPrefectureMatch(std::string_view resultName, std::string_view searchName,
                            std::string_view rowPref, const std::string& addressLine) {
    if (!cp932::SameName(WithoutSpaces(resultName), searchName))
        return false;
    // Tags are stripped from the raw address line before the prefecture is looked for.
    return rowPref.empty() || cp932::Contains(CleanLine(addressLine), rowPref);
}

} // namespace

std::string FormEncode(std::string_view bytes) {
    return EscapeBytes(bytes, "!$'()*-._@", '+');
}

std::string SearchFormBody(std::string_view token, std::string_view searchName) {
    std::string body;
    body.append(kTokenParameter).append(token).append(kFixedFields);
    // searchName is cp932; the site receives it as UTF-8.
    body.append("&houzinNmTxtf=").append(FormEncode(cp932::ToUtf8(searchName)));
    return body;
}

std::string FindFormToken(const std::vector<std::string>& lines, const StopCheck& stop) {
    for (const auto& line : lines) {
        if (TrimmedStartsWith(line, "<fo") && cp932::Contains(line, "houjin_bangou")) {
            // Only the first token line counts, whether it holds a token or not.
            const std::string text = cp932::FromUtf8(cp932::Trim(line));
            // Example: rest "value="xyz" />" is cut at the slash, loses "value=" and its quotes,
            // and is trimmed to "xyz".
            const std::size_t value = cp932::Find(text, "value=");
            if (value == std::string::npos)
                return {};
            const std::string_view rest = std::string_view(text).substr(value);
            const std::size_t slash = cp932::Find(rest, "/");
            if (slash == std::string::npos)
                return {};
            const std::string token = RemoveIgnoringCase(rest.substr(0, slash), "value=");
            return cp932::Trim(cp932::ReplaceAll(token, "\"", ""));
        }
        if (stop())
            return {};
    }
    return {};
}

std::optional<std::string> ScanResultList(const std::vector<std::string>& lines, std::string_view searchName,
                                          std::string_view rowPref, const StopCheck& stop) {
    // The result table is served one element per line: each value sits at a fixed offset from the
    // row-header line (number +1, name +7, address +12) or, when line +7 is a reading line, from
    // there on two lines later (name +9, address +14). A reading line itself names the company at
    // +2 and its address at +7.
    std::string currentCorpNo;
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        if (TrimmedStartsWith(line, "<th")) {
            // i + 14 < count makes sure the lines of both layouts exist, the farthest being the
            // address at +14.
            if (cp932::Contains(line, kRowHeaderMarker) && i + 14 < count) {
                // Kept across iterations, so a later reading-line match returns the number of the
                // last row header seen.
                currentCorpNo = CleanLine(lines[i + 1]);
                // Example: with "furigana" at i+7 the name is read at i+9 and the address at i+14,
                // else at i+7 and i+12.
                const std::size_t nameOffset = cp932::Contains(lines[i + 7], kReadingMarker) ? 9 : 7;
                if (NameAndPrefectureMatch(
                        CleanLine(lines[i + nameOffset]), searchName, rowPref, lines[i + nameOffset + 5]))
                    return currentCorpNo;
            }
        } else if (TrimmedStartsWith(line, "<di") && cp932::Contains(line, kReadingMarker) && i + 7 < count) {
            if (NameAndPrefectureMatch(CleanLine(lines[i + 2]), searchName, rowPref, lines[i + 7]))
                return currentCorpNo;
        }
        if (stop())
            return std::nullopt;
    }
    return std::nullopt;
}

SiteAnswer SearchCorpNo(RowFields& row, LookupContext& context) {
    const StopCheck stop = [&context] { return context.Terminated(); };
    const auto& scratch = context.ScratchFile();
    const auto& cookie = context.SiteCookie();

    // The store is used only on the front end's thread, so the split is run there.
    context.Synchronize([&] { SplitAddress(row, context.Store()); });

    const HttpResult top = HttpGetToFile(CurrentSite().baseUrl, scratch, cookie, stop);
    std::this_thread::sleep_for(kPauseAfterRequest);
    // The top page is the first request of this call, so no earlier response counts.
    if (top != HttpResult::Complete)
        return AnswerOf(top, false);

    const std::string token = FindFormToken(LoadPageLines(scratch), stop);
    // Without a token no search is posted; the row stays unmatched yet is reported as answered.
    if (token.empty() || context.Terminated())
        return SiteAnswer::Answered;

    const std::string searchName = NormaliseCompanyName(row.RowName);
    std::string body = SearchFormBody(token, searchName);
    if (!row.RowPref.empty()) {
        // RowCode is a shared result slot: a prefecture code is appended only when found, and the
        // city lookup then reuses the same slot.
        context.Synchronize([&] { LookupAreaCode(row, context.Store()); });
        if (!row.RowCode.empty())
            body.append("&prefectureLst=").append(row.RowCode);
    }
    if (!row.RowCity.empty()) {
        context.Synchronize([&] { LookupCityCode(row, context.Store()); });
        if (!row.RowCode.empty())
            body.append("&cityLst=").append(row.RowCode);
    }
    body.append("&houzinNoShTyoumeSts=0");

    const HttpResult post = HttpPostToFile(body, scratch, std::string(kSearchPath), cookie, stop);
    std::this_thread::sleep_for(kPauseAfterRequest);
    // The top page did respond, hence respondedBefore is true.
    if (post != HttpResult::Complete)
        return AnswerOf(post, true);

    const auto lines = LoadPageLines(scratch);
    if (const auto corpNo = ScanResultList(lines, searchName, row.RowPref, stop)) {
        row.RowCorpNo = *corpNo;
        row.RowSourceUrl = DetailPageUrl(*corpNo);
    }
    // Answered whether or not a result matched; the caller tells a match by RowSourceUrl.
    return SiteAnswer::Answered;
}

} // namespace quorrel
