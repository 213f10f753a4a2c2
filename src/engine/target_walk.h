// Where a job's targets come from: a fixed list of chosen files, or the
// entries directly in one folder, listed afresh at every walk.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/file_system.h"

namespace purgix {

struct WalkItem {
    std::string path;
    // A folder entry that is a folder itself ("." and ".." included): the
    // job skips it. Never set for a link.
    bool isDirectory = false;
};

class TargetWalk {
public:
    virtual ~TargetWalk() = default;
    // The targets as they are now, in order. A folder is listed to the end
    // before anything is done with its entries, so that renaming and deleting
    // in it cannot make the listing skip or repeat an entry.
    virtual std::vector<WalkItem> Walk() = 0;
};

class FileListWalk final : public TargetWalk {
public:
    explicit FileListWalk(std::vector<std::string> paths) : paths_(std::move(paths)) {}
    std::vector<WalkItem> Walk() override;

private:
    std::vector<std::string> paths_;
};

class FolderWalk final : public TargetWalk {
public:
    // `folderPrefix` is the folder's path followed by "/"; a target's path is
    // the prefix followed by the entry's name.
    FolderWalk(FileSystem& fs, std::string folderPrefix) : fs_(fs), prefix_(std::move(folderPrefix)) {}
    // A folder that cannot be listed yields nothing.
    std::vector<WalkItem> Walk() override;

private:
    FileSystem& fs_;
    std::string prefix_;
};

// The folder part of a target's path, ending in "/"; empty for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace purgix
