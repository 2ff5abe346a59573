#pragma once

// A row's corporate number looked up in the local index.

#include "offline/CorpIndex.h"
#include "offline/RowReport.h"

#include <string>
#include <string_view>

namespace quorrel {

struct NumberResult {
    RowReport report;
    bool found = false;
    std::string name;    // cp932, "?" for a character cp932 lacks
    std::string address; // prefecture + city + street, or the address abroad when those are empty; cp932
};

// Looks number (as the row holds it, cp932) up. A number that is not 13 digits, or whose check digit
// does not match (a typing error: no corporation has it), is not found, and the note says why.
NumberResult LookUpNumber(CorpIndex& index, std::string_view number);

} // namespace quorrel
