#pragma once

// The legal forms of the corporations in the register (株式会社, 一般社団法人, 医療法人, …) and the
// ways lists write them: in full, abbreviated in brackets ("(株)", "㈱", "（有）"), as bank transfers
// write them in kana ("ｶ)" before the name, "(ｶ" after it), and in English ("Co., Ltd.", "K.K."),
// before or after the name.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quorrel {

enum class LegalForm : std::uint8_t {
    None,
    StockCompany,                 // 株式会社
    LimitedCompany,               // 有限会社
    GeneralPartnershipCompany,    // 合名会社
    LimitedPartnershipCompany,    // 合資会社
    LimitedLiabilityCompany,      // 合同会社
    MutualCompany,                // 相互会社
    GeneralAssociation,           // 一般社団法人
    GeneralFoundation,            // 一般財団法人
    PublicInterestAssociation,    // 公益社団法人
    PublicInterestFoundation,     // 公益財団法人
    Association,                  // 社団法人, "(社)": one of the two above, not saying which
    Foundation,                   // 財団法人, "(財)": one of the two above, not saying which
    SocialWelfareCorporation,     // 社会福祉法人
    MedicalCorporation,           // 医療法人, 医療法人社団, 医療法人財団, 社会医療法人
    SchoolCorporation,            // 学校法人
    ReligiousCorporation,         // 宗教法人
    NonprofitCorporation,         // 特定非営利活動法人, NPO法人
    TaxAccountantCorporation,     // 税理士法人
    LawyerCorporation,            // 弁護士法人
    JudicialScrivenerCorporation, // 司法書士法人
    AdministrativeScrivenerCorporation,   // 行政書士法人
    AuditCorporation,                     // 監査法人, 有限責任監査法人
    LabourConsultantCorporation,          // 社会保険労務士法人
    PatentAttorneyCorporation,            // 特許業務法人
    LandSurveyorCorporation,              // 土地家屋調査士法人
    AgriculturalPartnership,              // 農事組合法人
    Cooperative,                          // 協同組合, 事業協同組合
    AgriculturalCooperative,              // 農業協同組合
    FisheriesCooperative,                 // 漁業協同組合
    ConsumerCooperative,                  // 生活協同組合, 消費生活協同組合
    CreditCooperative,                    // 信用協同組合
    EnterpriseCooperative,                // 企業組合
    IndependentAdministrativeAgency,      // 独立行政法人, 国立研究開発法人
    LocalIndependentAdministrativeAgency, // 地方独立行政法人
    NationalUniversityCorporation,        // 国立大学法人
    OffenderRehabilitationCorporation,    // 更生保護法人
    ManagementAssociation,                // 管理組合法人
    AnyCompany,                           // "Co., Ltd.", "Inc.": a company, not saying which form
};

// Where a name writes its legal form: before the core ("株式会社山田"), after it ("山田(株)"), or not.
enum class FormPosition : std::uint8_t { None, Before, After };

// The form written in full ("株式会社"); empty for None and AnyCompany.
std::string_view LegalFormName(LegalForm form);

// Whether two forms may be one corporation's: equal, or one of them a form that does not say which
// of several it is (社団法人 for 一般社団法人 or 公益社団法人, "Co., Ltd." for any company). None
// agrees only with None.
bool FormsAgree(LegalForm a, LegalForm b);

// Whether a corporation of the form `former` may be registered under `present` now, after a change of
// legal form the law provides for: a 有限会社 that became a 株式会社, a 株式会社 and the 持分会社
// (合名会社, 合資会社, 合同会社) changed into one another, an association or foundation certified as
// 公益 or no longer. Equal forms are no change.
bool MayHaveBecome(LegalForm former, LegalForm present);

// The form the register's kind code stands for (301 株式会社 … 305 合同会社); None for the other
// kinds, whose form only their name tells.
LegalForm LegalFormOfKind(int kind);

// A legal form found written at one end of a name.
struct WrittenForm {
    LegalForm form = LegalForm::None;
    bool abbreviated = false; // "(株)", "㈱", "ｶ)", "NPO法人", … rather than the form in full
    std::size_t length = 0;   // the code points (or English words) it takes; 0 when there is none
};

// Which written forms to look for: those of a name in any script, or also the readings of the forms
// spelled out in kana ("カブシキガイシヤ"), for a name that is itself a reading.
enum class FormScript : std::uint8_t { Name, Reading };

// The longest form written at the start or at the end of a name that is NFKC-normalised,
// case-folded and free of white space (brackets are then ASCII, "㈱" is "(株)"); small kana match
// their large forms. A form is never the whole text: what remains is the name.
WrittenForm LeadingForm(std::u32string_view text, FormScript script);
WrittenForm TrailingForm(std::u32string_view text, FormScript script);

// The longest English form among the first or the last words of a name split into words of letters
// and digits ("k", "k" for "K.K."): "Kabushiki Kaisha" before or after, "Co., Ltd." and "Inc." after.
WrittenForm LeadingEnglishForm(std::span<const std::u32string_view> words);
WrittenForm TrailingEnglishForm(std::span<const std::u32string_view> words);

} // namespace quorrel
