#pragma once

// A dispatcher for front ends without an event loop of their own (the batch tool, tests): steps
// wait in a queue until the front end's thread runs them with RunPending.

#include "engine/WorkerThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quorrel {

class QueueDispatcher : public Dispatcher {
public:
    void Dispatch(std::function<void()> step) override;

    // Waits up to timeout for a step, then runs every step queued by then. Returns how many ran.
    int RunPending(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> steps_;
};

} // namespace quorrel
