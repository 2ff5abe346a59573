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
    // A cell of a UTF-8 list that lost characters on its way to cp932 (a character cp932 cannot hold,
    // or bytes that were not UTF-8): the value as it is written, with a "?" where each lost character
    // stood; empty for a cell that lost none. The lookups see the value as row preparation leaves it,
    // without those characters. A row whose name lost one is not searched. The address is searched all
    // the same: its prefecture and city, the only parts that narrow the search, are names cp932 holds,
    // and the name must still match whole.
    std::string RowNameLost;
    std::string RowAddressLost;
    std::string RowCorpNoLost;
    // A value read from the site's page holds a "?" for a character that cp932 cannot hold.
    bool RowPageLossy = false;
};

} // namespace quorrel
