// The decision over the candidates of a row: when the register leaves one answer, and what the
// report says otherwise.

#include "offline/CandidateMatch.h"

#include "base/Cp932Text.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

using enum NameLevel;
constexpr StreetMatch Same = StreetMatch::Same;
constexpr StreetMatch Different = StreetMatch::Different;
constexpr StreetMatch Unknown = StreetMatch::Unknown;

// A corporation of the table: its number ends in n; closed when a close date is given.
struct Made {
    int n;
    NameLevel level;
    StreetMatch street;
    const char* closed = "";
    MatchRules rules = {};
};

std::int64_t Number(int n) {
    return 1000000000000 + n;
}

Candidate MakeCandidate(const Made& made) {
    Candidate candidate;
    candidate.corporation.number = Number(made.n);
    candidate.corporation.closeDate = made.closed;
    candidate.level = made.level;
    candidate.street = made.street;
    candidate.rules = made.rules;
    return candidate;
}

TEST(CandidateMatch, FillsOnlyWhereTheRegisterLeavesOneAnswer) {
    const MatchRules abbreviated{.abbreviatedForm = true};
    const MatchRules leftOut{.formLeftOut = true};
    const MatchRules former{.formerForm = true};
    // clang-format off
    const struct {
        const char* name;
        std::vector<Made> candidates;
        std::vector<int> nearNamesAtStreet;
        LookupState state;
        int chosen; // 0: none
        int count;
        std::string note;
        int namesakesElsewhere = 0;
    } cases[] = {
        // The three ways a wrong number was written: a closed namesake at the row's street and an open
        // one elsewhere; a unique name elsewhere while another corporation at the street has a longer
        // name; the right prefecture's namesake missing (the address names the prefecture).
        {"ClosedAtTheStreetBeatsOpenElsewhere", {{1, Exact, Different}, {2, Exact, Same, "2020-03-31"}}, {},
         LookupState::MatchClosed, 2, 2, "閉鎖 2020-03-31; 番地で特定"},
        {"ShortenedNameOfTheCorporationAtTheStreet", {{1, Exact, Different}}, {2},
         LookupState::Several, 0, 2, "1000000000001 1000000000002; 名称と番地が別の法人を指す"},
        {"NamesakeInAnotherPrefectureOnly", {}, {}, LookupState::NotFound, 0, 0, "同名 1件は所在地が異なる", 1},
        // The street picks among namesakes, open or closed.
        {"NamesakesToldApartByTheStreet", {{1, Exact, Same}, {2, Exact, Different}, {3, Exact, Different}}, {},
         LookupState::Match, 1, 3, "番地で特定"},
        {"TwoAtTheStreet", {{1, Exact, Same}, {2, Exact, Same}}, {}, LookupState::Several, 0, 2,
         "1000000000001 1000000000002"},
        {"AnotherThatMayStandThereToo", {{1, Exact, Same}, {2, Exact, Unknown}}, {}, LookupState::Several, 0, 2,
         "1000000000001 1000000000002"},
        {"ALooserNameElsewhereDoesNotCount", {{1, Folded, Same, "", abbreviated}, {2, FormElsewhere, Different}}, {},
         LookupState::Match, 1, 2, "法人格の略記"},
        // The exact name wins over a looser one only where no other stands at the street.
        {"LooserNameAtTheStreetExactElsewhere", {{1, Exact, Different}, {2, FormElsewhere, Same}}, {},
         LookupState::Several, 0, 2, "1000000000001 1000000000002; 名称と番地が別の法人を指す"},
        {"ExactNameWithoutAStreet", {{1, Exact, Unknown}, {2, FormElsewhere, Unknown}}, {}, LookupState::Match, 1, 2, ""},
        {"ExactNameAtTheStreet", {{1, Exact, Same}, {2, FormElsewhere, Unknown}}, {}, LookupState::Match, 1, 2, ""},
        // Without the street's help: the best level, one open, else one closed.
        {"MovedWithinTheCity", {{1, FormElsewhere, Different, "", leftOut}}, {}, LookupState::Match, 1, 1, "法人格なし"},
        {"OpenOverClosed", {{1, Exact, Different, "2019-01-31"}, {2, Exact, Different}}, {}, LookupState::Match, 2, 2, ""},
        {"ClosedAlone", {{1, Exact, Unknown, "2019-01-31"}}, {}, LookupState::MatchClosed, 1, 1, "閉鎖 2019-01-31"},
        {"TwoOpen", {{3, Exact, Unknown}, {1, Exact, Unknown}, {2, Exact, Unknown, "2019-01-31"}}, {},
         LookupState::Several, 0, 3, "1000000000001 1000000000002 1000000000003"},
        {"TwoClosed", {{1, Exact, Unknown, "2019-01-31"}, {2, Exact, Unknown, "2018-01-31"}}, {},
         LookupState::Several, 0, 2, "1000000000001 1000000000002"},
        {"BestLevelOnly", {{1, TrailingWords, Unknown}, {2, OtherName, Unknown}}, {}, LookupState::Match, 1, 2, ""},
        // A former legal form counts only at the row's street, where nothing else is a candidate.
        {"FormerFormAtTheStreet", {{1, FormerForm, Same, "", former}}, {}, LookupState::Match, 1, 1,
         "旧法人格、番地で特定"},
        {"FormerFormElsewhere", {{1, FormerForm, Different, "", former}}, {}, LookupState::NotFound, 0, 0,
         "同名 1件は所在地が異なる; 法人格が異なる同名 1件は番地で特定できない", 1},
        {"TwoFormerFormsAtTheStreet", {{1, FormerForm, Same}, {2, FormerForm, Same}}, {}, LookupState::Several, 0, 2,
         "1000000000001 1000000000002"},
        {"FormerFormAtTheStreetExactElsewhere", {{1, Exact, Different}, {2, FormerForm, Same}}, {},
         LookupState::Several, 0, 2, "1000000000001 1000000000002; 名称と番地が別の法人を指す"},
        {"FormerFormElsewhereExactHere", {{1, Exact, Unknown}, {2, FormerForm, Different}}, {}, LookupState::Match, 1, 1,
         ""},
        {"ShortenedNameWhereTheCandidateStands", {{1, Exact, Same}}, {2}, LookupState::Match, 1, 1, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowEvidence evidence;
        for (const Made& made : c.candidates)
            evidence.candidates.push_back(MakeCandidate(made));
        for (const int n : c.nearNamesAtStreet) {
            Corporation near;
            near.number = Number(n);
            evidence.nearNamesAtStreet.push_back(near);
        }
        evidence.namesakesElsewhere = c.namesakesElsewhere;
        const SearchResult result = Decide(evidence);
        EXPECT_EQ(result.report.state, c.state);
        EXPECT_EQ(result.report.candidates, c.count);
        EXPECT_EQ(cp932::ToUtf8(result.report.note), c.note);
        EXPECT_EQ(result.chosen ? result.chosen->number : 0, c.chosen == 0 ? 0 : Number(c.chosen));
    }
}

TEST(CandidateMatch, NotesNameTheRulesAndWhyNothingCounted) {
    RowEvidence evidence;
    evidence.formerMunicipality = true;
    evidence.candidates.push_back(MakeCandidate({1,
                                                 TrailingWords,
                                                 Unknown,
                                                 "",
                                                 {.abbreviatedForm = true,
                                                  .formPosition = true,
                                                  .trailingWords = true,
                                                  .variantKanji = true,
                                                  .marks = true}}));
    EXPECT_EQ(cp932::ToUtf8(Decide(evidence).report.note),
              "法人格の略記、法人格の位置、支店名等を除外、異体字、表記ゆれ、旧市町村名");
    evidence.candidates = {MakeCandidate({1, OtherName, Same, "", {.formLeftOut = true, .reading = true}}),
                           MakeCandidate({2, OtherName, Different, "", {.englishName = true}})};
    EXPECT_EQ(cp932::ToUtf8(Decide(evidence).report.note), "法人格なし、フリガナ、番地で特定、旧市町村名");

    RowEvidence nothing;
    nothing.namesakesElsewhere = 2;
    nothing.namesakesHidden = 1;
    EXPECT_EQ(cp932::ToUtf8(Decide(nothing).report.note),
              "同名 2件は所在地が異なる; 同名 1件は検索対象外（非表示）");
    EXPECT_EQ(Decide(RowEvidence{}).report.note, "");

    // An address given but not read never widens a fill.
    RowEvidence unread;
    unread.addressUnderstood = false;
    unread.candidates.push_back(MakeCandidate({1, Exact, Unknown}));
    const SearchResult result = Decide(unread);
    EXPECT_EQ(result.report.state, LookupState::NotFound);
    EXPECT_FALSE(result.chosen);
    EXPECT_EQ(cp932::ToUtf8(result.report.note), "住所の都道府県・市区町村を読み取れない");
}

TEST(CandidateMatch, ListsAtMostTenCandidatesInAscendingOrder) {
    RowEvidence evidence;
    for (int n = 12; n >= 1; --n)
        evidence.candidates.push_back(MakeCandidate({n, Exact, Unknown}));
    const SearchResult result = Decide(evidence);
    EXPECT_EQ(result.report.state, LookupState::Several);
    EXPECT_EQ(result.report.candidates, 12);
    EXPECT_EQ(result.report.note.substr(0, 27), "1000000000001 1000000000002");
    EXPECT_EQ(std::count(result.report.note.begin(), result.report.note.end(), ' '), 9);
    EXPECT_FALSE(result.chosen);
}

} // namespace
} // namespace quorrel
