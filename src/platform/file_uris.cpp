#include "platform/file_uris.h"

#include <QByteArray>
#include <QUrl>

namespace purgix {

FileChoice FilesOfUris(const QStringList& uris) {
    FileChoice choice;
    for (const QString& uri : uris) {
        const QUrl url(uri, QUrl::StrictMode);
        const QString host = url.host();
        // The path as the URI spells it, escapes and all: decoded here to
        // bytes, not to text, so that every name comes back as it is stored.
        const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        const bool local = url.isValid() && url.scheme() == QLatin1String("file") &&
                           (host.isEmpty() || host == QLatin1String("localhost")) && !url.hasQuery() &&
                           !url.hasFragment() && path.startsWith('/') && !path.contains('\0');
        if (local) choice.paths.push_back(path.toStdString());
        else choice.notLocal.push_back(uri.toStdString());
    }
    return choice;
}

}  // namespace purgix
