#include "engine/DetailPage.h"

#include "base/Cp932Text.h"
#include "web/Unicommon.h"

#include <chrono>
#include <thread>

namespace quorrel {

namespace {

// At most one detail page a second goes to the site, however fast it answers.
constexpr auto kPauseAfterRequest = std::chrono::milliseconds(1000);
constexpr std::size_t kMaxValueLines = 9;

const std::string& NameLabel() {
    static const std::string kLabel = cp932::FromUtf8("商号又は名称");
    return kLabel;
}

const std::string& AddressLabel() {
    static const std::string kLabel = cp932::FromUtf8("本店又は主たる事務所の所在地");
    return kLabel;
}

// The value lines after the label line at index label, joined by single spaces. The last line of
// the page is never a value line. lost: a character of the value has no cp932 form.
std::string CollectValue(const std::vector<std::string>& lines, std::size_t label, const StopCheck& stop,
                         bool& lost) {
    lost = false;
    std::string value;
    for (std::size_t i = 1; i <= kMaxValueLines; ++i) {
        if (stop() || label + i + 1 >= lines.size())
            break;
        const std::string& line = lines[label + i];
        if (TrimmedStartsWith(line, "</d") || TrimmedStartsWith(line, "<dt"))
            break;
        const std::string piece = CleanLine(line, lost);
        if (piece.empty())
            continue;
        if (!value.empty())
            value += ' ';
        value += piece;
    }
    return cp932::Trim(value);
}

} // namespace

void ScanDetailPage(const std::vector<std::string>& lines, RowFields& row, const StopCheck& stop) {
    bool nameLost = false;
    bool addressLost = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (TrimmedStartsWith(lines[k], "<dt")) {
            // The whole line must read as the label: a label with its value on the same line is not
            // one.
            const std::string label = CleanLine(lines[k]);
            if (label == NameLabel()) {
                row.RowName = CollectValue(lines, k, stop, nameLost);
            } else if (label == AddressLabel()) {
                row.RowAddress = CollectValue(lines, k, stop, addressLost);
                break;
            }
        }
        if (stop())
            break;
    }
    row.RowPageLossy = nameLost || addressLost;
}

SiteAnswer FetchDetailPage(RowFields& row, LookupContext& context) {
    const StopCheck stop = [&context] { return context.Terminated(); };
    const std::string url = DetailPageUrl(row.RowCorpNo);
    const auto& scratch = context.ScratchFile();

    const HttpResult result = HttpGetToFile(url, scratch, context.SiteCookie(), stop);
    std::this_thread::sleep_for(kPauseAfterRequest);

    // Only a complete page is read: a cut-off one would give half an address as the whole.
    if (result == HttpResult::Complete)
        ScanDetailPage(LoadPageLines(scratch), row, stop);
    if (!row.RowName.empty())
        row.RowSourceUrl = url;
    return AnswerOf(result, false);
}

} // namespace quorrel
