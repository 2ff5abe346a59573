#include "engine/WorkerThread.h"

#include <exception>
#include <future>
#include <memory>
#include <utility>

namespace quorrel {

WorkerThread::WorkerThread(Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

WorkerThread::~WorkerThread() {
    WaitFor();
}

void WorkerThread::Start() {
    thread_ = std::thread([this] {
        Execute();
        finished_ = true;
    });
}

void WorkerThread::Terminate() {
    terminated_ = true;
}

bool WorkerThread::Terminated() const {
    return terminated_;
}

void WorkerThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool WorkerThread::Finished() const {
    return finished_;
}

namespace {

// One step handed over by Synchronize, shared by the copies of the queued call. Whoever ends it
// releases the waiting worker: the step's run, or the destruction of the last copy of a call that
// the front end dropped without running it.
class HandOver {
public:
    explicit HandOver(const std::function<void()>& step) : step_(step) {}
    ~HandOver() {
        if (!ended_)
            done_.set_exception(std::make_exception_ptr(StepDropped()));
    }
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    std::future<void> Result() { return done_.get_future(); }
    void Run() {
        if (ended_)
            return;
        ended_ = true;
        try {
            step_();
            done_.set_value();
        } catch (...) {
            done_.set_exception(std::current_exception());
        }
    }

private:
    const std::function<void()>& step_; // the worker waits until the hand-over ends
    std::promise<void> done_;
    bool ended_ = false;
};

} // namespace

void WorkerThread::Synchronize(const std::function<void()>& step) {
    auto handOver = std::make_shared<HandOver>(step);
    auto result = handOver->Result();
    // Only the queued call holds the hand-over from here on, so that dropping it ends the wait.
    dispatcher_.Dispatch([handOver = std::move(handOver)] { handOver->Run(); });
    try {
        result.get();
    } catch (const StepDropped&) {
        Terminate();
        throw;
    }
}

void WorkerThread::Post(std::function<void()> step) {
    dispatcher_.Dispatch(std::move(step));
}

} // namespace quorrel
