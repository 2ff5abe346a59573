#pragma once

// What the window says about the local data (the local index of the register's bulk files): its
// state as read from the index, its date, the description with the source of the data, and the
// texts of an import.

#include "app/ImportThread.h"
#include "offline/BulkImport.h"
#include "offline/CorpIndex.h"

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

namespace quorrel {

struct LocalDataState {
    std::optional<IndexInfo> info; // none when there is no usable index
    std::string problem;           // why an index that exists cannot be used; empty otherwise
};

// Reads what the index holds; a missing or unusable index gives no info.
LocalDataState ReadLocalDataState(const std::filesystem::path& indexFile);

// The day the local data shows the register as of: the last diff applied brings it up to its own
// date, so that is the date when there is one; otherwise the full file's. YYYYMMDD.
std::string LocalDataDate(const IndexInfo& info);

// "2026-11-30 現在", or "ローカルデータなし".
QString LocalDataDateText(const LocalDataState& state);

// The tool tip of the check box and the date: what the local data is, or how to make it, and the
// source of the data with the note that Quorrel processed it.
QString LocalDataDescription(const LocalDataState& state);

// Why a run cannot use the local data that the check box chose: it has gone or cannot be read.
QString LocalDataMissingText(const LocalDataState& state);

// The source of the data and that Quorrel processed it, on two lines.
QString DataSourceText();

// 5700000 -> "5,700,000"
QString GroupedCount(std::int64_t count);

// The status line during an import.
QString ImportStatusText(const ImportProgress& progress);

// The message at the end of an import that was not cancelled.
QString ImportDoneText(const IndexInfo& info);
QString ImportFailureText(const ImportOutcome& outcome);

} // namespace quorrel
