#include "platform/desktop_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>

#include "platform/session_connection.h"

namespace purgix {
namespace {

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
