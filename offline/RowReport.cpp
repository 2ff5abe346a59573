/*
 * Builds the cp932 texts of a row's report: the state's label, a closed corporation's note, the
 * note for lost characters, and two notes joined. Each fixed text is converted once, on first use.
 */
#include "offline/RowReport.h"

#include "base/Cp932Text.h"

#include <array>

namespace quorrel {

const std::string& LookupStateText(LookupState state) {
    // The state's value indexes this array, so the entries must follow the order of LookupState.
    static const std::array<std::string, kLookupStateCount> kTexts = {
        cp932::FromUtf8("一致"),
        cp932::FromUtf8("一致（閉鎖）"),
        cp932::FromUtf8("複数候補"),
        cp932::FromUtf8("該当なし"),
        cp932::FromUtf8("番号一致"),
        cp932::FromUtf8("番号なし"),
        cp932::FromUtf8("対象外"),
    };
    return kTexts[static_cast<std::size_t>(state)];
}

std::string ClosedNote(const Corporation& corporation) {
    static const std::string kClosed = cp932::FromUtf8("閉鎖 ");
    static const std::string kSuccessor = cp932::FromUtf8(" 承継 ");
    // The close date is converted like the labels, so the whole note is cp932.
    std::string note = kClosed + cp932::FromUtf8(corporation.closeDate);
    if (corporation.successor)
        note += kSuccessor + FormatCorporateNumber(*corporation.successor);
    return note;
}

const std::string& LostCharactersNote() {
    static const std::string kNote = cp932::FromUtf8("cp932にない文字は?で出力");
    return kNote;
}

std::string JoinNotes(const std::string& first, const std::string& second) {
    // An empty side adds no separator.
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    return first + "; " + second;
}

} // namespace quorrel
