/*
 * Finds the registered corporations that may be one row, grades each by how its name matches, and
 * passes the result to Decide. The row's name is split into the whole name and shorter names
 * without trailing words, and each is looked up by the hash of its core. A name whose core is in
 * kana is also looked up by reading, and one in Latin letters by English name. ByName and
 * ByOtherName grade each hit or reject it on its legal form. Gatherer drops hits that are hidden
 * or outside the area, reads each index row once, keeps the best level per row, and in Evidence
 * compares streets and looks for similar names at the row's street.
 */
#include "offline/RegisterSearch.h"

#include "offline/CorporateName.h"
#include "offline/NameKey.h"
#include "offline/SearchKeys.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

namespace quorrel {

namespace {

using enum LegalForm;

// The front of a name up to where a shorter name of TrailingWordCandidates ends: the shortest front
// (NFKC, case-folded) whose core is that name's; the whole name when none is.
std::string FrontWithCore(std::string_view name, std::string_view core) {
    std::string folded;
    FoldName(name, folded);
    // Prefixes are tried from shortest to longest, so the first whose core matches is the
    // shortest.
    for (std::size_t end = 1; end <= folded.size(); ++end) {
        // The byte after the prefix decides: a UTF-8 continuation byte (10xxxxxx) there means the
        // prefix would split a character; past the end 0 is used, which passes, so the whole
        // folded text is tried last.
        const auto byte = static_cast<unsigned char>(end < folded.size() ? folded[end] : 0);
        if ((byte & 0xC0) == 0x80) // inside a character
            continue;
        const std::string_view front = std::string_view(folded).substr(0, end);
        if (ParseCorporateName(front).core == core)
            return std::string(front);
    }
    // When no prefix matches, the name is returned as given, not folded.
    return std::string(name);
}

// The level and rules of a corporation whose name's core is the row's (or a shorter name's of the
// row, trailing), by the legal forms and by what folding the cores needed; nothing when the forms
// rule it out.
std::optional<Candidate> ByName(const CorporateName& row, std::string_view rowText, bool trailing,
                                const Corporation& corporation) {
    const CorporateName registered = ParseCorporateName(corporation.name);
    if (registered.core != row.core)
        return std::nullopt; // another core of the same hash
    Candidate candidate;
    candidate.corporation = corporation;
    MatchRules& rules = candidate.rules;
    rules.abbreviatedForm = row.abbreviated;
    // A lower NameLevel is a closer match; Gatherer::Offer keeps the lowest level for each row.
    NameLevel level = NameLevel::Exact;
    if (row.form == None) {
        if (registered.form != None) {
            level = NameLevel::FormElsewhere;
            rules.formLeftOut = true;
        }
    } else if (registered.form == None) {
        return std::nullopt;
    } else if (!FormsAgree(row.form, registered.form)) {
        // A former form is accepted only for the whole name, never for a name with its trailing
        // words dropped.
        if (trailing || !MayHaveBecome(row.form, registered.form))
            return std::nullopt;
        level = NameLevel::FormerForm;
        rules.formerForm = true;
    } else if (row.position != registered.position) {
        level = NameLevel::FormElsewhere;
        rules.formPosition = true;
    } else if (row.form != registered.form) {
        level = NameLevel::Folded; // a form that does not say which: 社団法人 for 一般社団法人
        rules.abbreviatedForm = true;
    }
    // For a trailing name, rowText is the row's front up to its core, so the words that were
    // dropped do not count as folds.
    if (const auto folds = FoldsBetween(rowText, corporation.name)) {
        rules.variantKanji = folds->variants;
        rules.marks = folds->marks;
    }
    // Folding only lowers an Exact match; a level already set by the form stays.
    if (level == NameLevel::Exact && (rules.variantKanji || rules.marks))
        level = NameLevel::Folded;
    // A trailing match always reports TrailingWords, but the form and folding flags found above
    // are kept.
    if (trailing) {
        level = NameLevel::TrailingWords;
        rules.trailingWords = true;
    }
    candidate.level = level;
    return candidate;
}

// Whether an English name ends in "corporation": its form may then be a company's ("Heart Medical
// Corporation" is 株式会社ハートメディカル as well as 医療法人ハート).
bool EndsInCorporation(std::string_view name) {
    std::string folded;
    FoldName(name, folded);
    // Trailing dots and spaces go first, so "Heart Medical Corporation." still counts.
    while (!folded.empty() && (folded.back() == '.' || folded.back() == ' '))
        folded.pop_back();
    return folded.ends_with("corporation");
}

// A corporation found by its reading or English name; nothing when the row's legal form rules it out.
// companyForm: the row's form may also be read as a company's.
std::optional<Candidate> ByOtherName(const CorporateName& row, const Corporation& corporation, bool reading,
                                     bool companyForm = false) {
    const LegalForm registered = ParseCorporateName(corporation.name).form;
    // The row is rejected only when it names a form that disagrees with the registered one, unless
    // companyForm lets a registered company form pass.
    if (row.form != None && !FormsAgree(row.form, registered) &&
        !(companyForm && FormsAgree(AnyCompany, registered)))
        return std::nullopt;
    Candidate candidate;
    candidate.corporation = corporation;
    candidate.level = NameLevel::OtherName;
    candidate.rules.reading = reading;
    candidate.rules.englishName = !reading;
    candidate.rules.formLeftOut = row.form == None && registered != None;
    return candidate;
}

// Collects one row's candidates over several Visit calls, then hands them over through Evidence.
class Gatherer {
public:
    Gatherer(const AddressReading& address, CorpIndex& index)
        : address_(address), index_(index), street_(MakeStreetKey(address.street)) {}

    // Calls evaluate with each corporation filed here that is in the row's area and not hidden, read
    // whole; counts the others.
    template <typename Evaluate> void Visit(const std::vector<CorpIndex::Filed>& filed, Evaluate evaluate) {
        for (const auto& corporation : filed) {
            // The sets count each index row once, however many lookups file it; a hidden or
            // out-of-area row is never read or evaluated.
            if (corporation.hidden) {
                hidden_.insert(corporation.row);
            } else if (!InArea(corporation)) {
                elsewhere_.insert(corporation.row);
            } else if (const Corporation* whole = Read(corporation.row)) {
                if (auto candidate = evaluate(*whole))
                    Offer(corporation.row, std::move(*candidate));
            }
        }
    }

    void FindNearNamesAtStreet(RowEvidence& evidence);

    RowEvidence Evidence() {
        RowEvidence evidence;
        evidence.formerMunicipality = address_.formerMunicipality;
        for (auto& [row, candidate] : candidates_) {
            candidate.street = StreetMatch::Unknown;
            // A corporation without an address keeps Unknown.
            if (!candidate.corporation.address.empty())
                candidate.street = CompareStreets(street_, StreetOf(candidate.corporation));
            evidence.candidates.push_back(std::move(candidate));
        }
        // candidates_ is unordered, so sorting by corporation number gives a stable order.
        std::sort(evidence.candidates.begin(), evidence.candidates.end(), [](const auto& a, const auto& b) {
            return a.corporation.number < b.corporation.number;
        });
        evidence.namesakesElsewhere = static_cast<int>(elsewhere_.size());
        evidence.namesakesHidden = static_cast<int>(hidden_.size());
        // Runs last because it reads the street matches set above.
        FindNearNamesAtStreet(evidence);
        return evidence;
    }

private:
    bool InArea(const CorpIndex::Filed& corporation) const {
        // A filed corporation with no prefecture code is outside every area; under a city scope,
        // binary_search needs address_.cities sorted.
        if (!corporation.prefectureCode)
            return false;
        if (address_.scope == AreaScope::Prefecture)
            return corporation.prefectureCode == address_.prefectureCode;
        if (!corporation.cityCode)
            return false;
        return std::binary_search(address_.cities.begin(),
                                  address_.cities.end(),
                                  CityArea{*corporation.prefectureCode, *corporation.cityCode});
    }

    // The corporation of a row of the index, read once.
    const Corporation* Read(std::int64_t row) {
        auto found = read_.find(row);
        // Rows that cannot be read are cached too, so each row is asked of the index once.
        if (found == read_.end())
            found = read_.emplace(row, index_.ByRow(row)).first;
        return found->second ? &*found->second : nullptr;
    }

    void Offer(std::int64_t row, Candidate candidate) {
        const auto [entry, inserted] = candidates_.try_emplace(row, candidate);
        // On a tie the first offer stays.
        if (!inserted && candidate.level < entry->second.level)
            entry->second = std::move(candidate);
    }

    const AddressReading& address_;
    CorpIndex& index_;
    const StreetKey street_;
    // By their rows in the index.
    std::unordered_map<std::int64_t, std::optional<Corporation>> read_;
    // Evidence moves the values out but the keys stay, so FindNearNamesAtStreet can still tell
    // which rows are candidates.
    std::unordered_map<std::int64_t, Candidate> candidates_;
    std::set<std::int64_t> elsewhere_;
    std::set<std::int64_t> hidden_;
};

void Gatherer::FindNearNamesAtStreet(RowEvidence& evidence) {
    // Only needed where candidates are found by the core of their name and none stands at the street.
    std::optional<NameLevel> best;
    for (const auto& candidate : evidence.candidates) {
        // A FormerForm candidate neither sets the best level nor, when at the street, ends the
        // search; any other candidate at the same street ends it.
        if (candidate.level == NameLevel::FormerForm)
            continue;
        if (candidate.street == StreetMatch::Same)
            return;
        best = best ? std::min(*best, candidate.level) : candidate.level;
    }
    // Only levels below OtherName, found by the core of the name, lead to a search.
    if (!best || *best >= NameLevel::OtherName)
        return;
    std::vector<std::string> cores;
    for (const auto& candidate : evidence.candidates)
        if (candidate.level == *best)
            cores.push_back(ParseCorporateName(candidate.corporation.name).core);

    // A set, so that the blocks of a prefecture given by several cities are read once.
    std::set<int> prefectures;
    if (address_.scope == AreaScope::Prefecture && address_.prefectureCode)
        prefectures.insert(*address_.prefectureCode);
    for (const CityArea& city : address_.cities)
        prefectures.insert(city.prefectureCode);
    for (const int prefecture : prefectures) {
        for (const BlockRange& range : BlockRanges(prefecture, street_)) {
            for (const auto& filed : index_.ByBlock(range)) {
                if (filed.hidden || !InArea(filed) || candidates_.contains(filed.row))
                    continue;
                const Corporation* corporation = Read(filed.row);
                if (corporation == nullptr ||
                    CompareStreets(street_, StreetOf(*corporation)) != StreetMatch::Same)
                    continue;
                const std::string core = ParseCorporateName(corporation->name).core;
                // Prefixes count either way: cores ハート and ハートメディカル are near, and an empty core
                // never is.
                const bool near =
                    !core.empty() && std::any_of(cores.begin(), cores.end(), [&](const auto& c) {
                        return core.starts_with(c) || c.starts_with(core);
                    });
                if (near)
                    evidence.nearNamesAtStreet.push_back(*corporation);
            }
        }
    }
}

} // namespace

RowEvidence GatherEvidence(std::string_view name, const AddressReading& address, CorpIndex& index) {
    // An address that cannot be read gives evidence with addressUnderstood false and no lookups.
    if (!address.understood) {
        RowEvidence evidence;
        evidence.addressUnderstood = false;
        return evidence;
    }
    Gatherer gatherer(address, index);
    const std::vector<CorporateName> names = TrailingWordCandidates(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const CorporateName& row = names[i];
        if (row.core.empty())
            continue;
        // The first name is the row's whole name; every later one has trailing words dropped.
        const bool trailing = i > 0;
        const std::string front = trailing ? FrontWithCore(name, row.core) : std::string(name);
        gatherer.Visit(index.ByCore(NameKeyHash(row.core)), [&](const Corporation& corporation) {
            return ByName(row, front, trailing, corporation);
        });
    }
    // The script of the whole name's core chooses the extra lookup; any script other than kana or
    // Latin gets none.
    const NameScript script = names.empty() ? NameScript::Other : ScriptOf(names.front().core);
    if (script == NameScript::Kana) {
        const CorporateName reading = ParseKanaName(name);
        if (!reading.core.empty())
            gatherer.Visit(index.ByKana(NameKeyHash(reading.core)), [&](const Corporation& corporation) {
                return ByOtherName(reading, corporation, true);
            });
    } else if (script == NameScript::Latin) {
        const CorporateName english = ParseEnglishName(name);
        const bool companyForm = EndsInCorporation(name);
        if (!english.core.empty())
            gatherer.Visit(index.ByEnglish(NameKeyHash(english.core)), [&](const Corporation& corporation) {
                return ByOtherName(english, corporation, false, companyForm);
            });
    }
    return gatherer.Evidence();
}

SearchResult SearchRegister(std::string_view name, std::string_view address,
                            const Municipalities& municipalities, CorpIndex& index) {
    return Decide(GatherEvidence(name, ReadAddress(address, municipalities), index));
}

} // namespace quorrel
