/*
 * Answers a row by its corporate number. The number's form and check digit are checked first, then
 * the index is asked by the number's integer value. A corporation that is found has its name and
 * address converted to cp932 for the row, with notes when it is closed or when cp932 could not
 * hold a character.
 */
#include "offline/NumberLookup.h"

#include "base/Cp932Text.h"
#include "offline/CheckDigit.h"

#include <algorithm>

namespace quorrel {

namespace {

// cp932 of a register text, and whether a character was lost on the way.
std::string ToCp932(const std::string& utf8, bool& lossy) {
    std::string text = cp932::FromUtf8(utf8);
    // FromUtf8 writes '?' for a character cp932 lacks. Comparing the counts of '?' tells a
    // replaced character from a '?' the text already had. lossy is only ever set, so one flag
    // covers both name and address.
    if (std::count(text.begin(), text.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
        lossy = true;
    return text;
}

} // namespace

NumberResult LookUpNumber(CorpIndex& index, std::string_view number) {
    NumberResult result;
    // These defaults, not found with no candidates, are what each early return reports.
    result.report.state = LookupState::NumberNotFound;
    result.report.candidates = 0;
    if (!HasThirteenDigits(number)) {
        result.report.note = cp932::FromUtf8("法人番号が13桁の数字ではない");
        return result;
    }
    if (!IsCorporateNumber(number)) {
        result.report.note = cp932::FromUtf8("法人番号の検査用数字が合わない");
        return result;
    }
    // After both checks the text is 13 digits, which the index takes as an integer.
    const auto corporation = index.ByNumber(std::stoll(std::string(number)));
    if (!corporation)
        return result;

    bool lossy = false;
    result.found = true;
    result.name = ToCp932(corporation->name, lossy);
    result.address =
        ToCp932(corporation->address.empty() ? corporation->outside : corporation->address, lossy);
    result.report.state = LookupState::NumberFound;
    result.report.candidates = 1;
    if (!corporation->closeDate.empty())
        result.report.note = ClosedNote(*corporation);
    if (lossy)
        result.report.note = JoinNotes(result.report.note, LostCharactersNote());
    return result;
}

} // namespace quorrel
