#pragma once

// The street part of an address (what follows the municipality) in a form two writings of one place
// share: 春日1丁目24-25, 春日１丁目２４番２５号 and 春日一丁目24番地25 ○○ビル3F are one street.

#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

struct StreetKey {
    // The town (大字) and the 小字 written after 字, each NFKC, folded as place names are, with kanji
    // numerals as digits (一番町 = 1番町, 北一条西 = 北1条西 = 北1西), without spaces, 大字 and 字, and
    // without the way to a Kyoto town (烏丸通御池下る虎屋町 = 虎屋町).
    std::string town;
    std::string subTown;
    // The numbers after the town in order: 丁目, 番 (or 番地), 号 …; what follows them (building,
    // floor, room) is left out.
    std::vector<long> numbers;
    bool chome = false; // the first number is a 丁目

    // The key as one text, for reading it in a message or a test: 春日|1丁目|24|25.
    std::string Text() const;
};

// The key of a UTF-8 street. Numbers are written in digits of either width or in kanji (二十三, 百五);
// 丁目, 番地, 番, 号, の and hyphens of every kind (ー after a digit too) separate them. A number
// starts only where 丁目, 番, 番地, 号, or a hyphen or の and another number follow it, or (in
// digits) at the end of the street or before a space: the numerals of a town's name (一番町, 四条,
// 六本木) stay in the town.
StreetKey MakeStreetKey(std::string_view street);

enum class StreetMatch {
    Same,      // one place: the town and the numbers up to the block (丁目 and 番, or 番地 and 号)
    Different, // the town or a number up to the block differs
    Unknown,   // one side gives too little to tell: no number, no town, or only a 丁目
};

// Compares the street of a row with a registered street.
StreetMatch CompareStreets(const StreetKey& row, const StreetKey& registered);

} // namespace quorrel
