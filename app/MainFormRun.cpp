// The lifecycle of the main window's background work: a run, from the start button through the
// cookie page, the worker's progress, cancelling and closing during it to its end; and an import of
// the local data, which the user starts, cancels and closes alike.

#include "app/AppDialogs.h"
#include "app/ImportThread.h"
#include "app/MainForm.h"
#include "app/NativePath.h"
#include "app/QuorrelApplication.h"
#include "app/RunCompletion.h"
#include "app/SiteCookieBrowser.h"
#include "base/Cp932Text.h"
#include "desktop/W7taskbar.h"
#include "engine/DataPaths.h"
#include "engine/Messages.h"
#include "engine/Unithread.h"
#include "refdb/AreaCityStore.h"
#include "ui_MainForm.h"
#include "web/SiteAddress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace quorrel {

namespace {

// Whether a document the hidden browser reports belongs to the site (its address names the host).
bool IsSiteDocument(const QUrl& url) {
    return url.toString().contains(QString::fromStdString(CurrentSite().host));
}

// What the user reads when the engine ended a run on a failure of its own: a sentence in the
// window's language, then the engine's detail (which file, what the system said).
QString RunFailureText(const RunOutcome& outcome) {
    const char* lead = nullptr;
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
    default:
        break;
    }
    const QString detail = QString::fromStdString(outcome.message);
    return lead ? QString::fromUtf8(lead) + QStringLiteral("\n\n") + detail : detail;
}

} // namespace

void TFrmMain::btnActionClick() {
    // Read before anything changes, so that a wrong site address leaves the window as it was.
    const SiteAddress& site = CurrentSite();

    // The roles, on the lines the grid shows.
    if (const auto problem = CheckRoles(preview_, cellCol, ui_->chkRowHeader->isChecked());
        problem != StartProblem::None) {
        ShowError(this, QString::fromStdString(StartProblemText(problem)));
        return;
    }
    if (cellCol[2] >= 0) {
        const auto answer = AppDialogs::Current().Message(this,
                                                          {QString::fromUtf8(kConfirmNumbersQuestion),
                                                           QString::fromUtf8(kConfirmCaption),
                                                           QMessageBox::Question,
                                                           QMessageBox::Yes | QMessageBox::No,
                                                           QMessageBox::No});
        if (answer != QMessageBox::Yes)
            return;
    }

    // The local data must be there and readable before the user chooses where the run writes.
    const bool offline = ui_->chkOffline->isChecked();
    if (offline) {
        RefreshLocalData();
        if (!localData_.info) {
            ShowError(this, LocalDataMissingText(localData_));
            return;
        }
    }

    saveFileName = QString::fromUtf8(kDefaultOutputName);
    const QString chosen = AppDialogs::Current().SaveFileName(
        this, {QString::fromUtf8(kSaveDialogTitle), QString::fromUtf8(kListFilter), saveFileName});
    if (chosen.isEmpty())
        return;
    // An offline run also writes what became of every row, beside the output.
    OutputFiles files;
    files.output = WithCsvExtension(ToPath(chosen));
    files.report = offline ? ReportFileBeside(files.output) : std::filesystem::path();
    saveFileName = FromPath(files.output);
    auto problem = CheckOutputNames(files, ToPath(ui_->txtFileName->text()));
    if (problem == StartProblem::None)
        problem = ClearOutputFiles(files);
    if (problem != StartProblem::None) {
        ShowError(this, QString::fromStdString(StartProblemText(problem)));
        return;
    }
    run_.offline = offline;
    run_.reportFileName = files.report;
    run_.outcome = RunOutcome{};
    EnterBusy(cmRunning);
    run_.active = true;

    SetStatusText(QString::fromUtf8(kPreparingStatus));
    repaint();

    // Offline nothing of the site is needed: no cookie, no page.
    if (offline || !siteCookie.empty()) {
        StartWorker();
        return;
    }
    // The first run of the program: the site's cookie comes from its own page, loaded the way a
    // browser loads it. The browser is muted and makes no navigation sounds.
    if (!webBrowser) {
        webBrowser = std::make_unique<SiteCookieBrowser>(QString::fromStdString(site.caBundle));
        connect(webBrowser.get(),
                &SiteCookieBrowser::documentComplete,
                this,
                [this](const QUrl& url, const QString& cookieText) {
                    ShowingExceptions([&] { webBrowserDocumentComplete(url, cookieText); });
                });
        connect(webBrowser.get(), &SiteCookieBrowser::loadFailed, this, [this](const QUrl& url) {
            ShowingExceptions([&] { webBrowserLoadFailed(url); });
        });
    }
    run_.waitingForCookie = true;
    webBrowser->Navigate(SiteCookieBrowser::CookiePageUrl(site.baseUrl));
}

void TFrmMain::webBrowserDocumentComplete(const QUrl& url, const QString& cookieText) {
    if (!IsSiteDocument(url))
        return;
    siteCookie = cp932::FromUtf8(cookieText.toStdString());
    // Frames and later documents of the site replace the cookie, but only a run that still waits
    // for it starts: the run may have been cancelled while the page was loading.
    if (!run_.waitingForCookie)
        return;
    run_.waitingForCookie = false;
    StartWorker();
}

void TFrmMain::webBrowserLoadFailed(const QUrl& url) {
    // Without the page the site cannot be reached now; the run ends with that message rather than
    // waiting for a document that never comes.
    if (!run_.waitingForCookie || !IsSiteDocument(url))
        return;
    run_.waitingForCookie = false;
    EndRun(rrSiteUnreachable);
}

void TFrmMain::StartWorker() {
    if (worker)
        return;
    RunSettings settings;
    settings.cellCol = cellCol;
    settings.saveFileName = ToPath(saveFileName);
    settings.listFileName = ToPath(ui_->txtFileName->text());
    settings.rowHeader = ui_->chkRowHeader->isChecked();
    settings.siteCookie = siteCookie; // the worker's own copy
    settings.offline = run_.offline;
    settings.reportFileName = run_.reportFileName;
    settings.scratchFile = ScratchFile();
    settings.referenceDatabase = ReferenceDatabase();
    if (settings.offline)
        settings.corpIndexFile = CorpIndexFile();
    worker = std::make_unique<TMyThread>(dispatcher_, *this, std::move(settings));
    worker->Start();
}

void TFrmMain::BeginProgress(int rowTotal) {
    ui_->prgBar->setMinimum(0);
    // A maximum of 0 would turn the bar into a busy indicator; a run without rows never steps.
    ui_->prgBar->setMaximum(std::max(rowTotal, 1));
    ui_->prgBar->setValue(0);
    SetStatusText(QString::fromUtf8(kPreparingStatus));
}

void TFrmMain::StepProgress(int rowsDone, int) {
    // Online every row steps the bar; offline the worker reports a few times a second.
    ui_->prgBar->setValue(rowsDone);
    const int position = ui_->prgBar->value();
    const int maximum = ui_->prgBar->maximum();
    if (taskbarReady)
        SetTaskbarProgressValue(position, maximum);
    SetStatusText(QString::fromStdString(ProgressStatusText(position, maximum)));
}

void TFrmMain::FinishRun(const RunOutcome& outcome) {
    // The worker posts this as its very last action, so its thread is about to return: destroying it
    // joins the thread at once, and the window never forgets a worker that still runs.
    worker.reset();
    if (run_.destroying)
        return;
    run_.outcome = outcome;
    btnCancelClick(true);
}

AreaCityStore& TFrmMain::Store() {
    if (!Adocn)
        throw std::runtime_error("The reference database db/qrl_data.db is missing.");
    return *Adocn;
}

WorkerThread* TFrmMain::BusyWorker() const {
    // worker is set from its start until its last step (FinishRun) has joined it, so it also covers a
    // worker that has not yet set isRunning, and one that has cleared it but not yet ended; the
    // import's worker likewise until FinishImport.
    if (worker)
        return worker.get();
    return importer_.get();
}

void TFrmMain::btnCancelClick(bool fromWorker) {
    if (runResult == rrNone && BusyWorker()) {
        // The run or the import may have ended while the question was shown.
        if (!CancelConfirmed() || !BusyWorker())
            return;
        runResult = rrCancelled;
        BusyWorker()->Terminate();
        return;
    }
    if (runResult == rrCloseRequested && BusyWorker()) {
        BusyWorker()->Terminate();
        runResult = rrClosePending;
        return;
    }
    // A cancel or a close is already pending: the worker's last step ends the run or the import, so a
    // further click must neither end it early nor let a new one start beside the worker.
    if (BusyWorker() || !run_.active)
        return;
    // A run without a worker: its worker's last step has run, or it is still waiting for the cookie.
    TRunResult result = runResult;
    if (!fromWorker && result == rrNone)
        result = rrCancelled; // cancelled while the cookie page was loading: nothing has run
    else if (result == rrNone && run_.outcome.end == RunEnd::SiteUnreachable)
        result = rrSiteUnreachable;
    EndRun(result);
}

bool TFrmMain::CancelConfirmed() {
    return AppDialogs::Current().Message(this,
                                         {QString::fromUtf8(kCancelQuestion),
                                          QString::fromUtf8(kCancelCaption),
                                          QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No,
                                          QMessageBox::Yes}) == QMessageBox::Yes;
}

void TFrmMain::FormCloseQuery(QCloseEvent* event) {
    if (ui_->btnCancel->isEnabled()) {
        // A run or an import is active: this request never closes the window; the program ends later,
        // once the worker has stopped (EndRun, FinishImport).
        event->ignore();
        const auto answer = AppDialogs::Current().Message(this,
                                                          {QString::fromUtf8(kCloseQuestion),
                                                           QString::fromUtf8(kCloseCaption),
                                                           QMessageBox::Question,
                                                           QMessageBox::Yes | QMessageBox::No,
                                                           QMessageBox::Yes});
        if (answer != QMessageBox::Yes)
            return;
        if (run_.active || run_.importActive) {
            runResult = runResult == rrCloseRequested ? rrClosePending : rrCloseRequested;
            btnCancelClick(false);
            return;
        }
        // The run ended while the question was shown: the window closes the normal way.
    }
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // A settings file that cannot be written does not keep the window open.
    }
    event->accept();
}

void TFrmMain::EndRun(TRunResult result) {
    runResult = result;
    RestoreCursor();
    if (run_.waitingForCookie) {
        // Ends the navigation. A stopped page may still report its load, and could then start or
        // end the next run: the next run gets a browser of its own.
        run_.waitingForCookie = false;
        webBrowser.reset();
    }

    // The engine's own failures (list unreadable, output not writable, reference data) end the run
    // with their message in place of the completion question.
    const RunOutcome& outcome = run_.outcome;
    const bool failed = outcome.end != RunEnd::Normal && outcome.end != RunEnd::SiteUnreachable;
    // After an offline run the status line tells how its rows fared, from the completion question on.
    const QString counts = run_.offline && result == rrNone && !failed
                               ? QString::fromStdString(StateCountsText(outcome.stateCounts))
                               : QString();
    if (!counts.isEmpty())
        SetStatusText(counts);
    if (result == rrNone && !failed) {
        // A NUL byte beyond the previewed lines: only the run has seen it.
        if (outcome.nulLine != 0 && outcome.nulLine != preview_.nulLine)
            ShowNulNotice(outcome.nulLine);
        RunCompletion::Current().Signal(this);
        const auto answer = AppDialogs::Current().Message(this,
                                                          {QString::fromUtf8(kCompletionQuestion),
                                                           QString::fromUtf8(kConfirmCaption),
                                                           QMessageBox::Question,
                                                           QMessageBox::Yes | QMessageBox::No,
                                                           QMessageBox::No});
        if (answer == QMessageBox::Yes) {
            std::error_code error;
            if (std::filesystem::is_regular_file(ToPath(saveFileName), error))
                RunCompletion::Current().OpenWithAssociatedApplication(saveFileName);
            else
                ShowError(this, QString::fromUtf8(kOutputMissingMessage));
        }
    }
    if (EndProgramIfClosing())
        return;
    if (result == rrSiteUnreachable) {
        ShowError(this, QString::fromUtf8(kSiteUnreachableMessage));
    } else if (failed && result != rrCancelled) {
        ShowError(this, RunFailureText(outcome));
    }
    if (outcome.end == RunEnd::IndexFailed)
        RefreshLocalData(); // the date and the check box tell that the local data is gone

    run_.active = false;
    LeaveBusy();
    SetControlMode(cmReady);
    if (!counts.isEmpty()) {
        SetStatusText(counts); // SetControlMode has cleared the line
        ui_->lblStatus->setToolTip(counts + QLatin1Char('\n') + DataSourceText());
    }
}

void TFrmMain::WaitForWorker() {
    if (!worker)
        return;
    run_.destroying = true;
    worker->Terminate();
    // The worker may be waiting for a step of the window's thread; those run here until it ends.
    // Its last step is always a posted FinishRun, so waiting for events never waits forever; that
    // step joins the thread and clears worker.
    while (worker)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void TFrmMain::btnImportClick() {
    const QStringList files = AppDialogs::Current().OpenFileNames(
        this, {QString::fromUtf8(kImportDialogTitle), QString::fromUtf8(kImportFilter), QString()});
    if (!files.isEmpty())
        StartImport(files);
}

void TFrmMain::StartImport(const QStringList& files) {
    if (files.isEmpty() || run_.active || run_.importActive)
        return;
    std::vector<std::filesystem::path> paths;
    for (const QString& file : files)
        paths.push_back(ToPath(file));

    run_.importActive = true;
    EnterBusy(cmImporting);
    ui_->prgBar->setRange(0, 0); // busy until the first file reports its size
    SetStatusText(QString::fromUtf8(kImportPreparingStatus));

    importer_ = std::make_unique<ImportThread>(
        dispatcher_,
        std::move(paths),
        CorpIndexFile(),
        [this](const ImportProgress& progress) { ImportProgressed(progress); },
        [this](const ImportOutcome& outcome) { FinishImport(outcome); });
    importer_->Start();
}

void TFrmMain::ImportProgressed(const ImportProgress& progress) {
    SetStatusText(ImportStatusText(progress));
    if (const int permille = ImportPermille(progress); permille >= 0) {
        ui_->prgBar->setRange(0, 1000);
        ui_->prgBar->setValue(permille);
        if (taskbarReady)
            SetTaskbarProgressValue(permille, 1000);
    } else {
        ui_->prgBar->setRange(0, 0); // the name index and the saving tell no measure of their own
    }
}

void TFrmMain::FinishImport(const ImportOutcome& outcome) {
    // Posted as the import's last action: destroying the thread joins it at once.
    importer_.reset();
    run_.importActive = false;
    RestoreCursor();
    if (EndProgramIfClosing())
        return;
    LeaveBusy();
    ui_->prgBar->setRange(0, 100);
    RefreshLocalData();
    LeaveImportMode();

    if (outcome.end == ImportOutcome::End::Done) {
        // Also when a cancel came too late to stop it: the new index is in place.
        ShowNotice(this, ImportDoneText(outcome.info), QString::fromUtf8(kImportCaption));
    } else if (runResult == rrCancelled) {
        ShowNotice(this, QString::fromUtf8(kImportCancelledMessage), QString::fromUtf8(kImportCaption));
    } else {
        ShowError(this, ImportFailureText(outcome));
    }
}

void TFrmMain::LeaveImportMode() {
    if (!previewFileName_.isEmpty()) {
        EnterReady();
        return;
    }
    // No list is shown: the window's first state, which is cmEmpty with the list file's controls
    // usable and nothing to cancel.
    SetControlMode(cmEmpty);
    ui_->chkRowHeader->setEnabled(true);
    ui_->btnSelFile->setEnabled(true);
    ui_->btnCancel->setEnabled(false);
}

void TFrmMain::EnterBusy(TControlMode mode) {
    runResult = rrNone;
    ShowBusyCursor();
    SetControlMode(mode);
    SetAcceptDroppedFiles(false);
}

void TFrmMain::LeaveBusy() {
    if (taskbarReady)
        SetTaskbarProgressState(tbpsNone);
    SetAcceptDroppedFiles(true);
}

bool TFrmMain::EndProgramIfClosing() {
    if (runResult != rrCloseRequested && runResult != rrClosePending)
        return false;
    ui_->btnCancel->setEnabled(false);
    SaveSettings(); // an error is shown by the application and the program goes on
    run_.active = false;
    TerminateApplication();
    return true;
}

void TFrmMain::ShowBusyCursor() {
    if (run_.busyCursorShown)
        return;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    run_.busyCursorShown = true;
}

void TFrmMain::RestoreCursor() {
    if (!run_.busyCursorShown)
        return;
    QGuiApplication::restoreOverrideCursor();
    run_.busyCursorShown = false;
}

} // namespace quorrel
