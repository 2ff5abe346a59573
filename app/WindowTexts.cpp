/*
 * Builds the Japanese texts the window shows for run failures, unsaved settings, the local data
 * and imports, keeping no state of its own. Every failure message has one shape: FailureText puts
 * a lead above the lines FailureLines draws from a FailureDetail, which are the cause's sentence
 * from CauseText, the file's path and the system's text, and it adds the engine's message only
 * when none of those exist. ImportProblemText gives each ImportProblem its sentence, and
 * ImportFailureText adds the failure lines only for problems about reading or writing a file.
 * Date, Names and CoveredText turn engine values into what these texts display.
 */
#include "app/WindowTexts.h"

#include "base/PlainText.h"
#include "engine/Messages.h"
#include "offline/Attribution.h"
#include "offline/BulkFileName.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace quorrel {

namespace {

QString Date(const std::string& yyyymmdd) {
    return QString::fromStdString(DisplayDate(yyyymmdd));
}

// The prefectures' names, "東京都、大阪府"; of a long list the first few and how many more.
QString Names(const std::vector<int>& codes) {
    // Only as many names as PrefecturesNamed allows are listed, and the rest are counted: with 10
    // codes and 3 named, the text is three names joined by "、" and then "ほか7件".
    const std::size_t named = PrefecturesNamed(codes.size());
    QStringList names;
    for (std::size_t i = 0; i < named; ++i)
        names << QString::fromStdString(PrefectureName(codes[i]));
    QString text = names.join(QStringLiteral("、"));
    if (named < codes.size())
        text += QStringLiteral("ほか%1件").arg(codes.size() - named);
    return text;
}

// "全国", or the prefectures' names.
QString CoveredText(const PrefectureCoverage& coverage) {
    // A nationwide coverage reads as the one word instead of a list of every prefecture.
    if (coverage.IsNationwide())
        return QStringLiteral("全国");
    return Names(coverage.Codes());
}

// The name of the file concerned, as the user gave it.
QString FileName(const FailureDetail& failure) {
    // Only the last path component, because the sentences quote the name; FailureLines shows the
    // whole path on a line of its own.
    return QString::fromStdString(failure.file.filename().string());
}

QString ImportProblemText(const ImportProblemDetail& detail) {
    const QString name = FileName(detail.failure);
    // What detail.date and detail.otherDate hold depends on the problem, as the sentences show:
    // for DiffNotNewer and FullOlder, otherDate is the local data's date; for DateAfterToday, it
    // is today; for NamesDisagree, date comes from the zip's name and otherDate from the CSV's
    // name.
    switch (detail.problem) {
    case ImportProblem::NoFiles:
        return QStringLiteral("取り込むファイルが指定されていません。");
    case ImportProblem::NameUnknown:
        return QStringLiteral("「%1」が全件データか差分データか、ファイル名から判断できません。法人番号公表"
                              "サイトで公開されているファイル名（全件データは {pp}_{romaji}_all_YYYYMMDD."
                              "zip、差分データは diff_YYYYMMDD.zip）のまま取り込んでください。")
            .arg(name);
    case ImportProblem::FullDatesDiffer:
        return QStringLiteral("日付の異なる全件データ（%1、%2）は一緒に取り込めません。同じ日付の全件データを"
                              "取り込んでください。")
            .arg(Date(detail.otherDate), Date(detail.date));
    case ImportProblem::DiffTwice:
        return QStringLiteral("同じ日付（%1）の差分データが2つ指定されています。").arg(Date(detail.date));
    case ImportProblem::DiffNotNewer:
        return QStringLiteral("差分データ「%1」（%2）は、ローカルデータ（%3 現在）より新しくないため取り込め"
                              "ません。")
            .arg(name, Date(detail.date), Date(detail.otherDate));
    case ImportProblem::NoIndexForDiffs:
        return QStringLiteral("差分データを反映するローカルデータがありません。先に全件データを取り込んでくだ"
                              "さい。");
    case ImportProblem::DateImpossible:
        return QStringLiteral(
                   "「%1」のファイル名の日付（%2）は、法人番号データの日付としてありえません。ファイル"
                   "名を確かめてください。")
            .arg(name, Date(detail.date));
    case ImportProblem::DateAfterToday:
        return QStringLiteral(
                   "「%1」のファイル名の日付（%2）は今日（%3）より後です。ファイル名を確かめてくださ"
                   "い。")
            .arg(name, Date(detail.date), Date(detail.otherDate));
    case ImportProblem::NamesDisagree:
        return QStringLiteral(
                   "「%1」のファイル名（%2）と、中のCSVファイルの名前（%3）が一致しません。どちらかの"
                   "名前が正しくないため取り込めません。")
            .arg(name, Date(detail.date), Date(detail.otherDate));
    case ImportProblem::FullOlder:
        return QStringLiteral(
                   "全件データ「%1」はローカルデータ（%2 現在）より古いため取り込めません（取り込むと"
                   " %3 現在に戻ります）。その後の差分データも一緒に取り込んでください。")
            .arg(name, Date(detail.otherDate), Date(detail.date));
    case ImportProblem::FewerPrefectures:
        return QStringLiteral(
                   "全件データ「%1」は、ローカルデータより対象の都道府県が少ないため取り込めません。")
            .arg(name);
    case ImportProblem::FileUnreadable:
        return QStringLiteral("「%1」を読み込めませんでした。").arg(name);
    case ImportProblem::NotAZip:
        return QStringLiteral("「%1」はzipファイルではありません。").arg(name);
    case ImportProblem::ZipDamaged:
        return QStringLiteral("「%1」は途中で切れているか、壊れています。ダウンロードし直してください。")
            .arg(name);
    case ImportProblem::NoCsv:
        return QStringLiteral("「%1」にCSVファイルがありません。").arg(name);
    case ImportProblem::ZipEmpty:
        return QStringLiteral("「%1」は空のzipファイルです（ファイルが1つも入っていません）。").arg(name);
    case ImportProblem::ZipEncrypted:
        return QStringLiteral(
                   "「%1」のCSVファイルはパスワードで暗号化されています。法人番号公表サイトで公開され"
                   "ているzipファイルをそのまま取り込んでください。")
            .arg(name);
    case ImportProblem::LineInvalid:
        // detail.line is the line number inside the file named by detail.failure.
        return QStringLiteral("「%1」の%2行目が法人番号データの形式ではありません。")
            .arg(name)
            .arg(detail.line);
    case ImportProblem::LineEncoding:
        return QStringLiteral(
                   "「%1」の%2行目の文字コードが、Shift_JIS（JIS第1・第2水準）またはUTF-8として正しく"
                   "ないか、ほかの行と違います。ファイルが壊れているおそれがあります。")
            .arg(name)
            .arg(detail.line);
    case ImportProblem::LineControl:
        return QStringLiteral(
                   "「%1」の%2行目に制御文字（NUL文字など）があります。法人番号データにはない文字のた"
                   "め、ファイルが壊れているおそれがあります。")
            .arg(name)
            .arg(detail.line);
    case ImportProblem::NoCorporations:
        return QStringLiteral("全件データに法人が1件もありません。");
    case ImportProblem::Cancelled:
        return QStringLiteral("取込が中断されました。");
    case ImportProblem::IndexUnwritable:
        return QStringLiteral("新しいローカルデータを保存できませんでした。");
    case ImportProblem::IndexFailed:
        return QStringLiteral("ローカルデータを作成または更新できませんでした。");
    }
    // Reached only for a value that is none of the enumerators, which yields an empty sentence.
    return QString();
}

// What failure tells after its lead: the cause's sentence, the file, the system's text; engineMessage
// only when the window knows none of these (a failure nobody foresaw).
QStringList FailureLines(const FailureDetail& failure, const std::string& engineMessage) {
    QStringList lines;
    // FailureCause::Other gives an empty sentence and so adds no line.
    if (const QString cause = CauseText(failure.cause); !cause.isEmpty())
        lines << cause;
    if (!failure.file.empty())
        lines << QString::fromStdString(failure.file.string());
    if (!failure.systemText.empty())
        lines << QStringLiteral("システムの説明: ") + QString::fromLocal8Bit(failure.systemText);
    // The engine's message is the fallback: a failure with cause Other, no file and no system text
    // yields only "詳細: " followed by that message, and an empty message yields no lines at all.
    if (lines.isEmpty() && !engineMessage.empty())
        lines << QStringLiteral("詳細: ") + QString::fromStdString(engineMessage);
    return lines;
}

} // namespace

QString CauseText(FailureCause cause) {
    switch (cause) {
    case FailureCause::NoSpace:
        return QStringLiteral("ディスクの空き容量が足りません。");
    case FailureCause::NoPermission:
        return QStringLiteral("ファイルまたはフォルダーへのアクセス権がありません。");
    case FailureCause::NotFound:
        return QStringLiteral("ファイルまたはフォルダーが見つかりません。");
    case FailureCause::InUse:
        return QStringLiteral("ファイルが他のアプリケーションで使用中です。");
    case FailureCause::NotRegularFile:
        return QStringLiteral("通常のファイルではありません（フォルダー、パイプなど）。");
    // Other has no sentence of its own; the empty string it returns is what FailureLines checks.
    case FailureCause::Other:
        break;
    }
    return QString();
}

QString FailureText(const QString& lead, const FailureDetail& failure, const std::string& engineMessage) {
    const QStringList lines = FailureLines(failure, engineMessage);
    // With no lines the lead stands alone, without trailing blank lines; otherwise a blank line
    // separates the lead from one line per item.
    return lines.isEmpty() ? lead : lead + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

QString RunFailureText(const RunOutcome& outcome) {
    // The general lead stays for Normal, SiteUnreachable and Failed, which have no lead of their
    // own here.
    const char* lead = kRunFailedMessage;
    switch (outcome.end) {
    case RunEnd::ListFileUnreadable:
        lead = kListUnreadableMessage;
        break;
    case RunEnd::OutputFileFailed:
        lead = kOutputNotWritableMessage;
        break;
    case RunEnd::ScratchFileFailed:
        lead = kScratchNotWritableMessage;
        break;
    case RunEnd::ReferenceDatabaseFailed:
        lead = kDatabaseSettingMessage;
        break;
    case RunEnd::IndexFailed:
        lead = kLocalDataUnreadableMessage;
        break;
    case RunEnd::Normal:
    case RunEnd::SiteUnreachable:
    case RunEnd::Failed:
        break;
    }
    return FailureText(QString::fromUtf8(lead), outcome.failure, outcome.message);
}

QString SettingsNotSavedText(const FailureDetail& failure) {
    // No engine message is passed, so only what the failure itself tells follows the lead.
    return FailureText(QString::fromUtf8(kSettingsNotSavedMessage), failure, {});
}

QString GroupedCount(std::int64_t count) {
    // A negative count is clamped to 0 before the unsigned cast, so -1 shows as "0" and not as a
    // huge number.
    return QString::fromStdString(
        GroupedDigits(static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0))));
}

QString LocalDataDateText(const LocalDataState& state) {
    if (!state.info)
        return QStringLiteral("ローカルデータなし");
    return Date(IndexDate(*state.info)) + QStringLiteral(" 現在");
}

QString LocalDataDescription(const LocalDataState& state) {
    QString text;
    // Three cases: the local data's date, size and coverage; why it could not be read; or how to
    // make it.
    if (state.info) {
        text = QStringLiteral("%1 現在の法人番号データ（%2法人）で照会します。サイトには接続しません。")
                   .arg(Date(IndexDate(*state.info)), GroupedCount(state.info->corporations));
        const PrefectureCoverage& coverage = state.info->coverage;
        text += coverage.IsNationwide()
                    ? QStringLiteral("\n対象は全国です。")
                    : QStringLiteral("\n対象は%1のみです。ほかの都道府県の行は照会しません（対象外）。")
                          .arg(Names(coverage.Codes()));
    } else if (!state.problem.empty()) {
        // state.problem is used only as the engine's message, so it shows only when state.failure
        // tells nothing.
        text =
            FailureText(QStringLiteral("ローカルデータを読み込めません。「データ取込…」で法人番号データを取り"
                                       "込み直してください。"),
                        state.failure,
                        state.problem);
    } else {
        text = QStringLiteral("ローカルデータがありません。法人番号公表サイトの法人番号データ（全件データ、"
                              "差分データ）を「データ取込…」で取り込むと、サイトに接続せずに照会できます。");
    }
    // The data source and the processing note end every case.
    return text + QLatin1Char('\n') + DataSourceText();
}

QString LocalDataMissingText(const LocalDataState& state) {
    const QString lead =
        QString::fromUtf8(kLocalDataUnreadableMessage) +
        QStringLiteral("\n「データ取込…」で法人番号データを取り込んでから、もう一度実行してください。");
    // Without a problem, state.failure is ignored and the lead is the whole text.
    return state.problem.empty() ? lead : FailureText(lead, state.failure, state.problem);
}

QString DataSourceText() {
    return QString::fromUtf8(kBulkDataSource) + QLatin1Char('\n') + QString::fromUtf8(kBulkDataProcessed);
}

QString ImportStatusText(const ImportProgress& progress) {
    switch (progress.step) {
    case ImportProgress::Step::Reading: {
        QString text = QStringLiteral("データ取込中 ");
        // The file counter appears only for more than one file: file 2 of 3 at 45% after 1234 rows
        // reads "データ取込中 (2/3) 45% 1,234件".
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
    return QString();
}

QString ImportDoneText(const IndexInfo& info) {
    return QStringLiteral(
               "法人番号データを取り込みました。\n%1 現在のローカルデータに %2件の法人があります。")
        .arg(Date(IndexDate(info)), GroupedCount(info.corporations));
}

QString ImportFailureText(const ImportOutcome& outcome) {
    const ImportProblemDetail& problem = outcome.problem;
    // The problem's sentence always comes first; for the problems below, the failure's lines
    // follow it.
    QStringList lines{ImportProblemText(problem)};
    // Where the problem is about reading or writing a file: the cause, the file and what the system
    // (or the zip library) said.
    if (problem.problem == ImportProblem::FileUnreadable ||
        problem.problem == ImportProblem::IndexUnwritable || problem.problem == ImportProblem::IndexFailed ||
        problem.problem == ImportProblem::ZipDamaged)
        lines << FailureLines(problem.failure, outcome.message);
    // Every import failure begins by saying that the local data is unchanged.
    return QStringLiteral("法人番号データを取り込めませんでした。ローカルデータは元のままです。\n\n") +
           lines.join(QLatin1Char('\n'));
}

QString ImportNarrowsQuestion(const ImportOutcome& outcome) {
    // The third list is what filesCoverage.Lacking(indexCoverage) returns, which the question
    // names as the prefectures that would leave the local data.
    return QStringLiteral(
               "取り込む全件データの対象は%1ですが、今のローカルデータの対象は%2です。\n取り込むと、"
               "ローカルデータから%3のデータがなくなり、その行は照会されません（対象外）。\n\n取り込みま"
               "すか？")
        .arg(CoveredText(outcome.filesCoverage),
             CoveredText(outcome.indexCoverage),
             Names(outcome.filesCoverage.Lacking(outcome.indexCoverage)));
}

} // namespace quorrel
