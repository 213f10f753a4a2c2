#include "engine/group_commit.h"

#include <algorithm>
#include <cstdint>

namespace purgix {

GroupCommit::GroupCommit(FileSystem& fs, GroupCommitLimits limits) : fs_(fs), limits_(limits) {
    limits_.maxFiles = std::max<std::size_t>(1, limits_.maxFiles);
}

bool GroupCommit::Full(std::uint64_t written) const {
    return !files_.empty() && (openForTheCommit_ >= limits_.maxFiles || pendingBytes_ + written > limits_.maxBytes);
}

void GroupCommit::Add(const Pending& file) {
    pendingBytes_ += file.written;
    if (file.openForTheCommit) ++openForTheCommit_;
    files_.push_back(file);
}

std::vector<GroupCommit::Pending> GroupCommit::Commit() {
    // One syncfs per file system the pending files lie on.
    std::vector<std::uint64_t> failedDevices;
    std::vector<std::uint64_t> committedDevices;
    const auto seen = [](const std::vector<std::uint64_t>& list, std::uint64_t device) {
        return std::find(list.begin(), list.end(), device) != list.end();
    };
    for (const Pending& file : files_) {
        if (seen(committedDevices, file.device) || seen(failedDevices, file.device)) continue;
        (fs_.SyncFileSystem(file.fd) == 0 ? committedDevices : failedDevices).push_back(file.device);
    }
    std::vector<Pending> failed;
    for (Pending& file : files_)
        if (seen(failedDevices, file.device))
            if ((file.error = fs_.SyncData(file.fd)) != 0) failed.push_back(file);
    files_.clear();
    openForTheCommit_ = 0;
    pendingBytes_ = 0;
    return failed;
}

}  // namespace purgix
