/*
 * Turns the local index's state and an import's progress and outcome into the Japanese texts the
 * window shows. Each date shown comes from LocalDataDate and each count goes through GroupedCount,
 * and the description always ends with the data source lines.
 */
#include "app/LocalDataText.h"

#include "base/PlainText.h"
#include "engine/Messages.h"
#include "offline/Attribution.h"

#include <algorithm>

namespace quorrel {

// Any failure other than a missing index keeps its message, which LocalDataDescription and
// LocalDataMissingText show.
LocalDataState ReadLocalDataState(const std::filesystem::path& indexFile) {
    LocalDataState state;
    try {
        state.info = CorpIndex(indexFile).Info();
    } catch (const IndexMissing&) {
        // No local data yet: nothing to report.
    } catch (const std::exception& failure) {
        state.problem = failure.what();
    }
    return state;
}

std::string LocalDataDate(const IndexInfo& info) {
    // An empty diffDate means no diff date is recorded, so the full file's date is used.
    return info.diffDate.empty() ? info.fullDate : info.diffDate;
}

QString LocalDataDateText(const LocalDataState& state) {
    if (!state.info)
        return QStringLiteral("ローカルデータなし");
    return QString::fromStdString(DisplayDate(LocalDataDate(*state.info))) + QStringLiteral(" 現在");
}

QString LocalDataDescription(const LocalDataState& state) {
    QString text;
    if (state.info) {
        text = QStringLiteral("%1 現在の法人番号データ（%2法人）で照会します。サイトには接続しません。")
                   .arg(QString::fromStdString(DisplayDate(LocalDataDate(*state.info))),
                        GroupedCount(state.info->corporations));
    } else if (!state.problem.empty()) {
        text = QStringLiteral("ローカルデータを読み込めません。「データ取込…」で法人番号データを取り込み直し"
                              "てください。\n") +
               QString::fromStdString(state.problem);
    } else {
        text = QStringLiteral("ローカルデータがありません。法人番号公表サイトの法人番号データ（全件データ、"
                              "差分データ）を「データ取込…」で取り込むと、サイトに接続せずに照会できます。");
    }
    return text + QLatin1Char('\n') + DataSourceText();
}

QString DataSourceText() {
    return QString::fromUtf8(kBulkDataSource) + QLatin1Char('\n') + QString::fromUtf8(kBulkDataProcessed);
}

QString LocalDataMissingText(const LocalDataState& state) {
    QString text =
        QString::fromUtf8(kLocalDataUnreadableMessage) +
        QStringLiteral("\n「データ取込…」で法人番号データを取り込んでから、もう一度実行してください。");
    // The engine's reason follows after a blank line only when the index exists but cannot be
    // read.
    if (!state.problem.empty())
        text += QStringLiteral("\n\n") + QString::fromStdString(state.problem);
    return text;
}

QString GroupedCount(std::int64_t count) {
    // Negative counts are shown as 0 rather than wrapping to a huge unsigned number.
    return QString::fromStdString(
        GroupedDigits(static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0))));
}

QString ImportStatusText(const ImportProgress& progress) {
    switch (progress.step) {
    case ImportProgress::Step::Reading: {
        QString text = QStringLiteral("データ取込中 ");
        // The file counter appears only for a multi-file import: with 3 files, the second reads
        // "(2/3) ".
        if (progress.files > 1)
            text += QStringLiteral("(%1/%2) ").arg(progress.file).arg(progress.files);
        return text + QStringLiteral("%1% %2件")
                          .arg(FilePercent(progress))
                          .arg(GroupedCount(static_cast<std::int64_t>(progress.rows)));
    }
    case ImportProgress::Step::Indexing:
        return QStringLiteral("名称の索引を作成中...");
    case ImportProgress::Step::Saving:
        return QStringLiteral("索引を保存中...");
    }
    // Reached only for a step value outside the enum, which gives an empty status.
    return QString();
}

QString ImportDoneText(const IndexInfo& info) {
    return QStringLiteral(
               "法人番号データを取り込みました。\n%1 現在のローカルデータに %2件の法人があります。")
        .arg(QString::fromStdString(DisplayDate(LocalDataDate(info))), GroupedCount(info.corporations));
}

QString ImportFailureText(const ImportOutcome& outcome) {
    return QStringLiteral("法人番号データを取り込めませんでした。ローカルデータは元のままです。\n\n") +
           QString::fromStdString(outcome.message);
}

} // namespace quorrel
