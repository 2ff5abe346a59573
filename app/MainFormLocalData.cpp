// The main window's local data: the check box that lets runs use it, the date it shows, and the
// import of the register's bulk files on a worker thread.

#include "app/AppDialogs.h"
#include "engine/DataPaths.h"
#include "engine/Messages.h"
#include "app/ImportThread.h"
#include "app/MainForm.h"
#include "desktop/W7taskbar.h"
#include "ui_MainForm.h"

#include <QFile>
#include <QGuiApplication>
#include <filesystem>
#include <vector>

namespace quorrel {

namespace {

const QString importFilter = QStringLiteral("法人番号データ (*.zip *.csv)");

} // namespace

void TFrmMain::RefreshLocalData() {
    localData = ReadLocalDataState(CorpIndexFile());
    const QString description = LocalDataDescription(localData);
    ui->lblIndexDate->setText(LocalDataDateText(localData));
    ui->lblIndexDate->setToolTip(description);
    ui->chkOffline->setToolTip(description);
    if (!localData.info)
        ui->chkOffline->setChecked(false);
    ui->chkOffline->setEnabled(localData.info && controlMode != cmRunning && controlMode != cmImporting);
}

void TFrmMain::btnImportClick() {
    const QStringList files = AppDialogs::Current().OpenFileNames(
        this, {QStringLiteral("取り込む法人番号データを選択してください"), importFilter, QString()});
    if (!files.isEmpty())
        StartImport(files);
}

void TFrmMain::StartImport(const QStringList& files) {
    if (files.isEmpty() || runActive || importActive)
        return;
    std::vector<std::filesystem::path> paths;
    for (const QString& file : files)
        paths.emplace_back(QFile::encodeName(file).toStdString());

    runResult = 0;
    importActive = true;
    ShowBusyCursor();
    SetControlMode(cmImporting);
    SetAcceptDroppedFiles(false);
    ui->prgBar->setRange(0, 0); // busy until the first file reports its size
    SetStatusText(QStringLiteral("データ取込の準備中です。"));

    importer = std::make_unique<ImportThread>(
        dispatcher, std::move(paths), CorpIndexFile(),
        [this](const ImportProgress& progress) { ImportProgressed(progress); },
        [this](const ImportOutcome& outcome) { FinishImport(outcome); });
    importer->Start();
}

void TFrmMain::ImportProgressed(const ImportProgress& progress) {
    SetStatusText(ImportStatusText(progress));
    if (const int permille = ImportPermille(progress); permille >= 0) {
        ui->prgBar->setRange(0, 1000);
        ui->prgBar->setValue(permille);
        if (taskbarReady)
            SetTaskbarProgressValue(permille, 1000);
    } else {
        ui->prgBar->setRange(0, 0); // the name index and the saving tell no measure of their own
    }
}

void TFrmMain::ImportCancelClick() {
    if (!importer)
        return;
    if (runResult == 0) {
        // The import may have ended while the question was shown.
        if (!CancelConfirmed() || !importer)
            return;
        runResult = 2;
        importer->Terminate();
    } else if (runResult == 5) {
        importer->Terminate();
        runResult = 6;
    }
    // Otherwise a cancel or a close is already pending: the import's end handles it.
}

void TFrmMain::FinishImport(const ImportOutcome& outcome) {
    // Posted as the import's last action: destroying the thread joins it at once.
    importer.reset();
    importActive = false;
    RestoreCursor();
    if (runResult == 5 || runResult == 6) {
        ui->btnCancel->setEnabled(false);
        SaveSettings(); // an error is shown by the application and the program goes on
        TerminateApplication();
        return;
    }
    if (taskbarReady)
        SetTaskbarProgressState(tbpsNone);
    SetAcceptDroppedFiles(true);
    ui->prgBar->setRange(0, 100);
    RefreshLocalData();
    LeaveImportMode();

    if (outcome.end == ImportOutcome::End::Done) {
        // Also when a cancel came too late to stop it: the new index is in place.
        AppDialogs::Current().Message(this, {ImportDoneText(outcome.info), QString::fromUtf8(kImportCaption),
                                             QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
    } else if (runResult == 2) {
        AppDialogs::Current().Message(
            this, {QString::fromUtf8(kImportCancelledMessage), QString::fromUtf8(kImportCaption),
                   QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
    } else {
        ShowError(this, ImportFailureText(outcome));
    }
}

void TFrmMain::LeaveImportMode() {
    if (!previewFileName.isEmpty()) {
        EnterReady();
        return;
    }
    // No list is shown: the window's first state, which is cmEmpty with the list file's controls
    // usable and nothing to cancel.
    SetControlMode(cmEmpty);
    ui->chkRowHeader->setEnabled(true);
    ui->btnSelFile->setEnabled(true);
    ui->btnCancel->setEnabled(false);
}

void TFrmMain::ShowBusyCursor() {
    if (busyCursorShown)
        return;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    busyCursorShown = true;
}

void TFrmMain::RestoreCursor() {
    if (!busyCursorShown)
        return;
    QGuiApplication::restoreOverrideCursor();
    busyCursorShown = false;
}

} // namespace quorrel
