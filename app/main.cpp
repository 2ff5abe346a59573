// Quorrel: completes a list of companies with their corporate numbers.

#include "app/AppDialogs.h"
#include "app/MainForm.h"
#include "app/QuorrelApplication.h"
#include "app/WindowTexts.h"
#include "engine/DataFolderLock.h"
#include "engine/InstanceLock.h"
#include "engine/Messages.h"

#include <QElapsedTimer>
#include <QWindow>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>

namespace {

// QUORREL_BENCH_STARTUP=1 prints when the window is on the screen (wall clock, so that a script can
// subtract the moment it started the process) and, with QUORREL_BENCH_LIST naming a list file, how
// long the preview of that file takes; then the program ends.
void ReportBenchmarkAndQuit(quorrel::TFrmMain& window) {
    QElapsedTimer waited;
    waited.start();
    while (window.windowHandle() && !window.windowHandle()->isExposed() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const auto shown = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr,
                 "shown_at_ns=%lld\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(shown).count()));
    if (const QString list = qEnvironmentVariable("QUORREL_BENCH_LIST"); !list.isEmpty()) {
        QElapsedTimer preview;
        preview.start();
        window.OpenListFile(list);
        std::fprintf(stderr, "preview_ms=%.3f\n", static_cast<double>(preview.nsecsElapsed()) / 1e6);
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    // Past a file size limit (ulimit -f) a write then fails with EFBIG, which an import and a run
    // report as a full disk and clean up after, instead of the signal ending the program on the spot.
    std::signal(SIGXFSZ, SIG_IGN);
    quorrel::InstanceLock lock("Quorrel_to_csv");
    if (lock.Status() == quorrel::InstanceLock::State::HeldElsewhere)
        return 1; // another instance runs: end silently

    // The hidden browser (Qt WebEngine) shares OpenGL contexts with the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    quorrel::QuorrelApplication app(argc, argv);
    if (!lock.Acquired()) {
        // Two instances would share the scratch file and read each other's pages: nothing starts.
        quorrel::ShowError(nullptr,
                           quorrel::FailureText(QString::fromUtf8(quorrel::kInstanceUncertainMessage),
                                                lock.Failure(),
                                                lock.Problem()));
        return 1;
    }
    // The files of the data folder (settings, reference data, local data, scratch file) are this
    // window's for its whole life: a batch run or an import on them is refused while it is open, and
    // one that is going on keeps the window from starting.
    const quorrel::DataFolderLock dataLock(quorrel::CurrentDataLayout());
    if (!dataLock.Acquired()) {
        quorrel::ShowError(nullptr,
                           dataLock.Status() == quorrel::FileLock::State::HeldElsewhere
                               ? quorrel::FailureText(QString::fromUtf8(quorrel::kDataFolderInUseMessage),
                                                      {quorrel::FailureCause::Other, dataLock.Folder(), {}},
                                                      {})
                               : quorrel::FailureText(QString::fromUtf8(quorrel::kDataFolderLockMessage),
                                                      dataLock.Failure(),
                                                      dataLock.Problem()));
        return 1;
    }
    // The desktop file that names the program to the taskbar (resources/quorrel.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("quorrel"));
    try {
        quorrel::TFrmMain FrmMain;
        FrmMain.show();
        // QUORREL_OPEN_LIST names a list file to open at start-up, as if it had been dropped onto the
        // window (./run.sh --demo uses it); the program reads no command-line arguments.
        if (const QString list = qEnvironmentVariable("QUORREL_OPEN_LIST"); !list.isEmpty()) {
            // Queued behind the window's own start-up message, which loads the settings first.
            QMetaObject::invokeMethod(
                &FrmMain,
                [&FrmMain, list] { quorrel::ShowingExceptions([&] { FrmMain.OpenListFile(list); }); },
                Qt::QueuedConnection);
        }
        if (qEnvironmentVariableIntValue("QUORREL_BENCH_STARTUP") == 1) {
            // Queued behind the window's own start-up message.
            QMetaObject::invokeMethod(
                &FrmMain, [&FrmMain] { ReportBenchmarkAndQuit(FrmMain); }, Qt::QueuedConnection);
        }
        QCoreApplication::exec();
    } catch (const std::exception& error) {
        quorrel::ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        quorrel::ShowException(QString());
    }
    return 0;
}
