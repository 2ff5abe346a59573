#pragma once

// The application's message boxes and file dialogs, behind one seam: the window asks through
// AppDialogs::Current(), which shows the real Qt dialogs unless a test has put its own answers in.

#include "engine/Messages.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace quorrel {

// What one message box shows; every box of the application is top-most.
struct MessageRequest {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
};

// What one file dialog shows. The filter is in Qt's form, "CSVファイル (*.csv)".
struct FileDialogRequest {
    QString title;
    QString filter;
    QString proposedName; // empty for the open dialog, which starts without a name
};

class AppDialogs {
public:
    virtual ~AppDialogs() = default;

    // The button the user pressed.
    virtual QMessageBox::StandardButton Message(QWidget* parent, const MessageRequest& request) = 0;
    // The chosen path, or empty when the dialog was cancelled.
    virtual QString OpenFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    // The chosen paths of a dialog that lets several files be chosen at once, or none when it was
    // cancelled. Unless replaced, the single-file dialog's answer.
    virtual QStringList OpenFileNames(QWidget* parent, const FileDialogRequest& request);
    // The chosen path, or empty when cancelled; an existing file is confirmed before it is chosen.
    virtual QString SaveFileName(QWidget* parent, const FileDialogRequest& request) = 0;

    static AppDialogs& Current();
    // Puts other dialogs in place (nullptr restores the real ones); the caller keeps ownership.
    static void Replace(AppDialogs* dialogs);
};

// The box the real dialogs show for a request; apart for tests that look at how it is set up.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const MessageRequest& request);

// A message with the caption given, an OK button and the information icon.
void ShowNotice(QWidget* parent, const QString& text, const QString& caption);
// A question with Yes and No and the question icon; true when the answer is Yes.
bool AskYesNo(QWidget* parent, const QString& question, const QString& caption,
              QMessageBox::StandardButton defaultButton);
// An error: a notice captioned "Error" (kErrorCaption) unless another caption is given.
void ShowError(QWidget* parent, const QString& text,
               const QString& caption = QString::fromUtf8(kErrorCaption));

} // namespace quorrel
