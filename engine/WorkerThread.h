#pragma once

// A small thread base for the worker of a run: a stop request that the worker polls, and a
// hand-over of a step to the front end's thread (the window's, or the batch tool's main thread).

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

namespace quorrel {

// Runs steps on the front end's thread. Dispatch queues the step and returns at once; the front end
// runs it the next time it processes its pending work, or drops it unrun (destroys it) when it can no
// longer run it, as Qt drops what was queued for an object that is gone.
class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    virtual void Dispatch(std::function<void()> step) = 0;
};

// A step handed over with Synchronize was dropped by the front end without being run: nobody is left
// to run the worker's steps, so the worker stops as if it had been told to.
class StepDropped : public std::runtime_error {
public:
    StepDropped() : std::runtime_error("The front end is gone: the step handed to it was dropped.") {}
};

class WorkerThread {
public:
    explicit WorkerThread(Dispatcher& dispatcher);
    virtual ~WorkerThread(); // joins the thread if it still runs
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Start();            // runs Execute on a new thread
    void Terminate();        // sets the stop request; any thread
    bool Terminated() const; // any thread
    void WaitFor();          // joins; never call it from inside a handed-over step
    bool Finished() const;   // Execute has returned

protected:
    // The thread body. It is the worker's edge: whatever goes wrong inside it is caught there and
    // handed to the front end as the run's end, never thrown out of the thread.
    virtual void Execute() = 0;

    // Runs step on the front end's thread and blocks until it has run. An exception thrown by the
    // step is thrown again here, in the worker; a step that the front end dropped unrun throws
    // StepDropped, and the stop request is then set.
    void Synchronize(const std::function<void()>& step);

    // Hands step to the front end's thread without waiting for it. Meant for the last step of a
    // thread body: that step may then destroy this object (its destructor joins the thread).
    void Post(std::function<void()> step);

private:
    Dispatcher& dispatcher_;
    std::atomic_bool terminated_{false};
    std::atomic_bool finished_{false};
    std::thread thread_;
};

} // namespace quorrel
