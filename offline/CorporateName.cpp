#include "offline/CorporateName.h"

#include "offline/Kana.h"
#include "offline/NameKey.h"
#include "offline/UnicodeText.h"
#include "offline/VariantKanji.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace quorrel {

namespace {

// The one mark that every dash and long-vowel mark becomes.
constexpr char32_t kLongMark = U'ー';

// What a core is folded for.
struct Folding {
    bool marks = true;
    bool variants = true;
    bool reading = false; // kana as katakana, small kana as large, full stops and commas dropped
    bool spaces = false;  // white space kept (as " "), to split words at
};

bool IsDash(char32_t c) {
    if (c < 0x80)
        return c == '-';
    if (c == kLongMark || c == U'゠')
        return true;
    // No other dash lies between the kana and the small form variants, where the kana and the
    // ideographs are; the wave dashes (〜 〰) are no dashes in a name.
    if ((c >= U'ぁ' && c < 0xFE00) || c == U'〜' || c == U'〰')
        return false;
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DASH);
}

bool IsMiddleDot(char32_t c) {
    return c == U'・' || c == U'·' || c == U'‧' || c == U'∙' || c == U'⋅';
}

// Appends c as a core holds it and notes what that changed.
void AppendFolded(char32_t c, const Folding& how, std::u32string& text, NameFolds& changed) {
    if (how.reading) {
        c = LargeKana(KatakanaOf(c));
        if (c == '.' || c == ',')
            return;
    }
    if (how.marks) {
        if (IsMiddleDot(c)) {
            changed.marks = true;
            return;
        }
        if (c != kLongMark && IsDash(c)) {
            c = kLongMark;
            changed.marks = true;
        } else if (c == U'ヶ' || c == U'ヵ') {
            c = LargeKana(c);
            changed.marks = true;
        }
    }
    if (how.variants && c >= 0x3400) { // only ideographs have variant forms
        const char32_t standard = StandardKanji(c);
        if (standard != c) {
            c = standard;
            changed.variants = true;
        }
    }
    text.push_back(c);
}

// The code points of an NFKC-folded name, white space dropped and each folded as asked; offsets,
// when given, receive the byte offset in folded of each code point kept, and folded's size last.
void FoldText(std::string_view folded, const Folding& how, std::u32string& text, NameFolds& changed,
              std::vector<std::int32_t>* offsets = nullptr) {
    text.clear();
    if (offsets != nullptr)
        offsets->clear();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(folded.data());
    const auto length = static_cast<std::int32_t>(folded.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        const char32_t point = c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
        if (IsSpaceCharacter(point)) {
            if (how.spaces)
                text.push_back(U' ');
            continue;
        }
        const std::size_t before = text.size();
        AppendFolded(point, how, text, changed);
        if (offsets != nullptr && text.size() > before)
            offsets->push_back(start);
    }
    if (offsets != nullptr)
        offsets->push_back(length);
}

// The form and core of a folded text.
CorporateName ParseFolded(std::u32string_view text, FormScript script, const NameFolds& changed) {
    CorporateName name;
    name.folded = changed;
    std::u32string_view core = text;
    if (const WrittenForm form = LeadingForm(text, script); form.length > 0) {
        name.form = form.form;
        name.position = FormPosition::Before;
        name.abbreviated = form.abbreviated;
        core = text.substr(form.length);
    } else if (const WrittenForm trailing = TrailingForm(text, script); trailing.length > 0) {
        name.form = trailing.form;
        name.position = FormPosition::After;
        name.abbreviated = trailing.abbreviated;
        core = text.substr(0, text.size() - trailing.length);
    }
    name.core.reserve(core.size() * 3);
    AppendUtf8(name.core, core);
    return name;
}

// The name folded and parsed; the buffers are the thread's own, so that the import's millions of
// names reuse them.
CorporateName Parse(std::string_view utf8, const Folding& how, FormScript script) {
    thread_local std::string folded;
    thread_local std::u32string text;
    FoldName(utf8, folded);
    NameFolds changed;
    FoldText(folded, how, text, changed);
    return ParseFolded(text, script, changed);
}

// The words of an English name: runs of letters and digits, "&" as "and".
void SplitEnglishWords(std::u32string_view text, std::vector<std::u32string_view>& words) {
    static constexpr std::u32string_view kAnd = U"and";
    words.clear();
    std::size_t start = 0;
    const auto close = [&](std::size_t end) {
        if (end > start)
            words.push_back(text.substr(start, end - start));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const bool letter = c < 0x80
                                ? (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')
                                : u_isalnum(static_cast<UChar32>(c)) != 0;
        if (letter)
            continue;
        close(i);
        if (c == '&')
            words.push_back(kAnd);
        start = i + 1;
    }
    close(text.size());
}

struct TrailingWord {
    std::u32string_view text;
    bool afterPlace; // a branch or office, which may follow the name of its place
};

// The words a list may write after a name; NFKC and case folding leave them as they are.
constexpr TrailingWord kTrailingWords[] = {
    {U"支店", true},      {U"本店", true},        {U"支社", true},        {U"本社", true},
    {U"営業所", true},    {U"事業所", true},      {U"出張所", true},      {U"工場", true},
    {U"支所", true},      {U"本部", true},        {U"営業部", false},     {U"経理部", false},
    {U"総務部", false},   {U"購買部", false},     {U"資材部", false},     {U"人事部", false},
    {U"業務部", false},   {U"管理部", false},     {U"製造部", false},     {U"技術部", false},
    {U"開発部", false},   {U"企画部", false},     {U"財務部", false},     {U"事業部", false},
    {U"営業本部", false}, {U"管理本部", false},   {U"事業本部", false},   {U"営業課", false},
    {U"経理課", false},   {U"総務課", false},     {U"購買課", false},     {U"資材課", false},
    {U"業務課", false},   {U"管理課", false},     {U"人事課", false},     {U"会計課", false},
    {U"庶務課", false},   {U"経理係", false},     {U"会計係", false},     {U"経理担当", false},
    {U"総務担当", false}, {U"事務局", false},     {U"御中", false},       {U"様", false},
    {U"さま", false},     {U"殿", false},         {U"宛", false},         {U"宛て", false},
    {U"各位", false},     {U"御担当者様", false}, {U"ご担当者様", false}, {U"担当者様", false},
    {U"御担当者", false}, {U"ご担当者", false},   {U"担当者", false},     {U"御担当", false},
    {U"ご担当", false},
};

// The longest place before a branch word: code points and words.
constexpr std::size_t kMaxPlaceLength = 8;
constexpr std::size_t kMaxPlaceWords = 2;

// ICU's word breaks, made once per thread (making them loads the dictionaries).
icu::BreakIterator& WordBreaks() {
    thread_local const std::unique_ptr<icu::BreakIterator> breaks = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createWordInstance(icu::Locale::getJapanese(), status));
        if (U_FAILURE(status) || made == nullptr)
            throw std::runtime_error(std::string("Word breaks are not available: ") + u_errorName(status));
        return made;
    }();
    return *breaks;
}

// Where ICU's words start and end in a folded text, as indices of its code points: boundaries[i]
// when a word may start at i, wordStarts[i] when a word of letters starts at i.
void FindWords(std::string_view folded, const std::vector<std::int32_t>& offsets,
               std::vector<bool>& boundaries, std::vector<bool>& wordStarts) {
    boundaries.assign(offsets.size(), false);
    wordStarts.assign(offsets.size(), false);
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUTextPointer text(
        utext_openUTF8(nullptr, folded.data(), static_cast<std::int64_t>(folded.size()), &status));
    icu::BreakIterator& breaks = WordBreaks();
    breaks.setText(text.getAlias(), status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("A name cannot be split into words: ") + u_errorName(status));
    const auto index = [&offsets](std::int32_t offset) {
        return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) -
                                        offsets.begin());
    };
    std::int32_t start = breaks.first();
    boundaries[index(start)] = true;
    for (std::int32_t end = breaks.next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks.next()) {
        boundaries[index(end)] = true;
        if (breaks.getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
            wordStarts[index(start)] = true;
    }
}

} // namespace

CorporateName ParseCorporateName(std::string_view utf8) {
    return Parse(utf8, Folding{}, FormScript::Name);
}

CorporateName ParseKanaName(std::string_view utf8) {
    return Parse(utf8, Folding{.reading = true}, FormScript::Reading);
}

CorporateName ParseEnglishName(std::string_view utf8) {
    thread_local std::string folded;
    thread_local std::u32string text;
    thread_local std::vector<std::u32string_view> words;
    FoldName(utf8, folded);
    NameFolds unused;
    FoldText(folded, Folding{.marks = false, .variants = false, .spaces = true}, text, unused);
    SplitEnglishWords(text, words);

    CorporateName name;
    std::span<const std::u32string_view> core(words);
    if (const WrittenForm form = LeadingEnglishForm(core); form.length > 0) {
        name.form = form.form;
        name.position = FormPosition::Before;
        core = core.subspan(form.length);
    } else if (const WrittenForm trailing = TrailingEnglishForm(core); trailing.length > 0) {
        name.form = trailing.form;
        name.position = FormPosition::After;
        core = core.first(core.size() - trailing.length);
    } else {
        // A Japanese form beside the letters: "ABC株式会社", "ABC(株)".
        FoldText(folded, Folding{.marks = false, .variants = false}, text, unused);
        name = ParseFolded(text, FormScript::Name, {});
        FoldText(name.core, Folding{.marks = false, .variants = false, .spaces = true}, text, unused);
        SplitEnglishWords(text, words);
        core = words;
        name.core.clear();
    }
    for (const auto word : core)
        AppendUtf8(name.core, word);
    return name;
}

std::optional<NameFolds> FoldsBetween(std::string_view a, std::string_view b) {
    const auto same = [&](const Folding& how) {
        const CorporateName x = Parse(a, how, FormScript::Name);
        const CorporateName y = Parse(b, how, FormScript::Name);
        return x.core == y.core;
    };
    if (!same(Folding{}))
        return std::nullopt;
    return NameFolds{.marks = !same(Folding{.marks = false}), .variants = !same(Folding{.variants = false})};
}

std::string PlainNameKey(std::string_view utf8) {
    const CorporateName name = Parse(utf8, Folding{.marks = false, .variants = false}, FormScript::Name);
    if (!name.abbreviated)
        return NameKey(utf8);
    const std::string_view form = LegalFormName(name.form);
    return name.position == FormPosition::Before ? std::string(form) + name.core
                                                 : name.core + std::string(form);
}

std::vector<CorporateName> TrailingWordCandidates(std::string_view utf8) {
    std::string folded;
    std::u32string text;
    std::vector<std::int32_t> offsets;
    NameFolds changed;
    FoldName(utf8, folded);
    FoldText(folded, Folding{}, text, changed, &offsets);
    std::vector<bool> boundaries;
    std::vector<bool> wordStarts;
    FindWords(folded, offsets, boundaries, wordStarts);

    // Every end the name may have: from the whole text back over the trailing words, never into a
    // form that leads the name.
    const std::size_t size = text.size();
    std::vector<bool> ends(size + 1, false);
    ends[size] = true;
    const std::u32string_view whole(text);
    const std::size_t shortest = LeadingForm(whole, FormScript::Name).length + 1;
    for (std::size_t end = size; end >= shortest; --end) {
        if (!ends[end])
            continue;
        for (const auto& word : kTrailingWords) {
            if (word.text.size() >= end ||
                whole.substr(end - word.text.size(), word.text.size()) != word.text)
                continue;
            const std::size_t start = end - word.text.size();
            if (start < shortest)
                continue;
            ends[start] = true;
            if (!word.afterPlace)
                continue;
            std::size_t words = 0;
            for (std::size_t place = start; place > shortest && start - place < kMaxPlaceLength;) {
                --place;
                if (text[place] != kLongMark && u_isalnum(static_cast<UChar32>(text[place])) == 0)
                    break;
                words += wordStarts[place] ? 1 : 0;
                if (words > kMaxPlaceWords)
                    break;
                if (boundaries[place])
                    ends[place] = true;
            }
        }
    }

    std::vector<CorporateName> candidates;
    for (std::size_t end = size; end >= shortest; --end) {
        if (!ends[end])
            continue;
        CorporateName name = ParseFolded(whole.substr(0, end), FormScript::Name, changed);
        // The longer of two cuts with one core keeps the form, should the place have swallowed it.
        const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const CorporateName& c) {
            return c.core == name.core;
        });
        if (!known)
            candidates.push_back(std::move(name));
    }
    return candidates;
}

NameScript ScriptOf(std::string_view utf8) {
    bool kana = false;
    bool latin = false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return NameScript::Other;
        UErrorCode status = U_ZERO_ERROR;
        switch (uscript_getScript(c, &status)) {
        case USCRIPT_HIRAGANA:
        case USCRIPT_KATAKANA:
        case USCRIPT_KATAKANA_OR_HIRAGANA:
            kana = true;
            break;
        case USCRIPT_LATIN:
            latin = true;
            break;
        case USCRIPT_COMMON:
        case USCRIPT_INHERITED:
            break;
        default:
            return NameScript::Other;
        }
    }
    if (kana != latin)
        return kana ? NameScript::Kana : NameScript::Latin;
    return NameScript::Other;
}

} // namespace quorrel
