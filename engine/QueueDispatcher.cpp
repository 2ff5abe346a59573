/*
 * Queues steps from any thread under one mutex and runs them on the thread that calls RunPending.
 */
#include "engine/QueueDispatcher.h"

#include <utility>

namespace quorrel {

void QueueDispatcher::Dispatch(std::function<void()> step) {
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    queued_.notify_one();
}

int QueueDispatcher::RunPending(std::chrono::milliseconds timeout) {
    std::deque<std::function<void()>> ready;
    {
        std::unique_lock lock(mutex_);
        queued_.wait_for(lock, timeout, [this] { return !steps_.empty(); });
        // Taking the whole queue makes steps queued while these run wait for the next call.
        ready.swap(steps_);
    }
    // Run outside the lock: a step may queue further steps.
    for (auto& step : ready)
        step();
    return static_cast<int>(ready.size());
}

} // namespace quorrel
