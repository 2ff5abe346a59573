// The hand-over of the worker's steps to the window's thread, through the worker thread base.

#include "app/QtDispatcher.h"

#include "engine/WorkerThread.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>
#include <stdexcept>
#include <string>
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
