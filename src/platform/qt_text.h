// Texts and paths between the program's byte strings and Qt's QString.
//
// Catalogue texts are UTF-8. File paths are bytes: they are shown decoded as
// UTF-8 (a byte that is not valid UTF-8 shows as a replacement character)
// and kept as bytes wherever they reach the file system.
#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace purgix {

inline QString ToQt(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string FromQt(const QString& text) { return text.toStdString(); }

// A path that Qt handed over (file dialog, drop, command line) as the bytes
// the file system knows it by.
inline std::string PathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace purgix
