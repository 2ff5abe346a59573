#pragma once

// The search of a row by company name and address: the top page for a fresh form token, the form
// post to "/kensaku-kekka.html" and the scan of the result list.

#include "engine/LookupContext.h"
#include "engine/PageLines.h"
#include "engine/RowFields.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// application/x-www-form-urlencoded, byte by byte: A-Z a-z 0-9 ! $ ' ( ) * - . @ _ stay, a space
// becomes "+", every other byte "%XX" (upper-case hex).
std::string FormEncode(std::string_view bytes);

// The start of the search form body: the token parameter, the token as read, the fixed fields,
// "&houzinNmTxtf=" and the search name (cp932) in UTF-8, form-encoded.
std::string SearchFormBody(std::string_view token, std::string_view searchName);

// The form token of the top page; empty when the first token line holds none.
std::string FindFormToken(const std::vector<std::string>& lines, const StopCheck& stop);

// The corporate number of the first result whose name, without its spaces, equals searchName and
// whose address holds rowPref (any address when rowPref is empty); nothing when no result matches.
std::optional<std::string> ScanResultList(const std::vector<std::string>& lines, std::string_view searchName,
                                          std::string_view rowPref, const StopCheck& stop);

// Searches the row (RowName, RowAddress); on a match sets RowCorpNo and RowSourceUrl.
SiteAnswer SearchCorpNo(RowFields& row, LookupContext& context);

} // namespace quorrel
