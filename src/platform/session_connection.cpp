#include "platform/session_connection.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <sys/stat.h>

namespace purgix {
namespace {

// Whether the environment names a session bus that may answer: a socket
// path that exists, or another kind of address (abstract, tcp), or the
// session's own socket in the runtime folder. Connecting to none at all
// can hang the toolkit (seen with Qt 6.8): then nothing is asked or told.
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

}  // namespace

QDBusConnection& SessionBus() {
    static QDBusConnection bus =
        SessionBusNamed() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("purgix-desktop"))
                          : QDBusConnection(QStringLiteral("purgix-desktop-none"));
    return bus;
}

}  // namespace purgix
