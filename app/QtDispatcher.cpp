#include "app/QtDispatcher.h"

#include "app/QuorrelApplication.h"

#include <QMetaObject>
#include <utility>

namespace quorrel {

void QtDispatcher::Dispatch(std::function<void()> step) {
    // A step that throws is shown here: past this point there is only Qt's event loop. (The steps
    // of Synchronize hand their exceptions back to the worker and never throw.)
    QMetaObject::invokeMethod(
        &context_, [step = std::move(step)] { ShowingExceptions(step); }, Qt::QueuedConnection);
}

} // namespace quorrel
