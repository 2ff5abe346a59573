#include "app/QtDispatcher.h"

#include <QMetaObject>
#include <utility>

namespace quorrel {

void QtDispatcher::Dispatch(std::function<void()> step) {
    QMetaObject::invokeMethod(
        &context_, [step = std::move(step)] { step(); }, Qt::QueuedConnection);
}

} // namespace quorrel
