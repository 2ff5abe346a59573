/*
 * Checks that MakeStreetKey reduces a Japanese street address to a key text, and that
 * CompareStreets judges two such keys Same, Different or Unknown. The key text is a town followed
 * by "|" and each number. The first table pins the key text for many spellings of the same place.
 * The second table builds keys from a row's street and a registered street and compares them. Each
 * case streams its input into the failure message, so a failing row can be found.
 */
#include "offline/StreetKey.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

// Full-width digits, kanji numerals and the separators 番, 番地, 号, - and its look-alikes all reduce
// to digits. A trailing building name, floor or room number is dropped, so "春日１丁目２４番２５号３０１号室"
// keeps only 春日, 1丁目, 24 and 25. A 丁目 written out stays "1丁目", while "1-24-25" gives a bare "1". A
// street with no town starts its key with "|", as "二十三番地" gives "|23".
TEST(StreetKey, KeepsTheTownAndTheNumbers) {
    const struct {
        const char* street;
        const char* key;
    } cases[] = {
        {"春日１丁目２４番２５号", "春日|1丁目|24|25"},
        {"春日1丁目24-25", "春日|1丁目|24|25"},
        {"春日一丁目24番地25 ○○ビル3F", "春日|1丁目|24|25"},
        {"春日1丁目 24番 25号", "春日|1丁目|24|25"},
        {"春日１丁目２４番２５号３０１号室", "春日|1丁目|24|25"},
        {"春日1-24-25 サンシャインビル3F", "春日|1|24|25"},
        {"春日1‐24－25", "春日|1|24|25"},
        {"港町1ー15ー25", "港町|1|15|25"},
        {"春日1丁目24番 3F", "春日|1丁目|24"},
        {"二十三番地", "|23"},
        {"百二十三番地の四", "|123|4"},
        {"千五百番地", "|1500"},
        {"一〇二番地", "|102"},
        {"123の4", "|123|4"},
        // The numerals of a town's name stay in the town, as digits.
        {"一番町4-1", "1番町|4|1"},
        {"二番町5番地", "2番町|5"},
        {"九段北1-2-3", "9段北|1|2|3"},
        {"六本木6-10-1", "6本木|6|10|1"},
        {"三の丸3-1-1", "3の丸|3|1|1"},
        {"北一条西二丁目1番地1", "北1西|2丁目|1|1"},
        {"四条通烏丸東入長刀鉾町20", "4通烏丸東入長刀鉾町|20"},
        {"烏丸通御池下ル虎屋町566", "虎屋町|566"},
        // 大字 and 字.
        {"大字上野字北浦１２３番地", "上野字北浦|123"},
        {"字安里123", "安里|123"},
        {"センター北1-2", "センター北|1|2"},
        {"霞ヶ関1-3-1", "霞ケ関|1|3|1"},
        {"春日", "春日"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeStreetKey(c.street).Text(), c.key) << c.street;
}

// Per these cases, keys agree up to the block when the numbers both sides have match. "春日1-24" is
// Same as 24番25号, and so is a different 号. "1" and "1丁目" are treated alike. A differing first
// number is Different. A single matching 丁目 number is too little and gives Unknown.
TEST(StreetKey, ComparesUpToTheBlock) {
    const struct {
        const char* row;
        const char* registered;
        StreetMatch expected;
    } cases[] = {
        {"春日1丁目24-25", "春日１丁目２４番２５号", StreetMatch::Same},
        {"春日一丁目24番地25 ○○ビル3F", "春日１丁目２４番２５号", StreetMatch::Same},
        {"春日1-24", "春日１丁目２４番２５号", StreetMatch::Same},
        {"春日1-24-3", "春日１丁目２４番２５号", StreetMatch::Same},
        {"霞ヶ関1-3-1", "霞が関１丁目３番１号", StreetMatch::Same},
        {"北1条西2丁目1-1", "北一条西二丁目1番地1", StreetMatch::Same},
        {"北1西2-1-1", "北一条西二丁目1番地1", StreetMatch::Same},
        {"1番町4-1", "一番町４番地１", StreetMatch::Same},
        {"虎屋町566", "烏丸通御池下る虎屋町５６６番地", StreetMatch::Same},
        // A town without 丁目: 番地 and 号; a 番地 alone is the block.
        {"上野123-4", "大字上野１２３番地４", StreetMatch::Same},
        {"上野123", "大字上野字北浦１２３番地４", StreetMatch::Same},
        {"上野北浦123", "大字上野字北浦１２３番地", StreetMatch::Same},
        {"上野123-4", "大字上野１２３番地", StreetMatch::Same},
        {"上野字南浦123", "大字上野字北浦１２３番地", StreetMatch::Different},
        {"上野123-5", "大字上野１２３番地４", StreetMatch::Different},
        {"春日1-25-3", "春日１丁目２４番２５号", StreetMatch::Different},
        {"山手町１丁目１９－６", "春日１丁目２４－２５", StreetMatch::Different},
        {"春日2", "春日１丁目２４番", StreetMatch::Different},
        {"二番町4-1", "一番町4-1", StreetMatch::Different},
        // Too little to tell: no street, no number, no town, or the 丁目 alone.
        {"", "春日１丁目２４番２５号", StreetMatch::Unknown},
        {"春日", "春日１丁目２４番２５号", StreetMatch::Unknown},
        {"1-24-25", "春日１丁目２４番２５号", StreetMatch::Unknown},
        {"春日1", "春日１丁目２４番", StreetMatch::Unknown},
        {"春日1丁目", "春日１丁目２４番", StreetMatch::Unknown},
        {"春日1-24", "春日１丁目", StreetMatch::Unknown},
        {"春日1-24", "", StreetMatch::Unknown},
    };
    // Both sides go through MakeStreetKey first, so these cases also cover the two spellings of
    // one street differing.
    for (const auto& c : cases)
        EXPECT_EQ(CompareStreets(MakeStreetKey(c.row), MakeStreetKey(c.registered)), c.expected)
            << c.row << " / " << c.registered;
}

} // namespace
} // namespace quorrel
