/*
 * Turns what a row's search found into a report and, when one corporation fits, the corporation
 * chosen. Decide first splits the candidates into named ones (every level but FormerForm) and
 * FormerForm ones at the street or elsewhere. It then tries the street, other names at the street
 * and the name alone, in that order. Each branch ends in Fill (a match, open or closed), Several
 * (複数候補) or NotFound. Notes are built in UTF-8 and converted with cp932::FromUtf8 before they go
 * into the report.
 */
#include "offline/CandidateMatch.h"

#include "base/Cp932Text.h"

#include <algorithm>
#include <string>

namespace quorrel {

namespace {

// Several lists no more numbers than this in the note, while its candidates count holds them all.
constexpr std::size_t kListedCandidates = 10;

// Open means no close date; any non-empty date counts as closed.
bool IsOpen(const Corporation& corporation) {
    return corporation.closeDate.empty();
}

// The rules as the note writes them, in a fixed order; UTF-8.
std::string RulesNote(const MatchRules& rules) {
    // The array's order is the note's order; only the rules set true appear, joined by 、. For
    // example, abbreviatedForm and street give 法人格の略記、番地で特定.
    const std::pair<bool, const char*> named[] = {
        {rules.abbreviatedForm, "法人格の略記"},
        {rules.formPosition, "法人格の位置"},
        {rules.formLeftOut, "法人格なし"},
        {rules.trailingWords, "支店名等を除外"},
        {rules.variantKanji, "異体字"},
        {rules.marks, "表記ゆれ"},
        {rules.englishName, "英語表記"},
        {rules.reading, "フリガナ"},
        {rules.formerForm, "旧法人格"},
        {rules.street, "番地で特定"},
        {rules.formerMunicipality, "旧市町村名"},
    };
    std::string note;
    for (const auto& [taken, text] : named) {
        if (!taken)
            continue;
        if (!note.empty())
            note += "、";
        note += text;
    }
    return note;
}

// The report's candidates is the count passed in, not just the one chosen. For a closed
// corporation, ClosedNote comes before the rules.
SearchResult Fill(const Candidate& candidate, MatchRules rules, int candidates) {
    SearchResult result;
    result.chosen = candidate.corporation;
    result.report.candidates = candidates;
    const std::string rulesNote = cp932::FromUtf8(RulesNote(rules));
    if (IsOpen(candidate.corporation)) {
        result.report.state = LookupState::Match;
        result.report.note = rulesNote;
    } else {
        result.report.state = LookupState::MatchClosed;
        result.report.note = JoinNotes(ClosedNote(candidate.corporation), rulesNote);
    }
    return result;
}

// 複数候補: the numbers, ascending and each once, at most ten; then why, when there is more to say.
SearchResult Several(std::vector<std::int64_t> numbers, const char* why = nullptr) {
    // unique only drops adjacent repeats, so the sort must come first. A number reached through
    // both bestNamed and atStreet is then listed and counted once: {7, 3, 7} becomes {3, 7} with
    // candidates 2.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string note;
    for (std::size_t i = 0; i < numbers.size() && i < kListedCandidates; ++i) {
        if (i > 0)
            note += ' ';
        note += FormatCorporateNumber(numbers[i]);
    }
    SearchResult result;
    result.report.state = LookupState::Several;
    result.report.candidates = static_cast<int>(numbers.size());
    result.report.note = why == nullptr ? note : JoinNotes(note, cp932::FromUtf8(why));
    return result;
}

SearchResult NotFound(const std::string& utf8Note) {
    SearchResult result;
    result.report.state = LookupState::NotFound;
    result.report.candidates = 0;
    result.report.note = cp932::FromUtf8(utf8Note);
    return result;
}

// Why nothing was taken: the namesakes that did not count.
std::string NamesakesNote(const RowEvidence& evidence, int formerElsewhere) {
    // Each non-zero count adds its own part; with all three zero the note is empty.
    std::string note;
    if (evidence.namesakesElsewhere > 0)
        note = JoinNotes(note, "同名 " + std::to_string(evidence.namesakesElsewhere) + "件は所在地が異なる");
    if (evidence.namesakesHidden > 0)
        note =
            JoinNotes(note, "同名 " + std::to_string(evidence.namesakesHidden) + "件は検索対象外（非表示）");
    if (formerElsewhere > 0)
        note = JoinNotes(note,
                         "法人格が異なる同名 " + std::to_string(formerElsewhere) + "件は番地で特定できない");
    return note;
}

constexpr const char* kNameAndStreetDisagree = "名称と番地が別の法人を指す";

std::vector<std::int64_t> Numbers(const std::vector<const Candidate*>& candidates) {
    std::vector<std::int64_t> numbers;
    for (const auto* candidate : candidates)
        numbers.push_back(candidate->corporation.number);
    return numbers;
}

} // namespace

SearchResult Decide(const RowEvidence& evidence) {
    if (!evidence.addressUnderstood)
        return NotFound("住所の都道府県・市区町村を読み取れない");

    std::vector<const Candidate*> named;
    std::vector<const Candidate*> formerAtStreet;
    int formerElsewhere = 0;
    // FormerForm candidates away from the street are only counted, for the 該当なし note.
    for (const auto& candidate : evidence.candidates) {
        if (candidate.level != NameLevel::FormerForm)
            named.push_back(&candidate);
        else if (candidate.street == StreetMatch::Same)
            formerAtStreet.push_back(&candidate);
        else
            ++formerElsewhere;
    }
    // The row's formerMunicipality flag is added to the rules of whichever candidate is taken.
    const auto rulesOf = [&evidence](const Candidate& candidate) {
        MatchRules rules = candidate.rules;
        rules.formerMunicipality = evidence.formerMunicipality;
        return rules;
    };

    if (named.empty()) {
        // A former legal form counts only at the row's street, where nothing else is a candidate.
        if (formerAtStreet.size() == 1) {
            // Both rules are set here, since this fill rests on a former form and on the street.
            MatchRules rules = rulesOf(*formerAtStreet.front());
            rules.formerForm = true;
            rules.street = true;
            return Fill(*formerAtStreet.front(), rules, 1);
        }
        if (formerAtStreet.size() > 1)
            return Several(Numbers(formerAtStreet));
        return NotFound(NamesakesNote(evidence, formerElsewhere));
    }

    // NameLevel runs closest first, so the smallest level is the best. named is non-empty here, so
    // min_element returns a real element.
    const NameLevel best =
        (*std::min_element(named.begin(), named.end(), [](const Candidate* a, const Candidate* b) {
            return a->level < b->level;
        }))->level;
    std::vector<const Candidate*> bestNamed;
    std::vector<const Candidate*> atStreet;
    // atStreet takes candidates of every level at the street, not only the best.
    for (const auto* candidate : named) {
        if (candidate->level == best)
            bestNamed.push_back(candidate);
        if (candidate->street == StreetMatch::Same)
            atStreet.push_back(candidate);
    }
    const int candidates = static_cast<int>(named.size());

    if (!atStreet.empty()) {
        // The street picks among the best names: the one there, when no other of them may be there too.
        std::vector<const Candidate*> maybeThere;
        for (const auto* candidate : bestNamed)
            if (candidate->street != StreetMatch::Different)
                maybeThere.push_back(candidate);
        const bool bestThere = std::any_of(bestNamed.begin(), bestNamed.end(), [](const Candidate* c) {
            return c->street == StreetMatch::Same;
        });
        // The street holds only lower-level names, so name and street disagree. For example, an
        // Exact candidate elsewhere and a Folded one at the street list both.
        if (!bestThere) {
            std::vector<std::int64_t> numbers = Numbers(bestNamed);
            for (const auto number : Numbers(atStreet))
                numbers.push_back(number);
            return Several(std::move(numbers), kNameAndStreetDisagree);
        }
        // bestThere guarantees a Same among bestNamed, so a single maybeThere is that one. The
        // street rule is noted only when other best-level namesakes had to be told apart.
        if (maybeThere.size() == 1) {
            MatchRules rules = rulesOf(*maybeThere.front());
            rules.street = bestNamed.size() > 1;
            return Fill(*maybeThere.front(), rules, candidates);
        }
        // More than one best-level candidate is at the street or might be (Unknown).
        return Several(Numbers(maybeThere));
    }

    // No named candidate stands at the street, yet something with a similar name does, so the name
    // alone is not trusted.
    if (!evidence.nearNamesAtStreet.empty() || !formerAtStreet.empty()) {
        std::vector<std::int64_t> numbers = Numbers(bestNamed);
        for (const auto& corporation : evidence.nearNamesAtStreet)
            numbers.push_back(corporation.number);
        for (const auto number : Numbers(formerAtStreet))
            numbers.push_back(number);
        return Several(std::move(numbers), kNameAndStreetDisagree);
    }

    std::vector<const Candidate*> open;
    for (const auto* candidate : bestNamed)
        if (IsOpen(candidate->corporation))
            open.push_back(candidate);
    // One open candidate wins over closed namesakes: one open and two closed take the open one. A
    // closed one is taken only when it is the sole best-level candidate.
    if (open.size() == 1)
        return Fill(*open.front(), rulesOf(*open.front()), candidates);
    if (open.empty() && bestNamed.size() == 1)
        return Fill(*bestNamed.front(), rulesOf(*bestNamed.front()), candidates);
    return Several(Numbers(bestNamed));
}

} // namespace quorrel
