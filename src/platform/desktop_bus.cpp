#include "platform/desktop_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <sys/stat.h>

namespace purgix {
namespace {

// Whether the environment names a session bus that may answer: a socket
// path that exists, or another kind of address (abstract, tcp), or the
// session's own socket in the runtime folder. Connecting to none at all
// can hang the toolkit (seen with Qt 6.8): then nothing is told.
bool SessionBusNamed() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        struct stat st {};
        return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:")) return !entry.isEmpty();
        for (const QByteArray& key : entry.mid(5).split(',')) {
            if (!key.startsWith("path=")) continue;
            struct stat st {};
            if (::stat(key.mid(5).constData(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
        }
        if (!entry.contains("path=")) return true;  // abstract, or another unix form
    }
    return false;
}

// The program's own connection to the session bus, made at its first use
// from the environment of that moment, and kept. Connecting is local and
// prompt; a bus that cannot be reached leaves it unconnected.
QDBusConnection& SessionBus() {
    static QDBusConnection bus =
        SessionBusNamed() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("purgix-desktop"))
                          : QDBusConnection(QStringLiteral("purgix-desktop-none"));
    return bus;
}

QString DesktopId() { return QString::fromLatin1(kDesktopId); }

void SendTaskbarEntry(const QVariantMap& properties) {
    QDBusConnection& bus = SessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage update =
        QDBusMessage::createSignal(QStringLiteral("/org/purgix/Purgix/LauncherEntry"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << QStringLiteral("application://%1.desktop").arg(DesktopId()) << properties;
    bus.send(update);
}

}  // namespace

void NotifyDesktop(const QString& summary, const QString& body) {
    QDBusConnection& bus = SessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), DesktopId()}};
    notify << QStringLiteral("Purgix") << 0u << DesktopId() << summary << body << QStringList() << hints
           << -1;  // the server's own display time
    // Sent now; the pending answer is let go, and with it the wait.
    bus.asyncCall(notify, static_cast<int>(kNotificationTimeout.count()));
}

void ShowTaskbarProgress(double fraction) {
    SendTaskbarEntry(
        {{QStringLiteral("progress"), std::clamp(fraction, 0.0, 1.0)}, {QStringLiteral("progress-visible"), true}});
}

void HideTaskbarProgress() { SendTaskbarEntry({{QStringLiteral("progress-visible"), false}}); }

}  // namespace purgix
