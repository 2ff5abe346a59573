/*
 * Recognises the legal form written at the start or end of a corporate name or reading, in
 * Japanese script, bank-transfer kana or English words, and relates forms to each other. The
 * Japanese tables are expanded once into one list of spellings. Pointers to them are sorted by
 * first and by last code point, longest first, so FormAt finds the longest spelling matching an
 * end of the text. EnglishFormAt does the same over words, trying forms of more words first.
 * FormsAgree, MayHaveBecome, LegalFormOfKind and LegalFormName work on LegalForm values alone.
 */
#include "offline/LegalForm.h"

#include "offline/Kana.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace quorrel {

namespace {

using enum LegalForm;

// The sides of the name a spelling may stand on.
constexpr std::uint8_t kBefore = 1;
constexpr std::uint8_t kAfter = 2;
// Both bits are set, so the test (sides & side) passes for either end.
constexpr std::uint8_t kEither = kBefore | kAfter;

// The form written in full, by LegalForm.
constexpr std::array<std::string_view, static_cast<std::size_t>(AnyCompany) + 1> kNames{{
    "",
    "株式会社",
    "有限会社",
    "合名会社",
    "合資会社",
    "合同会社",
    "相互会社",
    "一般社団法人",
    "一般財団法人",
    "公益社団法人",
    "公益財団法人",
    "社団法人",
    "財団法人",
    "社会福祉法人",
    "医療法人",
    "学校法人",
    "宗教法人",
    "特定非営利活動法人",
    "税理士法人",
    "弁護士法人",
    "司法書士法人",
    "行政書士法人",
    "監査法人",
    "社会保険労務士法人",
    "特許業務法人",
    "土地家屋調査士法人",
    "農事組合法人",
    "協同組合",
    "農業協同組合",
    "漁業協同組合",
    "生活協同組合",
    "信用協同組合",
    "企業組合",
    "独立行政法人",
    "地方独立行政法人",
    "国立大学法人",
    "更生保護法人",
    "管理組合法人",
    "",
}};

// One written text and its form; several texts may name one form.
struct FormText {
    std::u32string_view text;
    LegalForm form;
};

// The forms as the register writes them, and the longer names some corporations of a form carry.
constexpr FormText kFull[] = {
    {U"株式会社", StockCompany},
    {U"有限会社", LimitedCompany},
    {U"合名会社", GeneralPartnershipCompany},
    {U"合資会社", LimitedPartnershipCompany},
    {U"合同会社", LimitedLiabilityCompany},
    {U"相互会社", MutualCompany},
    {U"一般社団法人", GeneralAssociation},
    {U"一般財団法人", GeneralFoundation},
    {U"公益社団法人", PublicInterestAssociation},
    {U"公益財団法人", PublicInterestFoundation},
    {U"社団法人", Association},
    {U"財団法人", Foundation},
    {U"社会福祉法人", SocialWelfareCorporation},
    {U"医療法人", MedicalCorporation},
    {U"医療法人社団", MedicalCorporation},
    {U"医療法人財団", MedicalCorporation},
    {U"社会医療法人", MedicalCorporation},
    {U"社会医療法人社団", MedicalCorporation},
    {U"社会医療法人財団", MedicalCorporation},
    {U"学校法人", SchoolCorporation},
    {U"宗教法人", ReligiousCorporation},
    {U"特定非営利活動法人", NonprofitCorporation},
    {U"税理士法人", TaxAccountantCorporation},
    {U"弁護士法人", LawyerCorporation},
    {U"司法書士法人", JudicialScrivenerCorporation},
    {U"行政書士法人", AdministrativeScrivenerCorporation},
    {U"監査法人", AuditCorporation},
    {U"有限責任監査法人", AuditCorporation},
    {U"社会保険労務士法人", LabourConsultantCorporation},
    {U"特許業務法人", PatentAttorneyCorporation},
    {U"土地家屋調査士法人", LandSurveyorCorporation},
    {U"農事組合法人", AgriculturalPartnership},
    {U"協同組合", Cooperative},
    {U"事業協同組合", Cooperative},
    {U"農業協同組合", AgriculturalCooperative},
    {U"漁業協同組合", FisheriesCooperative},
    {U"生活協同組合", ConsumerCooperative},
    {U"消費生活協同組合", ConsumerCooperative},
    {U"信用協同組合", CreditCooperative},
    {U"企業組合", EnterpriseCooperative},
    {U"独立行政法人", IndependentAdministrativeAgency},
    {U"国立研究開発法人", IndependentAdministrativeAgency},
    {U"地方独立行政法人", LocalIndependentAdministrativeAgency},
    {U"国立大学法人", NationalUniversityCorporation},
    {U"更生保護法人", OffenderRehabilitationCorporation},
    {U"管理組合法人", ManagementAssociation},
};

// Abbreviations written in brackets, "(株)"; NFKC has made "（株）" and "㈱" into this.
constexpr FormText kBracketed[] = {
    {U"株", StockCompany},
    {U"有", LimitedCompany},
    {U"名", GeneralPartnershipCompany},
    {U"資", LimitedPartnershipCompany},
    {U"同", LimitedLiabilityCompany},
    {U"合", LimitedLiabilityCompany}, // as the site's search writes it out
    {U"一社", GeneralAssociation},
    {U"一財", GeneralFoundation},
    {U"公社", PublicInterestAssociation},
    {U"公財", PublicInterestFoundation},
    {U"社", Association},
    {U"財", Foundation},
    {U"福", SocialWelfareCorporation},
    {U"社福", SocialWelfareCorporation},
    {U"医", MedicalCorporation},
    {U"医社", MedicalCorporation},
    {U"医財", MedicalCorporation},
    {U"社医", MedicalCorporation},
    {U"学", SchoolCorporation},
    {U"宗", ReligiousCorporation},
    {U"特非", NonprofitCorporation},
    {U"npo", NonprofitCorporation},
    {U"税", TaxAccountantCorporation},
    {U"弁", LawyerCorporation},
    {U"司", JudicialScrivenerCorporation},
    {U"行", AdministrativeScrivenerCorporation},
    {U"監", AuditCorporation},
    {U"社労", LabourConsultantCorporation},
    {U"農", AgriculturalPartnership},
    {U"協", Cooperative},
    {U"企", EnterpriseCooperative},
    {U"独", IndependentAdministrativeAgency},
    {U"地独", LocalIndependentAdministrativeAgency},
};

// Abbreviations without brackets.
constexpr FormText kShort[] = {
    {U"npo法人", NonprofitCorporation},
};

// The kana abbreviations of bank transfers (in large kana, as transfers have no small ones):
// "ｶ)" before the name, "(ｶ" after it, "(ｶ)" on either side.
constexpr FormText kTransfer[] = {
    {U"カ", StockCompany},
    {U"ユ", LimitedCompany},
    {U"メ", GeneralPartnershipCompany},
    {U"シ", LimitedPartnershipCompany},
    {U"ド", LimitedLiabilityCompany},
    {U"ソ", MutualCompany},
    {U"シヤ", Association},
    {U"ザイ", Foundation},
    {U"フク", SocialWelfareCorporation},
    {U"イ", MedicalCorporation},
    {U"ガク", SchoolCorporation},
    {U"シユウ", ReligiousCorporation},
    {U"トクヒ", NonprofitCorporation},
    {U"ゼイ", TaxAccountantCorporation},
    {U"ベン", LawyerCorporation},
    {U"シホウ", JudicialScrivenerCorporation},
    {U"ギヨウ", AdministrativeScrivenerCorporation},
    {U"カンサ", AuditCorporation},
    {U"ロウム", LabourConsultantCorporation},
    {U"ノウ", AgriculturalPartnership},
    {U"キヨウクミ", Cooperative},
    {U"ノウキヨウ", AgriculturalCooperative},
    {U"ギヨキヨウ", FisheriesCooperative},
    {U"セイキヨウ", ConsumerCooperative},
    {U"シンクミ", CreditCooperative},
    {U"ドク", IndependentAdministrativeAgency},
    {U"チドク", LocalIndependentAdministrativeAgency},
    {U"ダイ", NationalUniversityCorporation},
    {U"ホゴ", OffenderRehabilitationCorporation},
    {U"カンリ", ManagementAssociation},
};

// The forms spelled out in kana, in large kana, as a reading that holds its form writes them.
constexpr FormText kReadings[] = {
    {U"カブシキガイシヤ", StockCompany},
    {U"カブシキカイシヤ", StockCompany},
    {U"ユウゲンガイシヤ", LimitedCompany},
    {U"ユウゲンカイシヤ", LimitedCompany},
    {U"ゴウメイガイシヤ", GeneralPartnershipCompany},
    {U"ゴウメイカイシヤ", GeneralPartnershipCompany},
    {U"ゴウシガイシヤ", LimitedPartnershipCompany},
    {U"ゴウシカイシヤ", LimitedPartnershipCompany},
    {U"ゴウドウガイシヤ", LimitedLiabilityCompany},
    {U"ゴウドウカイシヤ", LimitedLiabilityCompany},
    {U"ソウゴガイシヤ", MutualCompany},
    {U"イツパンシヤダンホウジン", GeneralAssociation},
    {U"イツパンザイダンホウジン", GeneralFoundation},
    {U"コウエキシヤダンホウジン", PublicInterestAssociation},
    {U"コウエキザイダンホウジン", PublicInterestFoundation},
    {U"シヤダンホウジン", Association},
    {U"ザイダンホウジン", Foundation},
    {U"シヤカイフクシホウジン", SocialWelfareCorporation},
    {U"イリヨウホウジン", MedicalCorporation},
    {U"イリヨウホウジンシヤダン", MedicalCorporation},
    {U"イリヨウホウジンザイダン", MedicalCorporation},
    {U"ガツコウホウジン", SchoolCorporation},
    {U"シユウキヨウホウジン", ReligiousCorporation},
    {U"トクテイヒエイリカツドウホウジン", NonprofitCorporation},
    {U"エヌピーオーホウジン", NonprofitCorporation},
    {U"ゼイリシホウジン", TaxAccountantCorporation},
    {U"ベンゴシホウジン", LawyerCorporation},
    {U"ノウジクミアイホウジン", AgriculturalPartnership},
    {U"キヨウドウクミアイ", Cooperative},
    {U"ジギヨウキヨウドウクミアイ", Cooperative},
    {U"ノウギヨウキヨウドウクミアイ", AgriculturalCooperative},
    {U"ギヨギヨウキヨウドウクミアイ", FisheriesCooperative},
    {U"セイカツキヨウドウクミアイ", ConsumerCooperative},
};

// sides holds the kBefore/kAfter bits. A spelling is only accepted at an end whose bit it has.
struct Spelling {
    std::u32string text;
    LegalForm form;
    std::uint8_t sides;
    bool abbreviated;
    bool reading; // a form spelled out in kana, looked for in readings only
};

// before + text + after, built by appending: g++ 12 takes the operator+ of a literal and a string
// for an overlapping copy in optimised builds (-Wrestrict).
std::u32string Joined(std::u32string_view before, std::u32string_view text, std::u32string_view after) {
    std::u32string joined;
    joined.reserve(before.size() + text.size() + after.size());
    joined.append(before).append(text).append(after);
    return joined;
}

// Every spelling, reachable by its first and by its last code point, the longest first.
struct SpellingIndex {
    std::vector<Spelling> spellings;
    // These point into spellings, so spellings must not grow once they are taken; a reallocation
    // would leave them dangling.
    std::vector<const Spelling*> byFirst;
    std::vector<const Spelling*> byLast;
};

// The index is built on the first call and kept for the life of the program.
const SpellingIndex& Spellings() {
    static const SpellingIndex index = [] {
        SpellingIndex built;
        auto& all = built.spellings;
        for (const auto& [text, form] : kFull)
            all.push_back({std::u32string(text), form, kEither, false, false});
        for (const auto& [text, form] : kShort)
            all.push_back({std::u32string(text), form, kEither, true, false});
        // Each bracketed abbreviation is stored with its brackets, so "株" becomes "(株)" and
        // matches only with both brackets present.
        for (const auto& [text, form] : kBracketed)
            all.push_back({Joined(U"(", text, U")"), form, kEither, true, false});
        // Each transfer abbreviation yields three spellings: "カ)" only before a name, "(カ" only
        // after one, and "(カ)" on either side.
        for (const auto& [text, form] : kTransfer) {
            all.push_back({Joined({}, text, U")"), form, kBefore, true, false});
            all.push_back({Joined(U"(", text, {}), form, kAfter, true, false});
            all.push_back({Joined(U"(", text, U")"), form, kEither, true, false});
        }
        // Readings are flagged so that FormAt tries them only when the script is
        // FormScript::Reading.
        for (const auto& [text, form] : kReadings)
            all.push_back({std::u32string(text), form, kEither, false, true});

        // The pointers are taken only after the last push_back, so no reallocation can move the
        // spellings under them.
        for (const auto& spelling : all) {
            built.byFirst.push_back(&spelling);
            built.byLast.push_back(&spelling);
        }
        // Spellings are ordered by the chosen end code point, then longer first. From a key's
        // first entry, the scan meets "社会医療法人社団" before "社会医療法人", so the longest match wins.
        const auto order = [](auto end) {
            return [end](const Spelling* a, const Spelling* b) {
                const char32_t x = end(a->text);
                const char32_t y = end(b->text);
                return x != y ? x < y : a->text.size() > b->text.size();
            };
        };
        std::sort(built.byFirst.begin(), built.byFirst.end(), order([](const auto& t) { return t.front(); }));
        std::sort(built.byLast.begin(), built.byLast.end(), order([](const auto& t) { return t.back(); }));
        return built;
    }();
    return index;
}

// Only the text side is folded by LargeKana, because the spellings are already stored in large
// kana. The four-iterator std::equal also requires equal lengths.
bool SameText(std::u32string_view text, std::u32string_view spelling) {
    return std::equal(text.begin(), text.end(), spelling.begin(), spelling.end(), [](char32_t c, char32_t s) {
        return LargeKana(c) == s;
    });
}

// The longest spelling at one end of text: side kBefore looks at its start, kAfter at its end.
WrittenForm FormAt(std::u32string_view text, FormScript script, std::uint8_t side) {
    // A spelling must be shorter than the text, so a text of one code point or none can hold none.
    if (text.size() < 2)
        return {};
    const auto& index = Spellings();
    const bool atStart = side == kBefore;
    const auto& candidates = atStart ? index.byFirst : index.byLast;
    // The key is folded like SameText folds, so a text ending in "…ガイシャ" keys on ヤ and can still
    // match "カブシキガイシヤ".
    const char32_t key = LargeKana(atStart ? text.front() : text.back());
    // This is valid because candidates are sorted ascending by the same end code point the
    // predicate reads.
    const auto first = std::partition_point(candidates.begin(), candidates.end(), [&](const Spelling* s) {
        return (atStart ? s->text.front() : s->text.back()) < key;
    });
    for (auto it = first;
         it != candidates.end() && (atStart ? (*it)->text.front() : (*it)->text.back()) == key;
         ++it) {
        const Spelling& spelling = **it;
        // Spellings not allowed at this end are skipped, as are readings unless the script is
        // Reading, and spellings as long as the text, so at least one code point of name remains.
        if ((spelling.sides & side) == 0 || (spelling.reading && script != FormScript::Reading) ||
            spelling.text.size() >= text.size())
            continue;
        const auto part =
            atStart ? text.substr(0, spelling.text.size()) : text.substr(text.size() - spelling.text.size());
        if (SameText(part, spelling.text))
            return {spelling.form, spelling.abbreviated, spelling.text.size()};
    }
    return {};
}

struct EnglishForm {
    std::u32string_view words; // separated by one space
    LegalForm form;
    std::uint8_t sides;
};

// English forms as words of letters and digits ("K.K." is "k k", "KK" is "kk"). The plain company
// words stand only after a name ("Co-op …" is no form).
constexpr EnglishForm kEnglish[] = {
    {U"co ltd", AnyCompany, kAfter},
    {U"coltd", AnyCompany, kAfter}, // "Co.Ltd." without its dots
    {U"co limited", AnyCompany, kAfter},
    {U"company limited", AnyCompany, kAfter},
    {U"company ltd", AnyCompany, kAfter},
    {U"ltd", AnyCompany, kAfter},
    {U"limited", AnyCompany, kAfter},
    {U"co inc", AnyCompany, kAfter},
    {U"inc", AnyCompany, kAfter},
    {U"incorporated", AnyCompany, kAfter},
    {U"corp", AnyCompany, kAfter},
    {U"corporation", AnyCompany, kAfter},
    {U"co", AnyCompany, kAfter},
    {U"company", AnyCompany, kAfter},
    {U"kabushiki kaisha", StockCompany, kEither},
    {U"kabushikikaisha", StockCompany, kEither},
    {U"kabushiki gaisha", StockCompany, kEither},
    {U"kabushikigaisha", StockCompany, kEither},
    {U"k k", StockCompany, kEither},
    {U"kk", StockCompany, kEither},
    {U"yugen kaisha", LimitedCompany, kEither},
    {U"yugenkaisha", LimitedCompany, kEither},
    {U"yugen gaisha", LimitedCompany, kEither},
    {U"yugengaisha", LimitedCompany, kEither},
    {U"y k", LimitedCompany, kEither},
    {U"yk", LimitedCompany, kEither},
    {U"godo kaisha", LimitedLiabilityCompany, kEither},
    {U"godokaisha", LimitedLiabilityCompany, kEither},
    {U"godo gaisha", LimitedLiabilityCompany, kEither},
    {U"g k", LimitedLiabilityCompany, kEither},
    {U"gk", LimitedLiabilityCompany, kEither},
    {U"llc", LimitedLiabilityCompany, kAfter},
    {U"l l c", LimitedLiabilityCompany, kAfter},
    {U"gomei kaisha", GeneralPartnershipCompany, kEither},
    {U"goshi kaisha", LimitedPartnershipCompany, kEither},
    {U"general incorporated association", GeneralAssociation, kEither},
    {U"general incorporated foundation", GeneralFoundation, kEither},
    {U"public interest incorporated association", PublicInterestAssociation, kEither},
    {U"public interest incorporated foundation", PublicInterestFoundation, kEither},
    {U"social welfare corporation", SocialWelfareCorporation, kEither},
    {U"medical corporation", MedicalCorporation, kEither},
    {U"school corporation", SchoolCorporation, kEither},
    {U"educational corporation", SchoolCorporation, kEither},
    {U"religious corporation", ReligiousCorporation, kEither},
    {U"specified nonprofit corporation", NonprofitCorporation, kEither},
    {U"nonprofit organization", NonprofitCorporation, kEither},
    {U"non profit organization", NonprofitCorporation, kEither},
    {U"npo corporation", NonprofitCorporation, kEither},
    {U"npo", NonprofitCorporation, kEither},
    {U"tax accountant corporation", TaxAccountantCorporation, kEither},
    {U"audit corporation", AuditCorporation, kEither},
};

// Splits on single spaces, so "co ltd" gives {"co", "ltd"}. Two spaces in a row yield an empty
// word, and empty input yields no words.
std::vector<std::u32string_view> SplitWords(std::u32string_view words) {
    std::vector<std::u32string_view> split;
    while (!words.empty()) {
        const auto space = words.find(U' ');
        split.push_back(words.substr(0, space));
        words = space == std::u32string_view::npos ? std::u32string_view{} : words.substr(space + 1);
    }
    return split;
}

WrittenForm EnglishFormAt(std::span<const std::u32string_view> words, std::uint8_t side) {
    // The stable sort puts forms of more words first and keeps table order among equal counts. For
    // {"foo", "co", "ltd"}, "co ltd" matches two words before "ltd" alone is tried.
    static const auto forms = [] {
        std::vector<std::pair<std::vector<std::u32string_view>, const EnglishForm*>> split;
        for (const auto& form : kEnglish)
            split.emplace_back(SplitWords(form.words), &form);
        std::stable_sort(split.begin(), split.end(), [](const auto& a, const auto& b) {
            return a.first.size() > b.first.size();
        });
        return split;
    }();
    for (const auto& [formWords, form] : forms) {
        // A form as long as the words is skipped, so at least one word of name remains beside it.
        if ((form->sides & side) == 0 || formWords.size() >= words.size())
            continue;
        const auto part = side == kBefore ? words.first(formWords.size()) : words.last(formWords.size());
        if (std::equal(part.begin(), part.end(), formWords.begin(), formWords.end()))
            return {form->form, false, formWords.size()};
    }
    return {};
}

} // namespace

// Indexes kNames by the enum's value. Its first entry and its last, AnyCompany, are empty text.
std::string_view LegalFormName(LegalForm form) {
    return kNames[static_cast<std::size_t>(form)];
}

// The relation is symmetric: a general form agrees with each specific one it covers. AnyCompany
// agrees with StockCompany and Association with PublicInterestAssociation. GeneralAssociation and
// PublicInterestAssociation do not agree with each other.
bool FormsAgree(LegalForm a, LegalForm b) {
    if (a == b)
        return true;
    const auto covers = [](LegalForm general, LegalForm specific) {
        switch (general) {
        case Association:
            return specific == GeneralAssociation || specific == PublicInterestAssociation;
        case Foundation:
            return specific == GeneralFoundation || specific == PublicInterestFoundation;
        case AnyCompany:
            return specific == StockCompany || specific == LimitedCompany ||
                   specific == GeneralPartnershipCompany || specific == LimitedPartnershipCompany ||
                   specific == LimitedLiabilityCompany || specific == MutualCompany;
        default:
            return false;
        }
    };
    return covers(a, b) || covers(b, a);
}

// A form never "becomes" itself. A LimitedCompany may only have become a StockCompany, and any of
// the four companies in isCompany may have become another of them, though MutualCompany is not
// among them. General and public-interest associations, and foundations, may change either way;
// every other pair gives false.
bool MayHaveBecome(LegalForm former, LegalForm present) {
    const auto isCompany = [](LegalForm form) {
        return form == StockCompany || form == GeneralPartnershipCompany ||
               form == LimitedPartnershipCompany || form == LimitedLiabilityCompany;
    };
    if (former == present)
        return false;
    if (former == LimitedCompany)
        return present == StockCompany;
    if (isCompany(former))
        return isCompany(present);
    const auto pair = [&](LegalForm a, LegalForm b) {
        return (former == a && present == b) || (former == b && present == a);
    };
    return pair(GeneralAssociation, PublicInterestAssociation) ||
           pair(GeneralFoundation, PublicInterestFoundation);
}

// Only the kind codes 301 to 305 map to a form; every other code gives None.
LegalForm LegalFormOfKind(int kind) {
    switch (kind) {
    case 301:
        return StockCompany;
    case 302:
        return LimitedCompany;
    case 303:
        return GeneralPartnershipCompany;
    case 304:
        return LimitedPartnershipCompany;
    case 305:
        return LimitedLiabilityCompany;
    default:
        return None;
    }
}

WrittenForm LeadingForm(std::u32string_view text, FormScript script) {
    return FormAt(text, script, kBefore);
}

WrittenForm TrailingForm(std::u32string_view text, FormScript script) {
    return FormAt(text, script, kAfter);
}

// The name must already be split into words of letters and digits, as in kEnglish, for "K.K." to
// match as "k k".
WrittenForm LeadingEnglishForm(std::span<const std::u32string_view> words) {
    return EnglishFormAt(words, kBefore);
}

WrittenForm TrailingEnglishForm(std::span<const std::u32string_view> words) {
    return EnglishFormAt(words, kAfter);
}

} // namespace quorrel
