/*
 * Checks WorkerThread through ScriptedWorker, whose Execute runs a body the test supplies and
 * which exposes Post and Synchronize. Synchronize hands a step to the Dispatcher, waits for it,
 * and rethrows the step's exception in the worker. A QueueDispatcher runs steps only when the test
 * thread calls RunPending. The later tests cover Terminate, a posted step that destroys the
 * worker, and a dispatcher that drops steps; the last surfaces as StepDropped and leaves
 * Terminated set.
 */
#include "engine/WorkerThread.h"

#include "engine/QueueDispatcher.h"

#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// A worker whose body is given by the test.
class ScriptedWorker : public WorkerThread {
public:
    ScriptedWorker(Dispatcher& dispatcher, std::function<void(ScriptedWorker&)> body)
        : WorkerThread(dispatcher), body_(std::move(body)) {}
    // Waiting here keeps the thread from running body_ after the members it uses are destroyed,
    // for example when an assertion ends a test early.
    ~ScriptedWorker() override { WaitFor(); }
    using WorkerThread::Post;
    using WorkerThread::Synchronize;

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(ScriptedWorker&)> body_;
};

// Pumps for up to 10 seconds while the worker runs, then once more with 0ms, so a step handed over
// just before the worker finished still runs.
void DrainUntilFinished(QueueDispatcher& dispatcher, WorkerThread& worker) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!worker.Finished() && std::chrono::steady_clock::now() < deadline)
        dispatcher.RunPending(10ms);
    dispatcher.RunPending(0ms);
}

TEST(WorkerThread, SynchronizeRunsOnTheDispatchersThreadAndWaits) {
    QueueDispatcher dispatcher;
    std::thread::id stepThread, workerThread;
    bool stepDoneBeforeReturn = false;
    ScriptedWorker worker(dispatcher, [&](ScriptedWorker& self) {
        workerThread = std::this_thread::get_id();
        bool stepDone = false;
        // Synchronize returns only after the step has run on the dispatcher's thread, so stepDone
        // is already true when it is read.
        self.Synchronize([&] {
            stepThread = std::this_thread::get_id();
            stepDone = true;
        });
        stepDoneBeforeReturn = stepDone;
    });
    worker.Start();
    DrainUntilFinished(dispatcher, worker);
    ASSERT_TRUE(worker.Finished());
    EXPECT_EQ(stepThread, std::this_thread::get_id());
    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_TRUE(stepDoneBeforeReturn);
}

TEST(WorkerThread, ExceptionOfAStepIsThrownAgainInTheWorker) {
    QueueDispatcher dispatcher;
    std::string caught;
    ScriptedWorker worker(dispatcher, [&](ScriptedWorker& self) {
        try {
            self.Synchronize([] { throw std::runtime_error("step failed"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
    });
    worker.Start();
    DrainUntilFinished(dispatcher, worker);
    EXPECT_EQ(caught, "step failed");
}

TEST(WorkerThread, TerminateIsSeenByTheWorker) {
    QueueDispatcher dispatcher;
    int rounds = 0;
    ScriptedWorker worker(dispatcher, [&](ScriptedWorker& self) {
        // The round cap bounds the loop; ending below it shows Terminate was seen.
        while (!self.Terminated() && rounds < 100000) {
            ++rounds;
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_FALSE(worker.Terminated());
    worker.Start();
    // Terminate may come before the body's first check; the loop sees it either way.
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.Terminated());
    EXPECT_TRUE(worker.Finished());
    EXPECT_LT(rounds, 100000);
}

TEST(WorkerThread, PostedLastStepMayDestroyTheWorker) {
    QueueDispatcher dispatcher;
    std::unique_ptr<ScriptedWorker> worker;
    bool destroyed = false;
    worker = std::make_unique<ScriptedWorker>(dispatcher, [&](ScriptedWorker& self) {
        // Post returns without waiting. The posted step resets the unique_ptr that owns the
        // worker, so the worker is destroyed from inside a step running on the test thread.
        self.Post([&] {
            worker.reset();
            destroyed = true;
        });
    });
    worker->Start();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!destroyed && std::chrono::steady_clock::now() < deadline)
        dispatcher.RunPending(10ms);
    EXPECT_TRUE(destroyed);
}

// A front end that is gone: every step handed to it is destroyed without being run.
class DroppingDispatcher : public Dispatcher {
public:
    // Setting the parameter to nullptr destroys the only copy, so the step is never run.
    void Dispatch(std::function<void()> step) override { step = nullptr; }
};

TEST(WorkerThread, AStepDroppedUnrunEndsTheWaitWithAStop) {
    DroppingDispatcher dispatcher;
    bool stepRan = false;
    bool dropped = false;
    ScriptedWorker worker(dispatcher, [&](ScriptedWorker& self) {
        try {
            self.Synchronize([&] { stepRan = true; });
        } catch (const StepDropped&) {
            dropped = true;
        }
    });
    worker.Start();
    worker.WaitFor(); // returns only when the worker is no longer waiting
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(stepRan);
    // A dropped step also leaves the worker marked terminated.
    EXPECT_TRUE(worker.Terminated());
}

} // namespace
} // namespace quorrel
