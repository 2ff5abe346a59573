#pragma once

// Plays the dock in tests of the taskbar progress: its own connection to the session bus, recording
// every launcher update the program sends.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace quorrel::test {

class DockListener : public QObject {
    Q_OBJECT
public:
    DockListener() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "dock")) {
        connected = bus_.connect(QString(),
                                 QString(),
                                 "com.canonical.Unity.LauncherEntry",
                                 "Update",
                                 this,
                                 SLOT(Update(QString, QVariantMap)));
    }
    ~DockListener() override { QDBusConnection::disconnectFromBus("dock"); }

    bool connected = false;
    QStringList uris;
    QList<QVariantMap> updates;

public slots:
    void Update(const QString& uri, const QVariantMap& properties) {
        uris.append(uri);
        updates.append(properties);
    }

private:
    QDBusConnection bus_;
};

} // namespace quorrel::test
