#pragma once

// The form in which two corporation names are compared: Unicode, NFKC-normalised, case-folded and
// freed of every white-space character, so that "ＡＢＣ　商事" = "ABC商事" = "abc 商事" and
// "ｶｸｳ" = "カクウ". Names that differ only in the width of their letters or in spacing are one name.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorrel {

// The key of a UTF-8 name (ill-formed bytes count as U+FFFD).
std::string NameKey(std::string_view utf8);

// The name NFKC-normalised and case-folded, its white space kept, into folded (whose capacity is
// reused): the first step of the key.
void FoldName(std::string_view utf8, std::string& folded);

// A 64-bit hash of a key, as stored in the index (the key itself is compared after the hash).
std::int64_t NameKeyHash(std::string_view key);

} // namespace quorrel
