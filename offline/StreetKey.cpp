#include "offline/StreetKey.h"

#include "offline/PlaceText.h"
#include "offline/UnicodeText.h"

#include <algorithm>

namespace quorrel {

namespace {

// Larger numbers than this are kept at this value; no street has them.
constexpr long kLargestNumber = 1'000'000'000L;

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

int KanjiDigit(char32_t c) {
    static constexpr std::u32string_view kDigits = U"〇一二三四五六七八九";
    const std::size_t found = kDigits.find(c);
    return found == std::u32string_view::npos ? -1 : static_cast<int>(found);
}

long KanjiUnit(char32_t c) {
    switch (c) {
    case U'十':
        return 10;
    case U'百':
        return 100;
    case U'千':
        return 1000;
    default:
        return 0;
    }
}

bool IsKanjiNumeral(char32_t c) {
    return KanjiDigit(c) >= 0 || KanjiUnit(c) > 0;
}

bool IsNumeral(char32_t c) {
    return IsDigit(c) || IsKanjiNumeral(c);
}

bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// The value of a run of digits, or of kanji numerals written with units (二十三, 百五) or digit by digit
// (一〇二).
long NumeralValue(std::u32string_view run) {
    long value = 0;
    if (IsDigit(run.front()) || std::none_of(run.begin(), run.end(), KanjiUnit)) {
        for (const char32_t c : run)
            value = std::min(kLargestNumber, value * 10 + (IsDigit(c) ? c - U'0' : KanjiDigit(c)));
        return value;
    }
    long pending = -1;
    for (const char32_t c : run) {
        if (const long unit = KanjiUnit(c)) {
            value += (pending < 0 ? 1 : pending) * unit;
            pending = -1;
        } else {
            pending = std::min(kLargestNumber, (pending < 0 ? 0 : pending * 10) + KanjiDigit(c));
        }
    }
    return std::min(kLargestNumber, value + std::max(pending, 0L));
}

// The street's characters, folded: NFKC, place-name folding, every hyphen as '-' (ー only after a
// numeral: elsewhere it is a long vowel) and every white space as ' '.
std::u32string FoldedStreet(std::string_view street) {
    const std::string normalised = NfkcText(street);
    std::u32string folded;
    for (const TextCharacter& character : Characters(normalised)) {
        const char32_t c = character.c;
        if (IsSpaceCharacter(c))
            folded += U' ';
        else if (IsHyphenCharacter(c) || c == 0x2043) // also the hyphen bullet ⁃
            folded += U'-';
        else if (c == U'ー' && !folded.empty() && IsNumeral(folded.back()))
            folded += U'-';
        else
            folded += FoldPlaceCharacter(c);
    }
    return folded;
}

class StreetReader {
public:
    explicit StreetReader(std::u32string_view text) : text_(text) {}

    // The end of the run of numerals (digits, or kanji numerals) that starts at `begin`.
    std::size_t RunEnd(std::size_t begin) const {
        const bool digits = IsDigit(text_[begin]);
        std::size_t end = begin + 1;
        while (end < text_.size() && (digits ? IsDigit(text_[end]) : IsKanjiNumeral(text_[end])))
            ++end;
        return end;
    }

    // The length of the separator mark at `at` (丁目, 番地, 番, 号, の, '-'), or 0.
    std::size_t MarkLength(std::size_t at) const {
        if (at >= text_.size())
            return 0;
        if (Follows(at, U"丁目") || Follows(at, U"番地"))
            return 2;
        const char32_t c = text_[at];
        if (c == U'-' || c == U'の')
            return 1;
        if (c == U'番') {
            // Not the 番 of a town's name (一番町, 二番丁).
            if (at + 1 == text_.size())
                return 1;
            const char32_t next = text_[at + 1];
            if (IsNumeral(next) || next == U'-' || next == U'の' || next == U'号')
                return 1;
            return IsNameCharacter(next) || IsAsciiLetter(next) ? 0 : 1;
        }
        if (c == U'号') {
            // Not a room or building number (301号室, 2号館, 3号棟) nor a road (1号線).
            if (at + 1 < text_.size() &&
                std::u32string_view(U"室館棟線").find(text_[at + 1]) != std::u32string_view::npos)
                return 0;
            return 1;
        }
        return 0;
    }

    // Whether the run of numerals begin..end is an address number, judged by what follows it.
    bool IsNumber(std::size_t begin, std::size_t end) const {
        if (end == text_.size() || text_[end] == U' ')
            return IsDigit(text_[begin]);
        const std::size_t mark = MarkLength(end);
        if (mark == 0)
            return false;
        if (text_[end] == U'-' || text_[end] == U'の')
            return end + 1 < text_.size() && IsNumeral(text_[end + 1]);
        return true;
    }

    // Where the numbers start: the first run of numerals that is an address number.
    std::size_t NumbersStart() const {
        for (std::size_t at = 0; at < text_.size();) {
            if (!IsNumeral(text_[at])) {
                ++at;
                continue;
            }
            const std::size_t end = RunEnd(at);
            if (IsNumber(at, end))
                return at;
            at = end;
        }
        return text_.size();
    }

    void ReadNumbers(std::size_t at, StreetKey& key) const {
        while (at < text_.size()) {
            const std::size_t end = RunEnd(at);
            key.numbers.push_back(NumeralValue(text_.substr(at, end - at)));
            if (key.numbers.size() == 1)
                key.chome = Follows(end, U"丁目");
            std::size_t next = end;
            bool go = false; // 号 closes the address; a number after it is a room's
            while (const std::size_t mark = MarkLength(next)) {
                go = go || text_[next] == U'号';
                next += mark;
            }
            if (next == end || go)
                return;
            // Spaces may stand between the numbers (1丁目 24番), but not before a floor (24番 3F).
            std::size_t after = next;
            while (after < text_.size() && text_[after] == U' ')
                ++after;
            if (after == text_.size() || !IsNumeral(text_[after]))
                return;
            if (after > next && !IsNumber(after, RunEnd(after)))
                return;
            at = after;
        }
    }

private:
    bool Follows(std::size_t at, std::u32string_view mark) const {
        return text_.substr(std::min(at, text_.size())).starts_with(mark);
    }

    std::u32string_view text_;
};

// The town before the numbers, without spaces and with kanji numerals as digits; split at 字 into the
// town and its 小字, with 大字 and what comes before it left out.
void ReadTown(std::u32string_view text, StreetKey& key) {
    std::u32string town;
    for (std::size_t at = 0; at < text.size();) {
        if (IsKanjiNumeral(text[at])) {
            std::size_t end = at + 1;
            while (end < text.size() && IsKanjiNumeral(text[end]))
                ++end;
            for (const char c : std::to_string(NumeralValue(text.substr(at, end - at))))
                town += static_cast<char32_t>(c);
            at = end;
            continue;
        }
        // Sapporo's towns are written with and without the 条 of their number (北1条西 = 北1西).
        const bool afterNumber = text[at] == U'条' && !town.empty() && IsDigit(town.back());
        if (text[at] != U' ' && !afterNumber)
            town += text[at];
        ++at;
    }
    // Punctuation around the town (春日、1-24) is not part of it.
    const auto isPartOfName = [](char32_t c) { return IsNameCharacter(c) || IsDigit(c) || IsAsciiLetter(c); };
    const auto first = std::find_if(town.begin(), town.end(), isPartOfName);
    const auto last = std::find_if(town.rbegin(), town.rend(), isPartOfName).base();
    std::u32string_view name =
        first < last ? std::u32string_view(&*first, static_cast<std::size_t>(last - first)) : U"";

    // Kyoto's streets name the town after the way to it (烏丸通御池下る虎屋町), which is often left out.
    for (const std::u32string_view way : {U"上る", U"下る", U"入る", U"上ル", U"下ル", U"入ル"}) {
        const std::size_t found = name.rfind(way);
        if (found != std::u32string_view::npos && found + way.size() < name.size())
            name.remove_prefix(found + way.size());
    }
    if (const std::size_t ooaza = name.find(U"大字"); ooaza != std::u32string_view::npos)
        name.remove_prefix(ooaza + 2);
    else if (name.starts_with(U'字'))
        name.remove_prefix(1);
    const std::size_t aza = name.find(U'字', 1);
    key.town = Utf8Text(name.substr(0, aza));
    if (aza != std::u32string_view::npos)
        key.subTown = Utf8Text(name.substr(aza + 1));
}

bool SameTown(const StreetKey& row, const StreetKey& registered) {
    if (row.town == registered.town)
        return row.subTown.empty() || registered.subTown.empty() || row.subTown == registered.subTown;
    // One side writes the 小字 without its 字.
    return row.town + row.subTown == registered.town + registered.subTown;
}

} // namespace

std::string StreetKey::Text() const {
    // Appended piece by piece: g++ 12 takes the operator+ of a literal and a string for an
    // overlapping copy in optimised builds (-Wrestrict).
    std::string text = town;
    if (!subTown.empty())
        text.append("字").append(subTown);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        text.append("|").append(std::to_string(numbers[i]));
        if (i == 0 && chome)
            text += "丁目";
    }
    return text;
}

StreetKey MakeStreetKey(std::string_view street) {
    const std::u32string folded = FoldedStreet(street);
    const StreetReader reader(folded);
    const std::size_t numbers = reader.NumbersStart();
    StreetKey key;
    ReadTown(std::u32string_view(folded).substr(0, numbers), key);
    reader.ReadNumbers(numbers, key);
    return key;
}

StreetMatch CompareStreets(const StreetKey& row, const StreetKey& registered) {
    if (row.numbers.empty() || registered.numbers.empty())
        return StreetMatch::Unknown;
    const bool rowHasTown = !row.town.empty() || !row.subTown.empty();
    const bool registeredHasTown = !registered.town.empty() || !registered.subTown.empty();
    if (rowHasTown != registeredHasTown)
        return StreetMatch::Unknown;
    if (rowHasTown && !SameTown(row, registered))
        return StreetMatch::Different;
    const std::size_t compared = std::min({std::size_t{2}, row.numbers.size(), registered.numbers.size()});
    if (!std::equal(row.numbers.begin(), row.numbers.begin() + compared, registered.numbers.begin()))
        return StreetMatch::Different;
    if (compared == 2 || row.numbers.size() == registered.numbers.size())
        return StreetMatch::Same;
    // One side gives a single number: the block when it is a 番地, too little when it is a 丁目.
    return row.chome || registered.chome ? StreetMatch::Unknown : StreetMatch::Same;
}

} // namespace quorrel
