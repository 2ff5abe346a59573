// The hand-over of the worker's steps to the window's thread, through the worker thread base, and
// the edge at which a step's exception is shown.

#include "app/QtDispatcher.h"

#include "engine/WorkerThread.h"
#include "tests/window/WindowDriver.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quorrel;

namespace {

// A worker that hands three steps to the window thread, the last of which fails.
class HandingWorker : public WorkerThread {
public:
    using WorkerThread::WorkerThread;

    std::vector<QThread*> stepThreads; // written only inside handed-over steps
    std::vector<int> order;
    std::string caught;
    std::atomic_bool firstStepReturned{false};

protected:
    void Execute() override {
        for (int i = 0; i < 2; ++i) {
            Synchronize([this, i] {
                stepThreads.push_back(QThread::currentThread());
                order.push_back(i);
            });
            if (i == 0)
                firstStepReturned = true;
        }
        try {
            Synchronize([] { throw std::runtime_error("the database is locked"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
    }
};

// Synchronize of a worker run on the calling thread.
class Synchronizer : public WorkerThread {
public:
    using WorkerThread::WorkerThread;
    void Run(const std::function<void()>& step) { Synchronize(step); }

protected:
    void Execute() override {}
};

} // namespace

class QtDispatcherTest : public QObject {
    Q_OBJECT
private slots:
    void stepsRunOnTheWindowThreadWhileTheWorkerWaits() {
        QObject window;
        QtDispatcher dispatcher(window);
        HandingWorker worker(dispatcher);
        worker.Start();

        // Without the event loop turning, the first step stays queued and the worker blocked.
        QTest::qSleep(100);
        QVERIFY(!worker.firstStepReturned);
        QVERIFY(!worker.Finished());

        QTRY_VERIFY(worker.Finished());
        worker.WaitFor();
        QCOMPARE(worker.order, (std::vector<int>{0, 1}));
        for (QThread* thread : worker.stepThreads)
            QCOMPARE(thread, QCoreApplication::instance()->thread());
        QCOMPARE(worker.caught, std::string("the database is locked"));
    }

    // The window destroyed while a step waits in its queue: Qt drops the step, and the worker that
    // waits for it is released with a stop instead of waiting for ever.
    void aStepDroppedWithItsContextReleasesTheWorker() {
        auto window = std::make_unique<QObject>();
        QtDispatcher dispatcher(*window);
        std::atomic_bool stepRan{false};
        std::atomic_bool dropped{false};
        std::thread worker([&] {
            try {
                Synchronizer(dispatcher).Run([&] { stepRan = true; });
            } catch (const StepDropped&) {
                dropped = true;
            }
        });
        QTest::qSleep(100); // the step is queued by now; the event loop has not turned
        window.reset();
        worker.join();
        QVERIFY(dropped);
        QVERIFY(!stepRan);
    }

    // A posted step that throws is shown by the application's exception display; the loop goes on.
    void aPostedStepThatThrowsIsShown() {
        QObject window;
        QtDispatcher dispatcher(window);
        test::ScriptedDialogs dialogs;
        AppDialogs::Replace(&dialogs);
        bool later = false;
        dispatcher.Dispatch([] { throw std::runtime_error("the settings file cannot be written"); });
        dispatcher.Dispatch([&] { later = true; });
        QTRY_VERIFY(later);
        AppDialogs::Replace(nullptr);
        QCOMPARE(dialogs.Texts(), QStringList{"the settings file cannot be written"});
        QCOMPARE(dialogs.messages[0].icon, QMessageBox::Critical);
    }

    void stepsDispatchedFromAnyThreadKeepTheirOrder() {
        QObject window;
        QtDispatcher dispatcher(window);
        std::vector<int> ran;
        std::thread worker([&] {
            for (int i = 0; i < 50; ++i)
                dispatcher.Dispatch([&ran, i] { ran.push_back(i); });
        });
        worker.join();
        QVERIFY(ran.empty());
        QTRY_COMPARE(ran.size(), std::size_t(50));
        for (int i = 0; i < 50; ++i)
            QCOMPARE(ran[i], i);
    }
};

QTEST_GUILESS_MAIN(QtDispatcherTest)
#include "QtDispatcherTest.moc"
