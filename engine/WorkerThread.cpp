#include "engine/WorkerThread.h"

#include <exception>
#include <future>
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

void WorkerThread::Synchronize(const std::function<void()>& step) {
    std::promise<void> done;
    auto result = done.get_future();
    // The worker blocks below until the step has run, so the references stay valid.
    dispatcher_.Dispatch([&step, &done] {
        try {
            step();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    result.get();
}

void WorkerThread::Post(std::function<void()> step) {
    dispatcher_.Dispatch(std::move(step));
}

} // namespace quorrel
