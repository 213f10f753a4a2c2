// A private session bus for the tests of what the desktop is told: a real
// dbus-daemon started by the test, and a listener on it that records what
// the program sent.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdlib>
#include <vector>

namespace purgix::test {

// dbus-daemon --session, for the life of the object; its address becomes
// DBUS_SESSION_BUS_ADDRESS.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted(5000)) return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {}
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (!address_.isEmpty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8().constData(), 1);
    }
    ~PrivateSessionBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the daemon could not be started (not installed).
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

struct Notification {
    QString app, icon, summary, body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

struct TaskbarUpdate {
    QString app;
    QVariantMap properties;
};

// On its own connection to `address`: the notification service (when
// `serve` is true) and a receiver of every taskbar-entry signal.
class BusListener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    BusListener(const QString& address, bool serve)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("purgix-test-listener"))) {
        if (serve) {
            served_ = bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                          QDBusConnection::ExportAllSlots) &&
                      bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
        }
        listening_ = bus_.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                  QStringLiteral("Update"), this, SLOT(Update(QString, QVariantMap)));
    }
    ~BusListener() override { QDBusConnection::disconnectFromBus(QStringLiteral("purgix-test-listener")); }

    bool ready(bool serve) const { return bus_.isConnected() && listening_ && (served_ || !serve); }

    std::vector<Notification> notifications;
    std::vector<TaskbarUpdate> updates;

public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout) {
        notifications.push_back({app, icon, summary, body, actions, hints, timeout});
        return static_cast<uint>(notifications.size());
    }
    void Update(const QString& app, const QVariantMap& properties) { updates.push_back({app, properties}); }

private:
    QDBusConnection bus_;
    bool served_ = false;
    bool listening_ = false;
};

}  // namespace purgix::test
