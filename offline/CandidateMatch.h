#pragma once

// Which corporation a searched row means, decided from what the search found: the candidates (how
// closely each one's name matches the row's, and whether it stands at the row's street) and the
// other corporations at the row's street. A row is filled only when exactly one candidate is
// consistent with all the evidence the row gives; otherwise the report says why not.

#include "offline/Corporation.h"
#include "offline/RowReport.h"
#include "offline/StreetKey.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorrel {

// How closely a candidate's name matches the row's, closest first.
enum class NameLevel : std::uint8_t {
    Exact,         // as registered; the row may abbreviate the legal form
    Folded,        // the same once marks and variant kanji are folded, or a form that does not say
                   // which of several it is (社団法人 for 一般社団法人)
    FormElsewhere, // the legal form on the other side, or left out in the row
    TrailingWords, // once a branch, department or honorific after the row's name is set aside
    OtherName,     // the register's English name, or its reading
    FormerForm,    // the same name under another legal form, one the corporation may have had before
};

// The looser rules a match took, as the note of a filled row names them.
struct MatchRules {
    bool abbreviatedForm = false;    // 法人格の略記: (株), ㈱, ｶ), NPO法人
    bool formPosition = false;       // 法人格の位置: 株式会社 on the other side
    bool formLeftOut = false;        // 法人格なし
    bool trailingWords = false;      // 支店名等を除外
    bool variantKanji = false;       // 異体字
    bool marks = false;              // 表記ゆれ: dashes, long-vowel marks, middle dots, ヶ
    bool englishName = false;        // 英語表記
    bool reading = false;            // フリガナ
    bool formerForm = false;         // 旧法人格
    bool street = false;             // 番地で特定: the street told namesakes apart
    bool formerMunicipality = false; // 旧市町村名: the address names a municipality merged since

    friend bool operator==(const MatchRules&, const MatchRules&) = default;
};

struct Candidate {
    Corporation corporation;
    NameLevel level = NameLevel::Exact;
    StreetMatch street = StreetMatch::Unknown; // the corporation's street against the row's
    MatchRules rules;                          // the rules its name needed
};

// What the search found for a row.
struct RowEvidence {
    bool addressUnderstood = true; // an address that was given but not read narrows nothing: no fill
    bool formerMunicipality = false;
    // Not hidden, in the row's area, each corporation once.
    std::vector<Candidate> candidates;
    // Other corporations at the row's street (not hidden, in its area) whose name's core and the
    // name's core of the best candidates are one the beginning of the other (エコ, エコホールディングス).
    std::vector<Corporation> nearNamesAtStreet;
    // Corporations of the row's name that did not count: in another area, hidden from searches.
    int namesakesElsewhere = 0;
    int namesakesHidden = 0;
};

struct SearchResult {
    RowReport report;
    std::optional<Corporation> chosen;
};

// The decision:
// - The candidates are those of every level but FormerForm; with none, a single FormerForm one at the
//   row's street is the corporation (several: 複数候補).
// - Where candidates stand at the row's street (StreetMatch::Same): the one of the best level among
//   them is the corporation, open or closed, when no other of that level may stand there too
//   (Unknown); when the best level stands only elsewhere, name and street point at two
//   corporations: 複数候補.
// - Where none does, but another corporation at the street has a name that the row's shortens or
//   lengthens (nearNamesAtStreet, or a FormerForm candidate there): 複数候補, both named.
// - Otherwise by name alone: of the best level, the one open candidate (一致), or with none open the
//   one closed candidate (一致（閉鎖））; several: 複数候補.
// A filled row's note names the rules it took (and for a closed corporation its close date and
// successor first); 複数候補 lists the candidates' numbers ascending, at most 10; 該当なし says why
// the corporations of that name did not count, or that the address could not be read.
SearchResult Decide(const RowEvidence& evidence);

} // namespace quorrel
