#pragma once

// Hands the worker's steps to the window's thread: each step is queued to the event loop of the
// thread that owns the context object and runs the next time that loop processes its events.

#include "engine/WorkerThread.h"

#include <QObject>

namespace quorrel {

class QtDispatcher : public Dispatcher {
public:
    // context: an object living on the window's thread, usually the window itself. Qt drops the
    // steps still queued for it when it is destroyed: a worker waiting in Synchronize is then
    // released with StepDropped, and a posted step never runs.
    explicit QtDispatcher(QObject& context) : context_(context) {}

    void Dispatch(std::function<void()> step) override;

private:
    QObject& context_;
};

} // namespace quorrel
