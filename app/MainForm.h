#pragma once

// The main window. MainForm.cpp holds the window itself: its start-up and settings, the control modes,
// loading and previewing the list file, the column roles and the painting of the grid.
// MainFormRun.cpp holds the lifecycle of its background work: a run (start, cookie, progress,
// cancelling, closing during it and its end) and an import of the local data, which behaves alike.

#include "app/LocalData.h"
#include "app/QtDispatcher.h"
#include "engine/RunFrontEnd.h"
#include "engine/StartChecks.h"

#include <QEvent>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class QKeyEvent;
class QPainter;
class QRadioButton;

namespace Ui {
class TFrmMain;
}

namespace quorrel {

class AreaCityStore;
class ImportThread;
struct ImportOutcome;
struct ImportProgress;
class SiteCookieBrowser;
class TVistaAltFix;
class WorkerThread;

// cmImporting: the local data is being imported. Like cmRunning, everything that changes what a run
// or the import reads is disabled and only btnCancel can be used; the import then returns the window
// to the mode it came from (ready with its list, or empty).
enum TControlMode { cmEmpty = 0, cmReady = 1, cmRunning = 2, cmImporting = 3 };

// How the current run or import ends (runResult).
enum TRunResult {
    rrNone = 0,            // it goes on, or went to its end
    rrCancelled = 2,       // the user confirmed cancelling
    rrCloseRequested = 5,  // the user asked to close the window during it
    rrClosePending = 6,    // closing is pending: the worker has been told to stop
    rrSiteUnreachable = 9, // the run ended because the site could not be reached
};

// What the window's background work is doing. The phase alone decides what a click on btnCancel and
// a close request do; EnterPhase (MainFormRun.cpp) is the one place that changes it:
//
//   Idle      -> Starting (a run on the site, first of the program: the cookie page loads)
//                Running (a run whose cookie is known, or offline), Importing
//   Starting  -> Running (the cookie has come), Ending (cancelled, closing, the page failed)
//   Running, Importing -> Cancelling, Closing, Ending (the worker's last step)
//   Cancelling -> Closing, Ending;  Closing -> Ending
//   Ending    -> Idle (back to ready), Closed (a close was asked for)
//   any       -> Destroying (the window goes)
enum class WindowPhase {
    Idle,       // nothing runs; the user prepares the next run
    Starting,   // a run waits for the hidden browser's cookie; no worker yet
    Running,    // the run's worker looks the rows up
    Importing,  // the import's worker reads the register's files
    Cancelling, // the user confirmed cancelling: the worker stops after its row (or piece of file)
    Closing,    // the user asked to close the window: the worker has been told to stop
    Ending,     // the work has stopped; the window tells the user how it ended
    Closed,     // the program ends; only a close request is taken (the settings could not be written)
    Destroying, // the window is being destroyed: the worker's last step only joins it
};

// The run in progress, or the last one: what it reads and how the engine ended it.
struct RunState {
    // The run looks its rows up in the local data and writes its report beside the output.
    bool offline = false;
    std::filesystem::path reportFileName; // empty for a run on the site
    RunOutcome outcome;
};

// The window is the front end of the runs it starts: the worker hands BeginProgress, StepProgress,
// FinishRun and the code lookups (Store) to the window's thread.
class TFrmMain : public QWidget, public RunFrontEnd {
    Q_OBJECT

public:
    // Posted to the window by its first show; DeferredStartup runs when it arrives.
    static constexpr QEvent::Type UM_STARTUP = static_cast<QEvent::Type>(QEvent::User + 100);

    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    void SetControlMode(TControlMode mode);

    // Loads a list file the way a dropped file is loaded: without the open dialog.
    void OpenListFile(const QString& path);

    // Drops are taken from construction on; a run switches them off while it is active.
    void SetAcceptDroppedFiles(bool accept);

    // The column of each role (company name, address, corporate number), or -1.
    const std::array<std::int32_t, 3>& CellColumns() const { return cellCol; }
    bool DatabaseFound() const { return dbFound; }
    // What the window knows of the local index (read at start, after an import and before a run).
    const LocalDataState& LocalData() const { return localData_; }

    // Text of the grid cell in column, row (row 0 the title row), and the grid's row count
    // including the title row.
    QString CellText(int column, int row) const;
    int GridRowCount() const;

    void sGridDrawCell(QPainter& painter, int column, int row, const QRect& rect);

    // The output file of the current or last run.
    const QString& SaveFileName() const { return saveFileName; }
    bool TaskbarReady() const { return taskbarReady; }

    // RunFrontEnd, on the window's thread.
    void BeginProgress(int rowTotal) override;
    void StepProgress(int rowsDone, int rowTotal) override;
    void FinishRun(const RunOutcome& outcome) override;
    AreaCityStore& Store() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The window (MainForm.cpp).
    void FormCreate();
    void FormShow();
    void DeferredStartup();
    void LoadSettings();
    void SaveSettings();
    void TerminateApplication();

    // A drop that the window takes: a list file, or the register's bulk files to import.
    void FilesDropped(QDropEvent& event);
    void btnSelFileClick();
    void chkRowHeaderClick();
    // SetControlMode(cmReady), and no start while the only line of the list is its header.
    void EnterReady();
    // A NUL byte ends the text of a list: nothing after it is read, and the user is told where.
    void ShowNulNotice(std::size_t line);
    // What the window shows of the local data: the date, the descriptions and the check box.
    void RefreshLocalData();

    void lblCellTextClick(QObject* label);
    void sGridMouseUp(const QPoint& headerPosition);
    // Enter or Space on a cell: true when it gave the selected role to the cell's column.
    bool sGridKeyDown(const QKeyEvent& key);
    // The rule of a click on a title cell, shared by the mouse and the keyboard.
    void AssignSelectedRole(int column);

    void SetCellText(int column, int row, const QString& text);
    void SetGridRowCount(int rows);
    void SetGridColumnCount(int columns);
    void SetDefaultColumnWidth(int width);
    // The status label, in the window-text colour.
    void SetStatusText(const QString& text);
    void RepaintGrid();
    // The role (1 to 3) whose column this is, or 0.
    int ColumnRole(int column) const;
    // What a title cell says to assistive technology: its title, the list's own header text of the
    // column when the first line is a header, and the column's role.
    QString TitleCellName(int column) const;
    // Gives the title cells their spoken names and the data cells their column's role as description.
    void DescribeColumns();
    QRadioButton* RoleButton(int role) const;

    // A run and an import (MainFormRun.cpp).
    void btnActionClick();
    void webBrowserDocumentComplete(const QUrl& url, const QString& cookieText);
    void webBrowserLoadFailed(const QUrl& url);
    void StartWorker();
    // btnCancel, for a run or an import.
    void btnCancelClick();
    // The question before a run or an import is stopped: true for Yes.
    bool CancelConfirmed();
    void FormCloseQuery(QCloseEvent* event);
    // Tells the worker of the run or the import to stop; result says why (rrCancelled, rrClosePending).
    void StopWork(TRunResult result);
    // Ends a run with how it ended: the completion question, the failure's message or nothing, then
    // ready again, or the end of the program when a close was asked for.
    void EndRun(TRunResult result);
    void RunFinished();
    void RunFailed();
    void RunCancelled();
    // The window ready for the next run after one ended.
    void ReturnToReady();
    // The counts of an offline run that went to its end, by state; empty for every other run.
    QString FinishedRunCounts() const;

    void btnImportClick();
    // replace: the user agreed that full files may cover fewer prefectures than the local data.
    void StartImport(const QStringList& files, bool replace = false);
    void ImportProgressed(const ImportProgress& progress);
    void FinishImport(const ImportOutcome& outcome);
    void ImportFinished(const IndexInfo& info);
    void ImportNotFinished(const ImportOutcome& outcome); // refused or failed
    // Full files that cover fewer prefectures than the local data: imported only when the user says so.
    void ImportNarrowsLocalData(const ImportOutcome& outcome);
    void ImportCancelled();
    // Back to the mode before the import: ready with the list shown, or the first state without one.
    void LeaveImportMode();

    // The one place that changes phase_, with what entering the phase does (mode, cursor, drops,
    // taskbar, the cookie page).
    void EnterPhase(WindowPhase next);
    // The worker of the run or of the import, from its start until its last step has joined it.
    WorkerThread* BusyWorker() const;
    // A close was asked for during the run or the import, which has now stopped: the settings are
    // written and the program ends. False when no close was asked for.
    bool EndProgramIfClosing();

    std::unique_ptr<Ui::TFrmMain> ui_;
    TVistaAltFix* altFix_ = nullptr; // owned by the window as its child

    // Runs the worker's steps on the window's thread; declared before the worker, which uses it.
    QtDispatcher dispatcher_{*this};

    // The worker gets a copy of these when it starts (RunSettings); the window leaves them alone
    // while a run is active anyway (mode cmRunning disables every control that changes them).
    // worker is set for the thread's whole life, from its start until FinishRun has joined it.
    std::unique_ptr<WorkerThread> worker;
    std::array<std::int32_t, 3> cellCol{-1, -1, -1};
    bool taskbarReady = false;
    QString saveFileName;
    std::string siteCookie; // cp932, as the HTTP client sends it

    bool dbFound = false;
    bool dropInProgress = false;
    TRunResult runResult = rrNone;
    WindowPhase phase_ = WindowPhase::Idle;
    RunState run_;

    std::unique_ptr<ImportThread> importer_;
    QStringList importFiles_; // of the import running or last run
    LocalDataState localData_;

    // The hidden browser that loads a page of the site for its cookie; made for the first run.
    std::unique_ptr<SiteCookieBrowser> webBrowser;

    // The reference database (prefecture and city codes); opened by its first statement.
    std::unique_ptr<AreaCityStore> Adocn;

    // The file whose lines the grid shows; txtFileName returns to it when another file fails to
    // load, so that a run always reads the file that is previewed.
    QString previewFileName_;
    // Its lines as the preview read them, on which the start button checks the roles.
    ListPreview preview_;
    bool startupPosted_ = false;
};

} // namespace quorrel
