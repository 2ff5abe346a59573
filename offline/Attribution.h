#pragma once

// Where data taken from the register's bulk files is shown or written, its source is named and it is
// said that Quorrel processed it (the terms of use of the 公共データ利用規約). UTF-8.

namespace quorrel {

inline constexpr const char* kBulkDataSource =
    "出典：国税庁法人番号公表サイト（国税庁）（https://www.houjin-bangou.nta.go.jp/）";
inline constexpr const char* kBulkDataProcessed = "国税庁の法人番号公表サイトのデータを加工して作成";

} // namespace quorrel
