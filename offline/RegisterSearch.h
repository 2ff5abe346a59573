#pragma once

// The search of a row in the local index by its name and address: the candidates and what else the
// register holds at the row's street, for the decision (CandidateMatch).

#include "offline/AddressReading.h"
#include "offline/CandidateMatch.h"
#include "offline/CorpIndex.h"
#include "offline/Municipalities.h"

#include <string_view>

namespace quorrel {

// Gathers the evidence for a row's name and address (UTF-8). The address is read against the
// municipalities; a given address that cannot be read gives no candidates. The candidates are the
// corporations (not hidden, in the area the address gives) whose name's core is the row's, or the
// row's without the words after it (TrailingWordCandidates), or, for a row written in kana only, whose
// reading is the row's, or, for a row in Latin letters only, whose English name is the row's; each at
// the level its name matches and with its street compared with the row's.
RowEvidence GatherEvidence(std::string_view name, const AddressReading& address, CorpIndex& index);

// Reads the address, gathers the evidence and decides.
SearchResult SearchRegister(std::string_view name, std::string_view address,
                            const Municipalities& municipalities, CorpIndex& index);

} // namespace quorrel
