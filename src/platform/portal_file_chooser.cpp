#include "platform/portal_file_chooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QVariantMap>
#include <QWidget>

#include "platform/qt_text.h"
#include "platform/session_connection.h"

namespace purgix {

// A filter as the portal takes it: a name and its patterns, each (0, glob).
struct PortalPattern {
    uint kind = 0;  // 0: a glob pattern; 1 would be a MIME type
    QString glob;
};
struct PortalFilter {
    QString name;
    QList<PortalPattern> patterns;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalPattern& pattern) {
    argument.beginStructure();
    argument << pattern.kind << pattern.glob;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalPattern& pattern) {
    argument.beginStructure();
    argument >> pattern.kind >> pattern.glob;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter) {
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter) {
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

}  // namespace purgix

Q_DECLARE_METATYPE(purgix::PortalPattern)
Q_DECLARE_METATYPE(purgix::PortalFilter)

namespace purgix {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// How long the call that shows the chooser may take to be answered: the bus
// may first start the portal. The person's choice itself is waited for
// as long as it takes.
constexpr int kShowTimeoutMs = 10000;

// The chooser's one answer, which ends the wait.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    QEventLoop loop;
    PortalChoice choice;

public slots:
    void Response(uint code, const QVariantMap& results) {
        // 0: chosen; 1: cancelled; 2: ended another way, as a failed dialog
        // ends, without a word.
        choice.outcome = code == 0 ? PortalOutcome::Chosen : PortalOutcome::Cancelled;
        if (code == 0) choice.uris = results.value(QStringLiteral("uris")).toStringList();
        loop.quit();
    }
};

// The object the portal answers on, known before asking (so that an answer
// that comes at once is not missed): the caller's unique name without its
// colon, its dots as underscores, and the token.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// The window the chooser belongs to, as the portal names windows; on
// Wayland a window must first be exported, and none is named.
QString ParentWindow(QWidget* owner) {
    if (!owner || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    return QStringLiteral("x11:%1").arg(owner->window()->winId(), 0, 16);
}

QList<PortalFilter> PortalFilters(const std::vector<FileFilter>& filters) {
    QList<PortalFilter> list;
    for (const FileFilter& filter : filters) {
        PortalFilter one{ToQt(filter.description), {}};
        for (const QString& glob : ToQt(NativePattern(filter.pattern)).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            one.patterns.push_back({0, glob});
        list.push_back(one);
    }
    return list;
}

// The owner's window takes no input while the chooser is up, as under a
// modal dialog of its own.
class DisabledWindow {
public:
    explicit DisabledWindow(QWidget* owner) : window_(owner ? owner->window() : nullptr) {
        if (window_ && window_->isEnabled()) window_->setEnabled(false);
        else window_ = nullptr;
    }
    ~DisabledWindow() {
        if (window_) window_->setEnabled(true);
    }
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

private:
    QPointer<QWidget> window_;
};

}  // namespace

PortalChoice ChooseFilesThroughPortal(QWidget* owner, const QString& title, const std::vector<FileFilter>& filters) {
    QDBusConnection& bus = SessionBus();
    if (!bus.isConnected()) return {};
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();

    const QString token = QStringLiteral("purgix%1").arg(QRandomGenerator::global()->generate());
    PortalResponse response;
    QString requestPath = RequestPath(bus, token);
    if (!bus.connect(kPortalService, requestPath, kRequestInterface, QStringLiteral("Response"), &response,
                     SLOT(Response(uint, QVariantMap))))
        return {};

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    options.insert(QStringLiteral("multiple"), true);
    const QList<PortalFilter> portalFilters = PortalFilters(filters);
    if (!portalFilters.isEmpty()) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(portalFilters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(portalFilters.front()));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("OpenFile"));
    call << ParentWindow(owner) << title << options;

    const DisabledWindow disabled(owner);
    QDBusPendingCallWatcher shown(bus.asyncCall(call, kShowTimeoutMs));
    QObject::connect(&shown, &QDBusPendingCallWatcher::finished, &response, [&] {
        const QDBusPendingReply<QDBusObjectPath> reply = shown;
        if (reply.isError()) {
            // No portal, or none that shows a chooser: the program's own dialog.
            response.choice.outcome = PortalOutcome::Unavailable;
            response.loop.quit();
        } else if (reply.value().path() != requestPath) {
            // A portal older than the tokens answers on a path of its own.
            bus.disconnect(kPortalService, requestPath, kRequestInterface, QStringLiteral("Response"), &response,
                           SLOT(Response(uint, QVariantMap)));
            requestPath = reply.value().path();
            bus.connect(kPortalService, requestPath, kRequestInterface, QStringLiteral("Response"), &response,
                        SLOT(Response(uint, QVariantMap)));
        }
    });
    response.loop.exec();
    bus.disconnect(kPortalService, requestPath, kRequestInterface, QStringLiteral("Response"), &response,
                   SLOT(Response(uint, QVariantMap)));
    return response.choice;
}

}  // namespace purgix

#include "portal_file_chooser.moc"
