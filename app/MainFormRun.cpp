// The lifecycle of the main window's background work: a run, from the start button through the
// cookie page, the worker's progress, cancelling and closing during it to its end; and an import of
// the local data, which the user starts, cancels and closes alike.

#include "app/AppDialogs.h"
#include "app/ImportThread.h"
#include "app/IniFile.h"
#include "app/MainForm.h"
#include "app/NativePath.h"
#include "app/QuorrelApplication.h"
#include "app/RunCompletion.h"
#include "app/SiteCookieBrowser.h"
#include "app/WindowTexts.h"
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
        if (!AskYesNo(this,
                      QString::fromUtf8(kConfirmNumbersQuestion),
                      QString::fromUtf8(kConfirmCaption),
                      QMessageBox::No))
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
    // Neither file may be the list or one of Quorrel's own, and neither is deleted before both are
    // known to be replaceable and creatable.
    auto check = CheckOutputNames(files, ToPath(ui_->txtFileName->text()), CurrentDataLayout());
    if (check.problem == StartProblem::None)
        check = PrepareOutputFiles(files);
    if (check.problem != StartProblem::None) {
        ShowError(this,
                  FailureText(QString::fromStdString(StartProblemText(check.problem)), check.failure, {}));
        return;
    }
    run_.offline = offline;
    run_.reportFileName = files.report;
    run_.outcome = RunOutcome{};

    // Offline nothing of the site is needed: no cookie, no page.
    if (offline || !siteCookie.empty()) {
        StartWorker();
        return;
    }
    // The first run of the program: the site's cookie comes from its own page, loaded the way a
    // browser loads it. The browser is muted and makes no navigation sounds.
    EnterPhase(WindowPhase::Starting);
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
    webBrowser->Navigate(SiteCookieBrowser::CookiePageUrl(site.baseUrl));
}

void TFrmMain::webBrowserDocumentComplete(const QUrl& url, const QString& cookieText) {
    if (!IsSiteDocument(url))
        return;
    siteCookie = cp932::FromUtf8(cookieText.toStdString());
    // Frames and later documents of the site replace the cookie, but only a run that still waits
    // for it starts: the run may have been cancelled while the page was loading.
    if (phase_ == WindowPhase::Starting)
        StartWorker();
}

void TFrmMain::webBrowserLoadFailed(const QUrl& url) {
    // Without the page the site cannot be reached now; the run ends with that message rather than
    // waiting for a document that never comes.
    if (phase_ == WindowPhase::Starting && IsSiteDocument(url))
        EndRun(rrSiteUnreachable);
}

void TFrmMain::StartWorker() {
    if (worker)
        return;
    EnterPhase(WindowPhase::Running);
    RunSettings settings;
    settings.cellCol = cellCol;
    settings.saveFileName = ToPath(saveFileName);
    settings.listFileName = ToPath(ui_->txtFileName->text());
    settings.rowHeader = ui_->chkRowHeader->isChecked();
    settings.siteCookie = siteCookie; // the worker's own copy
    settings.offline = run_.offline;
    settings.reportFileName = run_.reportFileName;
    PlaceDataFiles(settings);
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
    if (phase_ == WindowPhase::Destroying)
        return;
    run_.outcome = outcome;
    // How the run ended is the window's to say; the engine only adds that the site did not answer.
    EndRun(runResult == rrNone && outcome.end == RunEnd::SiteUnreachable ? rrSiteUnreachable : runResult);
}

AreaCityStore& TFrmMain::Store() {
    if (!Adocn)
        throw RefDbError("The reference database db/qrl_data.db is missing.",
                         {FailureCause::NotFound, ReferenceDatabase(), {}});
    return *Adocn;
}

WorkerThread* TFrmMain::BusyWorker() const {
    if (worker)
        return worker.get();
    return importer_.get();
}

void TFrmMain::btnCancelClick() {
    switch (phase_) {
    case WindowPhase::Starting:
        EndRun(rrCancelled); // the cookie page was still loading: nothing has run
        break;
    case WindowPhase::Running:
    case WindowPhase::Importing:
        // The work may have ended while the question was shown.
        if (CancelConfirmed() && (phase_ == WindowPhase::Running || phase_ == WindowPhase::Importing))
            StopWork(rrCancelled);
        break;
    default:
        // A cancel or a close is already pending: the worker's last step ends the run or the import,
        // so a further click must neither end it early nor let a new one start beside the worker.
        break;
    }
}

bool TFrmMain::CancelConfirmed() {
    return AskYesNo(
        this, QString::fromUtf8(kCancelQuestion), QString::fromUtf8(kCancelCaption), QMessageBox::Yes);
}

void TFrmMain::FormCloseQuery(QCloseEvent* event) {
    const auto closeNow = [this, event] {
        try {
            SaveSettings();
        } catch (const std::exception&) {
            // A settings file that cannot be written does not keep the window open.
        }
        event->accept();
    };
    if (phase_ == WindowPhase::Idle || phase_ == WindowPhase::Closed) {
        closeNow();
        return;
    }
    // A run or an import is active: this request never closes the window; the program ends later,
    // once the worker has stopped (EndRun, FinishImport).
    event->ignore();
    if (!AskYesNo(
            this, QString::fromUtf8(kCloseQuestion), QString::fromUtf8(kCloseCaption), QMessageBox::Yes))
        return;
    if (phase_ == WindowPhase::Idle) {
        closeNow(); // the work ended while the question was shown: the window closes the normal way
        return;
    }
    runResult = runResult == rrCloseRequested ? rrClosePending : rrCloseRequested;
    switch (phase_) {
    case WindowPhase::Starting:
        EndRun(runResult); // nothing runs yet: the program ends now
        break;
    case WindowPhase::Running:
    case WindowPhase::Importing:
    case WindowPhase::Cancelling:
    case WindowPhase::Closing:
        StopWork(rrClosePending);
        break;
    default:
        // Ending: the program ends once the window has told how the work ended.
        break;
    }
}

void TFrmMain::StopWork(TRunResult result) {
    runResult = result;
    BusyWorker()->Terminate();
    EnterPhase(result == rrCancelled ? WindowPhase::Cancelling : WindowPhase::Closing);
}

void TFrmMain::EndRun(TRunResult result) {
    runResult = result;
    EnterPhase(WindowPhase::Ending);
    const bool failed = run_.outcome.end != RunEnd::Normal && run_.outcome.end != RunEnd::SiteUnreachable;
    switch (result) {
    case rrNone:
        failed ? RunFailed() : RunFinished();
        break;
    case rrSiteUnreachable:
        RunFailed();
        break;
    case rrCancelled:
        RunCancelled();
        break;
    case rrCloseRequested:
    case rrClosePending:
        break;
    }
    // Also a close asked for while the window was telling how the run ended.
    if (!EndProgramIfClosing())
        ReturnToReady();
}

void TFrmMain::RunFinished() {
    const RunOutcome& outcome = run_.outcome;
    // After an offline run the status line tells how its rows fared, from the completion question on.
    if (const QString counts = FinishedRunCounts(); !counts.isEmpty())
        SetStatusText(counts);
    // A NUL byte beyond the previewed lines: only the run has seen it.
    if (outcome.nulLine != 0 && outcome.nulLine != preview_.nulLine)
        ShowNulNotice(outcome.nulLine);
    RunCompletion::Current().Signal(this);
    if (!AskYesNo(this,
                  QString::fromUtf8(kCompletionQuestion),
                  QString::fromUtf8(kConfirmCaption),
                  QMessageBox::No))
        return;
    std::error_code error;
    if (std::filesystem::is_regular_file(ToPath(saveFileName), error))
        RunCompletion::Current().OpenWithAssociatedApplication(saveFileName);
    else
        ShowError(this, QString::fromUtf8(kOutputMissingMessage));
}

void TFrmMain::RunFailed() {
    // The site that did not answer, or the engine's own failures (list unreadable, output not
    // writable, reference data, local data), in place of the completion question.
    ShowError(this,
              runResult == rrSiteUnreachable ? QString::fromUtf8(kSiteUnreachableMessage)
                                             : RunFailureText(run_.outcome));
}

void TFrmMain::RunCancelled() {
    // Nothing to say: the rows written so far stay in the output.
}

void TFrmMain::ReturnToReady() {
    if (run_.outcome.end == RunEnd::IndexFailed)
        RefreshLocalData(); // the date and the check box tell that the local data is gone
    EnterPhase(WindowPhase::Idle);
    SetControlMode(cmReady);
    if (const QString counts = FinishedRunCounts(); !counts.isEmpty()) {
        SetStatusText(counts); // SetControlMode has cleared the line
        ui_->lblStatus->setToolTip(counts + QLatin1Char('\n') + DataSourceText());
    }
}

QString TFrmMain::FinishedRunCounts() const {
    const RunOutcome& outcome = run_.outcome;
    if (!run_.offline || runResult != rrNone || outcome.end != RunEnd::Normal)
        return QString();
    return QString::fromStdString(StateCountsText(outcome.stateCounts));
}

void TFrmMain::btnImportClick() {
    const QStringList files = AppDialogs::Current().OpenFileNames(
        this, {QString::fromUtf8(kImportDialogTitle), QString::fromUtf8(kImportFilter), QString()});
    if (!files.isEmpty())
        StartImport(files);
}

void TFrmMain::StartImport(const QStringList& files, bool replace) {
    if (files.isEmpty() || phase_ != WindowPhase::Idle)
        return;
    importFiles_ = files;
    std::vector<std::filesystem::path> paths;
    for (const QString& file : files)
        paths.push_back(ToPath(file));

    EnterPhase(WindowPhase::Importing);
    ui_->prgBar->setRange(0, 0); // busy until the first file reports its size
    SetStatusText(QString::fromUtf8(kImportPreparingStatus));

    importer_ = std::make_unique<ImportThread>(
        dispatcher_,
        std::move(paths),
        CorpIndexFile(),
        replace,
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
    if (phase_ == WindowPhase::Destroying)
        return;
    EnterPhase(WindowPhase::Ending);
    if (EndProgramIfClosing())
        return;
    EnterPhase(WindowPhase::Idle);
    ui_->prgBar->setRange(0, 100);
    RefreshLocalData();
    LeaveImportMode();

    if (outcome.end == ImportOutcome::End::Done)
        ImportFinished(outcome.info); // also when a cancel came too late to stop it
    else if (runResult == rrCancelled)
        ImportCancelled();
    else if (outcome.problem.problem == ImportProblem::FewerPrefectures)
        ImportNarrowsLocalData(outcome);
    else
        ImportNotFinished(outcome);
}

void TFrmMain::ImportNarrowsLocalData(const ImportOutcome& outcome) {
    // Nothing was read yet: asked after the refusal, a Yes starts the same import over.
    if (AskYesNo(this, ImportNarrowsQuestion(outcome), QString::fromUtf8(kConfirmCaption), QMessageBox::No))
        StartImport(importFiles_, true);
}

void TFrmMain::ImportFinished(const IndexInfo& info) {
    ShowNotice(this, ImportDoneText(info), QString::fromUtf8(kImportCaption));
}

void TFrmMain::ImportNotFinished(const ImportOutcome& outcome) {
    ShowError(this, ImportFailureText(outcome));
}

void TFrmMain::ImportCancelled() {
    ShowNotice(this, QString::fromUtf8(kImportCancelledMessage), QString::fromUtf8(kImportCaption));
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

void TFrmMain::EnterPhase(WindowPhase next) {
    const WindowPhase from = phase_;
    if (next == from)
        return;
    phase_ = next;
    // The busy cursor is an application override: restoring it brings back whatever cursor was shown
    // before.
    const auto busy = [](WindowPhase phase) {
        return phase == WindowPhase::Starting || phase == WindowPhase::Running ||
               phase == WindowPhase::Importing || phase == WindowPhase::Cancelling ||
               phase == WindowPhase::Closing;
    };
    if (!busy(from) && busy(next))
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else if (busy(from) && !busy(next))
        QGuiApplication::restoreOverrideCursor();
    if (from == WindowPhase::Starting && next != WindowPhase::Running) {
        // Ends the navigation. A stopped page may still report its load, and could then start or end
        // the next run: the next run gets a browser of its own.
        webBrowser.reset();
    }

    switch (next) {
    case WindowPhase::Starting:
    case WindowPhase::Running:
    case WindowPhase::Importing:
        if (from != WindowPhase::Idle)
            break; // the cookie has come: the run goes on as it started
        runResult = rrNone;
        SetControlMode(next == WindowPhase::Importing ? cmImporting : cmRunning);
        SetAcceptDroppedFiles(false);
        if (next != WindowPhase::Importing) {
            SetStatusText(QString::fromUtf8(kPreparingStatus));
            repaint();
        }
        break;
    case WindowPhase::Idle:
        if (taskbarReady)
            SetTaskbarProgressState(tbpsNone);
        SetAcceptDroppedFiles(true);
        break;
    case WindowPhase::Closed:
        ui_->btnCancel->setEnabled(false);
        break;
    case WindowPhase::Cancelling:
    case WindowPhase::Closing:
    case WindowPhase::Ending:
    case WindowPhase::Destroying:
        break;
    }
}

bool TFrmMain::EndProgramIfClosing() {
    if (runResult != rrCloseRequested && runResult != rrClosePending)
        return false;
    EnterPhase(WindowPhase::Closed);
    try {
        SaveSettings();
    } catch (const IniFileError& failure) {
        // Shown by the application's exception display; the program goes on until the user closes
        // the window again, which then closes without the settings.
        ShowException(SettingsNotSavedText(failure.Detail()));
        return true;
    }
    TerminateApplication();
    return true;
}

} // namespace quorrel
