#pragma once

// The user's side of a run in the window tests: answers to the application's dialogs, and the
// desktop's side of a run's end, both recorded.

#include "app/AppDialogs.h"
#include "app/RunCompletion.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace quorrel::test {

// The questions of a run, as the window asks them.
inline const QString kConfirmNumbers =
    "設定した法人番号列に該当する企業名、住所を抽出します。\r\nよろしいですか？";
inline const QString kCompletion = "抽出処理が完了しました。\n保存した一覧のファイルを開きますか？";
inline const QString kCancelQuestionText = "抽出処理を中断します。\nよろしいですか？";
inline const QString kCloseQuestionText = "抽出処理の実行中ですが終了しますか？";

// Answers the application's dialogs in place of the user: by default the focused button, or what
// answer says for a text; the open dialogs answer openAnswer, the save dialog saveAnswer. Remembers
// every request.
class ScriptedDialogs final : public AppDialogs {
public:
    QMessageBox::StandardButton Message(QWidget*, const MessageRequest& request) override {
        messages.push_back(request);
        if (answer)
            if (const auto button = answer(request); button != QMessageBox::NoButton)
                return button;
        return request.defaultButton;
    }
    QString OpenFileName(QWidget*, const FileDialogRequest& request) override {
        openRequests.push_back(request);
        return openAnswer.value(0);
    }
    QStringList OpenFileNames(QWidget*, const FileDialogRequest& request) override {
        openRequests.push_back(request);
        return openAnswer;
    }
    QString SaveFileName(QWidget*, const FileDialogRequest& request) override {
        saveRequests.push_back(request);
        return saveAnswer;
    }

    QStringList Texts() const {
        QStringList texts;
        for (const auto& message : messages)
            texts << message.text;
        return texts;
    }

    std::function<QMessageBox::StandardButton(const MessageRequest&)> answer;
    QStringList openAnswer;
    QString saveAnswer;
    std::vector<MessageRequest> messages;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
};

class RecordingCompletion final : public RunCompletion {
public:
    void Signal(QWidget* window) override { signalled.push_back(window); }
    bool OpenWithAssociatedApplication(const QString& file) override {
        opened << file;
        return true;
    }
    std::vector<QWidget*> signalled;
    QStringList opened;
};

} // namespace quorrel::test
