/*
 * Shows the application's message boxes and file dialogs through one replaceable object. The
 * helpers at the end all go through AppDialogs::Current(), which answers with the Qt dialogs of
 * QtDialogs unless Replace has put another object in. Each dialog is made, run modally and
 * destroyed within one call, and a cancelled file dialog answers with an empty path or list.
 */
#include "app/AppDialogs.h"

#include <QFileDialog>

namespace quorrel {

namespace {

class QtDialogs final : public AppDialogs {
public:
    QMessageBox::StandardButton Message(QWidget* parent, const MessageRequest& request) override {
        const auto box = MakeMessageBox(parent, request);
        // With standard buttons only, exec returns the button pressed, so the cast gives the
        // StandardButton directly.
        return static_cast<QMessageBox::StandardButton>(box->exec());
    }

    QString OpenFileName(QWidget* parent, const FileDialogRequest& request) override {
        QFileDialog dialog(parent, request.title, QString(), request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // value(0) yields an empty path should the dialog accept with nothing selected.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }

    QStringList OpenFileNames(QWidget* parent, const FileDialogRequest& request) override {
        QFileDialog dialog(parent, request.title, QString(), request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    }

    QString SaveFileName(QWidget* parent, const FileDialogRequest& request) override {
        QFileDialog dialog(parent, request.title, QString(), request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Clearing this option keeps the overwrite confirmation on.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        dialog.setSizeGripEnabled(true);
        dialog.selectFile(request.proposedName);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
};

// Not owned; while null, Current() hands out the real dialogs.
AppDialogs* replacement = nullptr;

} // namespace

QStringList AppDialogs::OpenFileNames(QWidget* parent, const FileDialogRequest& request) {
    const QString chosen = OpenFileName(parent, request);
    // A cancelled single dialog gives an empty list rather than a list holding one empty path.
    return chosen.isEmpty() ? QStringList() : QStringList{chosen};
}

AppDialogs& AppDialogs::Current() {
    static QtDialogs real;
    // The real dialogs are made on first use and live to the end of the program.
    return replacement ? *replacement : real;
}

void AppDialogs::Replace(AppDialogs* dialogs) {
    replacement = dialogs;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const MessageRequest& request) {
    auto box =
        std::make_unique<QMessageBox>(request.icon, request.caption, request.text, request.buttons, parent);
    box->setDefaultButton(request.defaultButton);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

void ShowNotice(QWidget* parent, const QString& text, const QString& caption) {
    AppDialogs::Current().Message(
        parent, {text, caption, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
}

bool AskYesNo(QWidget* parent, const QString& question, const QString& caption,
              QMessageBox::StandardButton defaultButton) {
    // Any answer but Yes gives false.
    return AppDialogs::Current().Message(parent,
                                         {question,
                                          caption,
                                          QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No,
                                          defaultButton}) == QMessageBox::Yes;
}

void ShowError(QWidget* parent, const QString& text, const QString& caption) {
    // Shown with the information icon of a notice; only the caption marks it as an error.
    ShowNotice(parent, text, caption);
}

} // namespace quorrel
