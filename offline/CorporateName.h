#pragma once

// One comparison of corporation names for the register and a list alike. A name is parsed into its
// legal form, where the name writes it, and a core: the key of the rest (NameKey: NFKC, case fold,
// no white space), with the long-vowel marks and dashes (ー ｰ － - ‐ ― −) as one mark, middle dots
// (・ ･) dropped, ヶ and ヵ as ケ and カ, and every variant kanji as its standard form (髙→高, 﨑→崎).
// Two names are one corporation's name when their cores are equal and their forms agree
// (FormsAgree); a name whose form is abbreviated, on the other side or left out still has the same
// core. The index stores NameKeyHash(core).
//
// Every text is UTF-8; ill-formed bytes count as U+FFFD.

#include "offline/LegalForm.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// What folding changed in a name: a mark (a dash or long-vowel mark made the one mark, a middle dot
// dropped, ヶ or ヵ), a variant kanji.
struct NameFolds {
    bool marks = false;
    bool variants = false;

    friend bool operator==(const NameFolds&, const NameFolds&) = default;
};

struct CorporateName {
    LegalForm form = LegalForm::None;
    FormPosition position = FormPosition::None;
    bool abbreviated = false; // "(株)", "㈱", "ｶ)", "NPO法人", … rather than the form in full
    std::string core;         // the key compared; never empty unless the name is
    NameFolds folded;
};

// A name as the register or a list writes it: "株式会社山田商事", "山田商事(株)", "㈲髙橋",
// "ｶ)ｷﾕ-ﾌﾞﾋﾞｼﾞﾖﾝ". The form is looked for at the start, then at the end; a text that is only a form
// has none and is its own core.
CorporateName ParseCorporateName(std::string_view utf8);

// A name written as its reading: the register's furigana, or a list's name in kana as bank
// transfers write it (half width, no small kana, "-" for "ー", the form as "ｶ)" or "(ｶ"). The core
// is in katakana with large kana only, marks folded as above, full stops and commas dropped; the
// form may also be spelled out in kana ("カブシキガイシャ") or written in kanji.
CorporateName ParseKanaName(std::string_view utf8);

// A name in Latin letters: the register's English name, or a list's name in Latin letters. The
// core is its letters and digits only ("&" as "and"), so that "Eco Vision Co., Ltd." and
// "ECO VISION CO.,LTD." have the core "ecovision"; English forms ("Co., Ltd.", "Inc.",
// "Corporation": AnyCompany; "K.K.", "Kabushiki Kaisha": 株式会社; "LLC", "G.K.": 合同会社; …) and
// Japanese ones are taken off. English forms are never counted as abbreviated.
CorporateName ParseEnglishName(std::string_view utf8);

// Which folding two names needed for their cores (as ParseCorporateName makes them) to be equal:
// none when the cores agree as written; nothing when they differ even folded.
std::optional<NameFolds> FoldsBetween(std::string_view a, std::string_view b);

// The NameKey of a name with an abbreviated form written out in full where it stands ("㈱山田" and
// "(株)山田" are "株式会社山田"); nothing else folded. Equal plain keys are an exact name.
std::string PlainNameKey(std::string_view utf8);

// The name as it may be without the words a list writes after it: a branch or office with the
// place before it ("東京支店", "新宿西口営業所", "本社"), a department ("経理部"), an honorific
// ("御中", "様"), several in a row ("本社営業部", "経理部 御中"). The whole name comes first, then
// every shorter name, longest first, each parsed as ParseCorporateName does; no two share a core. The place
// is at most two words (as ICU's Japanese word breaks tell) of letters and digits; a shorter candidate is
// weaker evidence than a longer one.
std::vector<CorporateName> TrailingWordCandidates(std::string_view utf8);

// The letters a text is written in: kana only (hiragana, katakana, either width), Latin only, or
// other (kanji, both, or no letters at all). Digits, marks and punctuation do not count. Pass a
// core to leave the legal form out.
enum class NameScript : std::uint8_t { Other, Kana, Latin };
NameScript ScriptOf(std::string_view utf8);

} // namespace quorrel
