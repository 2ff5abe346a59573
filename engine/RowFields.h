#pragma once

#include <string>

namespace quorrel {

// The values of the row in progress, exchanged by the steps of a run. Owned by the worker, which
// hands them to its steps; all texts are cp932.
struct RowFields {
    std::string RowCorpNo;    // corporate number; output column 1
    std::string RowName;      // company name; output column 2
    std::string RowAddress;   // address; output column 3
    std::string RowSourceUrl; // change-history page the row was resolved to; output column 4
    std::string RowPref;      // prefecture name cut from the address
    std::string RowCity;      // city name cut from the address
    std::string RowCode;      // result slot of the code lookups (prefecture code, then city code)
    int RowTotal = 0;         // number of data rows of the run
    // The cell lost a character when a UTF-8 list was converted to cp932 (a character cp932 cannot
    // hold, or bytes that were not UTF-8, became "?", which row preparation then removed). A row whose
    // name lost one is not searched. The address is searched as it is: its prefecture and city, the
    // only parts that narrow the search, are names cp932 holds, and the name must still match whole.
    bool RowNameLossy = false;
    bool RowAddressLossy = false;
};

} // namespace quorrel
