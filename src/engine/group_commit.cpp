#include "engine/group_commit.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "res/catalogue.h"

namespace purgix {

namespace {

// Half of the descriptors the process may have open, leaving the rest to
// the program and its windows.
std::size_t DescriptorBudget() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return static_cast<std::size_t>(limit.rlim_cur / 2);
}

}  // namespace

GroupCommit::GroupCommit(JobHost& host, FileSystem& fs, GroupCommitLimits limits)
    : host_(host), fs_(fs), limits_(limits) {
    limits_.maxFiles = std::max<std::size_t>(1, std::min(limits_.maxFiles, DescriptorBudget()));
}

void GroupCommit::Add(UniqueFd fd, std::string path, std::uint64_t written, std::uint64_t device) {
    if (files_.size() >= limits_.maxFiles || pendingBytes_ + written > limits_.maxBytes) Commit();
    pendingBytes_ += written;
    files_.push_back({std::move(fd), std::move(path), written, device});
}

void GroupCommit::Commit() {
    // One syncfs per file system the pending files lie on.
    std::vector<std::uint64_t> failedDevices;
    std::vector<std::uint64_t> committedDevices;
    for (const PendingFile& file : files_) {
        const auto seen = [&](const std::vector<std::uint64_t>& list) {
            return std::find(list.begin(), list.end(), file.device) != list.end();
        };
        if (seen(committedDevices) || seen(failedDevices)) continue;
        (fs_.SyncFileSystem(file.fd.get()) == 0 ? committedDevices : failedDevices).push_back(file.device);
    }
    for (PendingFile& file : files_) {
        const bool groupFailed =
            std::find(failedDevices.begin(), failedDevices.end(), file.device) != failedDevices.end();
        if (groupFailed && fs_.SyncData(file.fd.get()) != 0) {
            failedCharacters_ += file.written;
            host_.ShowMessage(Format(IDS_WRITE_FAILED, {file.path}), MessageButtons::Ok);
        }
        fs_.Close(file.fd);
    }
    files_.clear();
    pendingBytes_ = 0;
}

std::uint64_t GroupCommit::TakeFailedCharacters() { return std::exchange(failedCharacters_, 0); }

}  // namespace purgix
