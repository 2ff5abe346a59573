#include "desktop/Vistaaltfixunit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <algorithm>

namespace quorrel {

namespace {

auto FindWatcher(const std::vector<std::unique_ptr<TFormObj>>& watchers, const QWidget* form) {
    return std::find_if(
        watchers.begin(), watchers.end(), [form](const auto& watcher) { return watcher->Form() == form; });
}

} // namespace

TFormObj::TFormObj(QWidget* form, bool repaintAll) : RepaintAll(repaintAll), form_(form) {
    form->installEventFilter(this);
}

bool TFormObj::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_ && event->type() == TVistaAltFix::UpdateUiStateEvent())
        needsRepaint = true;
    return false; // the window handles every event as before
}

void TFormObj::RepaintIfNeeded() {
    if (!needsRepaint || !form_)
        return;
    needsRepaint = false;
    // One update of the window repaints it and every widget inside it, native ones included, parents
    // before their children; updating each widget as well would paint the window twice.
    form_->update();
}

TVistaAltFix::TVistaAltFix(QObject* owner, bool watchForms) : QObject(owner), active_(watchForms) {
    if (!active_)
        return;
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TVistaAltFix::ApplicationEventsIdle);
}

TVistaAltFix::~TVistaAltFix() = default;

QEvent::Type TVistaAltFix::UpdateUiStateEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool TVistaAltFix::Watches(const QWidget* form) const {
    return FindWatcher(watchers_, form) != watchers_.end();
}

void TVistaAltFix::ApplicationEventsIdle() {
    if (!active_)
        return;
    for (auto& watcher : watchers_)
        watcher->inUse = false;

    for (QWidget* form : QApplication::topLevelWidgets()) {
        if (const auto found = FindWatcher(watchers_, form); found != watchers_.end())
            (*found)->inUse = true;
        else
            watchers_.push_back(std::make_unique<TFormObj>(form, RepaintAll));
    }

    // Last to first, so that removing an entry leaves the ones still to visit in place.
    for (auto it = watchers_.size(); it-- > 0;) {
        if (watchers_[it]->inUse)
            watchers_[it]->RepaintIfNeeded();
        else
            watchers_.erase(watchers_.begin() + static_cast<std::ptrdiff_t>(it));
    }
}

} // namespace quorrel
