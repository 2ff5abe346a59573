#pragma once

// The texts the window composes, all in Japanese: its own fixed texts beside those it shares with the
// batch tool (engine/Messages.h), the words for why something failed, and the texts of the local
// data and its import. A failure reads as a lead, then what the window knows of it: the common cause
// in a sentence, the file, and what the system said. Only a failure of which it knows none of these
// (one nobody foresaw) is followed by the engine's own message.

#include "app/ImportThread.h"
#include "app/LocalData.h"
#include "base/Failure.h"
#include "engine/RunFrontEnd.h"
#include "offline/Progress.h"

#include <QString>
#include <cstdint>

namespace quorrel {

// Leads of a run that the engine ended on a failure of its own; the others are in Messages.h.
inline constexpr const char* kOutputNotWritableMessage = "取得情報の保存先に書き込めませんでした。";
inline constexpr const char* kScratchNotWritableMessage = "作業用ファイルに書き込めませんでした。";
inline constexpr const char* kLocalDataUnreadableMessage = "ローカルデータを読み込めませんでした。";
inline constexpr const char* kRunFailedMessage = "抽出処理を続けられませんでした。";
inline constexpr const char* kSettingsNotSavedMessage = "設定ファイルに書き込めませんでした。";

// Notices. %1 stands for the line of the list.
inline constexpr const char* kNulNotice =
    "選択したファイルの%1行目にNUL文字（0x00）があります。\nこの文字より後ろの内容は読み込まれません。";
inline constexpr const char* kImportCancelledMessage =
    "法人番号データの取込を中断しました。ローカルデータは元のままです。";
inline constexpr const char* kInstanceUncertainMessage = "Quorrelの多重起動を確認できませんでした。";
inline constexpr const char* kDataFolderInUseMessage =
    "ほかのQuorrel（データ取込や一括処理）がデータフォルダーを使用中です。\n終わってから起動してください。";
inline constexpr const char* kDataFolderLockMessage = "データフォルダーを使用できるか確認できませんでした。";

// The import's file dialog (its filter in Qt's form) and status.
inline constexpr const char* kImportDialogTitle = "取り込む法人番号データを選択してください";
inline constexpr const char* kImportFilter = "法人番号データ (*.zip *.csv)";
inline constexpr const char* kImportPreparingStatus = "データ取込の準備中です。";

// Captions of the window's own message boxes.
inline constexpr const char* kNoticeCaption = "注意";
inline constexpr const char* kImportCaption = "データ取込";

// The sentence of a common cause; empty for FailureCause::Other.
QString CauseText(FailureCause cause);

// lead, then what failure tells: the cause's sentence, the file, the system's text; engineMessage
// follows only when failure tells none of these.
QString FailureText(const QString& lead, const FailureDetail& failure, const std::string& engineMessage);

// The message of a run that the engine ended on a failure of its own.
QString RunFailureText(const RunOutcome& outcome);

// The settings file could not be written when the program was to end.
QString SettingsNotSavedText(const FailureDetail& failure);

// 5700000 -> "5,700,000"
QString GroupedCount(std::int64_t count);

// The local data: "2026-11-30 現在" or "ローカルデータなし"; the tool tip of the check box and the date
// (what the local data is and which prefectures it covers, or how to make it, and the source of the
// data); why a run cannot use it;
// the source of the data and that Quorrel processed it, on two lines.
QString LocalDataDateText(const LocalDataState& state);
QString LocalDataDescription(const LocalDataState& state);
QString LocalDataMissingText(const LocalDataState& state);
QString DataSourceText();

// The status line during an import, and the message at the end of one that was not cancelled.
QString ImportStatusText(const ImportProgress& progress);
QString ImportDoneText(const IndexInfo& info);
QString ImportFailureText(const ImportOutcome& outcome);
// The question before full files that cover fewer prefectures than the local data replace it.
QString ImportNarrowsQuestion(const ImportOutcome& outcome);

} // namespace quorrel
