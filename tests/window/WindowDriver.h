#pragma once

// The user's side of the window, for the window tests and the programs that take the
// documentation's pictures: a data folder of its own (QUORREL_DB_DIR), the application's dialogs
// answered by script, the desktop's side of a run's end recorded, and the window started and driven
// through its real widgets.
//
//   quorrel::test::WindowDriver driver(QUORREL_TEST_REFDB);
//   QVERIFY(driver.StartWindow());
//   QVERIFY(driver.LoadWithRoles(driver.WriteList("list.csv", "会社名,住所\r\n..."), {0, 1, -1}));
//   driver.ClickStart(driver.DataFile("out.csv"));

#include "app/AppDialogs.h"
#include "app/MainForm.h"
#include "app/RunCompletion.h"
#include "tests/support/TemporaryFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QHeaderView;
class QPushButton;
class QTableWidget;

namespace quorrel::test {

// The questions of a run, as the window asks them: the tests' own copy of the texts they check.
inline const QString kConfirmNumbers =
    "設定した法人番号列に該当する企業名、住所を抽出します。\r\nよろしいですか？";
inline const QString kCompletion = "抽出処理が完了しました。\n保存した一覧のファイルを開きますか？";
inline const QString kCancelQuestionText = "抽出処理を中断します。\nよろしいですか？";
inline const QString kCloseQuestionText = "抽出処理の実行中ですが終了しますか？";

// Answers the application's dialogs in place of the user: by default the focused button, or what
// answer says for a request; the open dialogs answer openAnswer, the save dialog saveAnswer.
// Remembers every request.
class ScriptedDialogs final : public AppDialogs {
public:
    QMessageBox::StandardButton Message(QWidget* parent, const MessageRequest& request) override;
    QString OpenFileName(QWidget* parent, const FileDialogRequest& request) override;
    QStringList OpenFileNames(QWidget* parent, const FileDialogRequest& request) override;
    QString SaveFileName(QWidget* parent, const FileDialogRequest& request) override;

    // The texts of the message boxes shown, in order.
    QStringList Texts() const;
    // Whether any dialog was asked for at all.
    bool AnyAsked() const { return !messages.empty() || !openRequests.empty() || !saveRequests.empty(); }

    // NoButton from answer: the focused button.
    std::function<QMessageBox::StandardButton(const MessageRequest&)> answer;
    QStringList openAnswer;
    QString saveAnswer;
    std::vector<MessageRequest> messages;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
};

// The desktop's side of a run's end, recorded instead of a sound and a program started.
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

class WindowDriver {
public:
    // referenceDatabase: copied into the data folder as qrl_data.db; without one, a stand-in file
    // takes its place, whose presence is all that the window checks at start.
    explicit WindowDriver(const std::filesystem::path& referenceDatabase = {});
    // The window goes first (a worker that still runs is stopped), then the dialogs and the folder.
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    ScriptedDialogs dialogs;
    RecordingCompletion completion;

    // The data folder and the files in it.
    QString DataFolder() const;
    QString DataFile(const QString& name) const;
    std::filesystem::path DataPath(const QString& name) const;
    // Writes the file in the data folder and returns its path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const;
    // A list in cp932, as users' lists are, from UTF-8 text.
    QString WriteList(const QString& name, const QString& utf8) const;
    static QByteArray ReadFile(const QString& path);

    // A new window, not shown.
    TFrmMain& MakeWindow();
    // A new window, shown, with its deferred start-up run; false when it could not be shown.
    bool StartWindow();
    TFrmMain& Window() const { return *window_; }
    // Destroys the window; a worker that still runs is stopped first.
    void DestroyWindow() { window_.reset(); }

    // The window's control of that name; a missing one ends the test program.
    template <typename T = QWidget> T* Control(const QString& name) const {
        auto* control = window_->findChild<T*>(name);
        if (!control)
            Missing(name);
        return control;
    }
    QPushButton* Button(const QString& name) const;
    QTableWidget* Grid() const;
    QHeaderView* TitleRow() const;
    QString Status() const;
    // Ready for a run: the start button can be used, the cancel button cannot.
    bool Ready() const;

    // Clicks the radio button of the role (0 to 3), and the title cell of a column.
    void SelectRole(int role) const;
    void ClickTitle(int column) const;
    // Opens the list and gives the columns their roles: company name, address, corporate number (-1
    // for none). True when the window took them.
    bool LoadWithRoles(const QString& list, const std::array<int, 3>& columns) const;
    // Drops the files from the desktop onto the window, as a file manager does; true when the window
    // took the drag.
    bool Drop(const QStringList& files) const;
    // Clicks the start button, the save dialog answering output.
    void ClickStart(const QString& output);

    // Saves what the X server shows of the window, its frame included, as a PNG file; for the
    // documentation's pictures.
    bool SaveScreenshot(const QString& png) const;

private:
    [[noreturn]] static void Missing(const QString& name);

    TemporaryFolder folder_;
    std::unique_ptr<TFrmMain> window_;
};

} // namespace quorrel::test
