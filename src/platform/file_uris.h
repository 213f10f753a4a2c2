// The files a desktop's file chooser gives, as URIs, made into paths.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace purgix {

// What a file dialog gave: the local files as the bytes the file system
// knows them by, and anything else as it was given.
struct FileChoice {
    std::vector<std::string> paths;
    std::vector<std::string> notLocal;  // URIs of no file of this computer (sftp://, smb://, file://host/...)
};

// Sorts `uris` into local paths and the rest. A local file is a file:// URI
// with no host (or localhost), query nor fragment, and an absolute path, whose escapes are
// decoded to bytes (a name that is not UTF-8 keeps its bytes).
FileChoice FilesOfUris(const QStringList& uris);

}  // namespace purgix
