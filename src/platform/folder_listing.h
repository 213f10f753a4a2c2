// The subfolders of one folder, read straight from the file system so that
// every name keeps its exact bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace purgix {

struct SubfolderEntry {
    std::string name;     // the entry's name, bytes as stored
    bool isLink = false;  // a symbolic link that leads to a folder
};

// Every entry of the folder at `path` that is a folder or a symbolic link to
// one, and that the person may enter (search), in directory order; "." and
// ".." are left out. An unreadable folder
// gives an empty list: the browser then shows it without subfolders.
std::vector<SubfolderEntry> ReadSubfolders(const std::string& path);

// `parent` joined with one more name: "/" + "tmp" gives "/tmp".
std::string JoinPath(std::string_view parent, std::string_view name);

// True for names a file manager hides by default (they begin with a dot).
bool IsHiddenName(std::string_view name);

// The user's home folder: $HOME when it is an absolute path, else the
// password database's entry; empty when neither is known.
std::string HomeFolder();

}  // namespace purgix
