#include "desktop/W7taskbar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>
#include <optional>

namespace quorrel {
namespace {

constexpr const char* kLauncherPath = "/com/canonical/unity/launcherentry/quorrel";
constexpr const char* kLauncherInterface = "com.canonical.Unity.LauncherEntry";

// The bus is reached once and kept for the rest of the process.
std::optional<QDBusConnection>& Bus() {
    static std::optional<QDBusConnection> bus;
    return bus;
}

bool SendUpdate(const QVariantMap& properties) {
    if (!Bus())
        return false;
    QDBusMessage update = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, "Update");
    update << QString::fromLatin1(kTaskbarAppUri) << properties;
    return Bus()->send(update);
}

} // namespace

bool InitializeTaskbarAPI() {
    if (Bus())
        return true;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected())
        Bus() = session;
    return Bus().has_value();
}

bool SetTaskbarProgressState(TTaskBarProgressState state) {
    const bool visible =
        state == tbpsIndeterminate || state == tbpsNormal || state == tbpsError || state == tbpsPaused;
    return SendUpdate({{"progress-visible", visible}});
}

bool SetTaskbarProgressValue(std::int64_t completed, std::int64_t total) {
    // An empty or inconsistent count shows as no progress rather than as a division by zero.
    const double fraction =
        total > 0 ? std::clamp(static_cast<double>(completed) / static_cast<double>(total), 0.0, 1.0) : 0.0;
    return SendUpdate({{"progress", fraction}, {"progress-visible", true}});
}

} // namespace quorrel
