#pragma once

// What became of one row of a run, as the report file tells it: a state, the number of candidates
// and a note. Texts are cp932.

#include "offline/Corporation.h"

#include <optional>
#include <string>

namespace quorrel {

enum class LookupState {
    Match,          // 一致: one corporation matched
    MatchClosed,    // 一致（閉鎖）: only a closed corporation matched
    Several,        // 複数候補: several matched, none was taken
    NotFound,       // 該当なし
    NumberFound,    // 番号一致
    NumberNotFound, // 番号なし
    NotLookedUp,    // 対象外: neither searched nor looked up
};

inline constexpr int kLookupStateCount = 7;

// The state as the report writes it, cp932.
const std::string& LookupStateText(LookupState state);

struct RowReport {
    LookupState state = LookupState::NotLookedUp;
    std::optional<int> candidates; // unknown (online) when empty
    std::string note;              // cp932
};

// "閉鎖 2020-03-31", then " 承継 " and the successor's number when there is one; cp932.
std::string ClosedNote(const Corporation& corporation);

// The note of a row whose written values hold a "?" for a character that cp932 cannot hold; cp932.
const std::string& LostCharactersNote();

// Joins two notes with "; " (either may be empty).
std::string JoinNotes(const std::string& first, const std::string& second);

} // namespace quorrel
