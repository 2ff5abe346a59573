#pragma once

// The fixed texts the program has always shown, UTF-8: the messages of the checks before a run and of
// its end, the run's status lines, and the window's questions, file dialogs and the captions of its
// message boxes. The window shows them, the batch tool writes the shared ones on stderr and quotes
// them in its help. A line break is "\n" or, where the window always had it, "\r\n". What one face
// alone composes is in that face's file of texts (app/WindowTexts.h, cli/CliTexts.h).

namespace quorrel {

// The list file and the reference database; the checks of StartChecks.h.
inline constexpr const char* kListUnreadableMessage = "選択したファイルを開けませんでした。";
inline constexpr const char* kListUnusableMessage = "選択したファイルはリストファイルとして使用できません。";
inline constexpr const char* kNumberColumnMessage = "法人番号項目の関連付け設定が正しくありません。";
inline constexpr const char* kRolesMissingMessage =
    "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。";
inline constexpr const char* kSameAsListMessage =
    "リストファイルと同じファイル名は指定できません。\n別のファイル名を指定してください。";
inline constexpr const char* kSameAsDataFileMessage =
    "Quorrelのデータファイルと同じファイル名は指定できません。\n別のファイル名を指定してください。";
inline constexpr const char* kSameAsReportMessage =
    "保存先と照会状況のファイルに同じファイルは指定できません。\n別のファイル名を指定してください。";
inline constexpr const char* kOutputNotCreatableMessage =
    "取得情報の保存先にファイルを作成できませんでした。\n別の保存先を指定してください。";
inline constexpr const char* kOutputInUseMessage =
    "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。";
inline constexpr const char* kDatabaseSettingMessage =
    "DBファイルの設定が正しくありません。\n管理者に確認してください。";

// A run: its status lines (ProgressStatusText in RunFrontEnd.h gives the one of each row) and the end
// of a run whose site did not answer.
inline constexpr const char* kPreparingStatus = "データ取得の準備中です。しばらくお待ちください。";
inline constexpr const char* kSiteUnreachableMessage =
    "サイトへのアクセスができませんでした。\r\nしばらく時間を置いてから再度実行してください。";

// The window's questions and notices.
inline constexpr const char* kConfirmNumbersQuestion =
    "設定した法人番号列に該当する企業名、住所を抽出します。\r\nよろしいですか？";
inline constexpr const char* kCompletionQuestion =
    "抽出処理が完了しました。\n保存した一覧のファイルを開きますか？";
inline constexpr const char* kCancelQuestion = "抽出処理を中断します。\nよろしいですか？";
inline constexpr const char* kCloseQuestion = "抽出処理の実行中ですが終了しますか？";
inline constexpr const char* kOutputMissingMessage = "該当するファイルが見つかりませんでした。";

// The window's file dialogs: their titles, their filter (in Qt's form) and the proposed output name.
inline constexpr const char* kListDialogTitle = "電話番号記載のリストファイルを選択してください";
inline constexpr const char* kSaveDialogTitle = "取得情報の保存先を指定してください";
inline constexpr const char* kListFilter = "CSVファイル (*.csv)";
inline constexpr const char* kDefaultOutputName = "法人番号抽出リスト.csv";

// The captions of the window's message boxes.
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kSettingErrorCaption = "設定エラー";
inline constexpr const char* kConfirmCaption = "処理確認";
inline constexpr const char* kCancelCaption = "中断確認";
inline constexpr const char* kCloseCaption = "終了確認";

} // namespace quorrel
