// A private session bus for the tests of what the desktop is told: a real
// dbus-daemon started by the test, and a listener on it that records what
// the program sent.
#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sys/prctl.h>
#include <vector>

namespace purgix::test {

// dbus-daemon with a session bus's rules, for the life of the object; its
// address becomes DBUS_SESSION_BUS_ADDRESS. Nothing on it is started on
// demand: without the machine's service files, a name no test owns has no
// owner (no notification daemon or accessibility bus of the machine's is
// started, to outlive the test).
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        if (!folder_.isValid()) return;
        const QString config = folder_.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                  "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                                  "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                  "</busconfig>\n")
                       .arg(folder_.path())
                       .toUtf8());
        file.close();
        // A test that crashes never reaches the destructor: the daemon goes
        // with this process all the same, instead of living on orphaned.
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                      QStringLiteral("--nofork"), QStringLiteral("--print-address")});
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
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

// One bus for a whole test binary, started before its first test: the
// program connects once, at its first message. One source file of the
// binary registers the environment (testing::AddGlobalTestEnvironment).
inline PrivateSessionBus* bus = nullptr;
class SessionBusEnvironment : public testing::Environment {
public:
    void SetUp() override { bus = new PrivateSessionBus; }
    void TearDown() override {
        delete bus;
        bus = nullptr;
    }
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

// What a hung notification service does to a call: takes it, and never
// answers. Lives on the thread of SilentNotificationService.
class SilentNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> calls;  // when each came

public slots:
    void Notify(const QString&, uint, const QString&, const QString&, const QString&, const QStringList&,
                const QVariantMap&, int, const QDBusMessage& message) {
        message.setDelayedReply(true);
        std::lock_guard lock(mutex);
        calls.push_back(std::chrono::steady_clock::now());
    }
};

// org.freedesktop.Notifications owned on `address` from a thread of its own,
// so that a call is taken when it is sent, whatever the program's thread
// does meanwhile, and never answered.
class SilentNotificationService : public QThread {
public:
    explicit SilentNotificationService(const QString& address) : address_(address) {
        service_.moveToThread(this);
        start();
        while (state_ == State::Starting) QThread::msleep(5);
    }
    ~SilentNotificationService() override {
        quit();
        wait();
    }
    bool ready() const { return state_ == State::Serving; }
    std::vector<std::chrono::steady_clock::time_point> Calls() {
        std::lock_guard lock(service_.mutex);
        return service_.calls;
    }

protected:
    void run() override {
        const QString name = QStringLiteral("purgix-test-silent");
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address_, name);
            const bool serving = bus.isConnected() &&
                                 bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service_,
                                                    QDBusConnection::ExportAllSlots) &&
                                 bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
            state_ = serving ? State::Serving : State::Failed;
            if (serving) exec();
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        }
        QDBusConnection::disconnectFromBus(name);
    }

private:
    enum class State { Starting, Serving, Failed };
    QString address_;
    SilentNotifications service_;
    std::atomic<State> state_{State::Starting};
};

}  // namespace purgix::test
