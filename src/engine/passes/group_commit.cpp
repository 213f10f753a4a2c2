#include "engine/passes/group_commit.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <new>
#include <sstream>
#include <system_error>

namespace purgix {
namespace {

// What committing one small file on its own costs beyond a whole-file-system
// commit, as bytes the device writes in that time: 2,000 files of 4 KiB
// take about 20 ms more a pass file by file, the time of some 20 MB here.
constexpr std::uint64_t kBytesPerFileCommit = 8 * 1024;

std::uint64_t PageSize() {
    static const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

std::optional<std::uint64_t> SystemUnwrittenBytes() {
    std::ifstream file("/proc/meminfo");
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return UnwrittenBytesOf(text.str());
}

}  // namespace

std::optional<std::uint64_t> UnwrittenBytesOf(const std::string& meminfo) {
    std::istringstream lines(meminfo);
    std::string line;
    std::uint64_t kib = 0;
    bool found = false;
    while (std::getline(lines, line)) {
        for (const char* field : {"Dirty:", "Writeback:"}) {
            if (line.rfind(field, 0) != 0) continue;
            std::istringstream value(line.substr(std::char_traits<char>::length(field)));
            std::uint64_t n = 0;
            if (value >> n) {
                kib += n;
                found = true;
            }
        }
    }
    if (!found) return std::nullopt;
    return kib * 1024;
}

bool WholeFileSystemCommitPays(std::uint64_t unwritten, std::uint64_t own, std::size_t files) {
    const std::uint64_t others = unwritten > own ? unwritten - own : 0;
    return others <= files * kBytesPerFileCommit;
}

GroupCommit::GroupCommit(FileSystem& fs, GroupCommitLimits limits, JobThreads* threads)
    : fs_(fs), limits_(limits), threads_(threads) {
    limits_.maxFiles = std::max<std::size_t>(1, limits_.maxFiles);
    limits_.commitThreads = std::max<std::size_t>(1, limits_.commitThreads);
}

bool GroupCommit::Full(std::uint64_t written) const {
    return !files_.empty() && (openForTheCommit_ >= limits_.maxFiles || pendingBytes_ + written > limits_.maxBytes);
}

void GroupCommit::Add(const Pending& file) {
    pendingBytes_ += file.written;
    pendingPages_ += (file.written + PageSize() - 1) / PageSize();
    if (file.openForTheCommit) ++openForTheCommit_;
    files_.push_back(file);
}

bool GroupCommit::WholeFileSystemPays() const {
    switch (limits_.way) {
        case CommitWay::WholeFileSystem: return true;
        case CommitWay::EachFile: return false;
        case CommitWay::Measured: break;
    }
    const std::optional<std::uint64_t> unwritten = SystemUnwrittenBytes();
    return unwritten && WholeFileSystemCommitPays(*unwritten, pendingPages_ * PageSize(), files_.size());
}

void GroupCommit::CommitEach(const std::vector<std::size_t>& which) {
    // Every file's data on its way first, so that the device gets them all
    // at once; the commits then mostly wait for the flushes, which overlap.
    for (const std::size_t i : which) (void)fs_.StartWriteBack(files_[i].fd);
    std::atomic<std::size_t> next{0};
    const auto commitFiles = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < which.size();) {
            Pending& file = files_[which[k]];
            try {
                file.error = fs_.SyncData(file.fd);
            } catch (const std::bad_alloc&) {
                file.error = ENOMEM;  // that file's commit failed, as any other failure
            }
        }
    };
    std::vector<JobThreads::Task> started;
    const std::size_t helpers = std::min(limits_.commitThreads, which.size()) - (which.empty() ? 0 : 1);
    try {
        for (std::size_t t = 0; t < helpers; ++t) started.push_back(threads_->Start(commitFiles));
    } catch (const std::system_error&) {
        // Fewer helpers: this thread commits the rest.
    } catch (const std::bad_alloc&) {
        // The same, without memory for another thread.
    }
    commitFiles();
    for (JobThreads::Task& helper : started) helper.join();
}

CommitScope GroupCommit::ScopeOf(const Pending& file) {
    for (const auto& [device, scope] : scopes_)
        if (device == file.device) return scope;
    const CommitScope scope = fs_.CommitScopeOf(file.fd);
    scopes_.emplace_back(file.device, scope);
    return scope;
}

std::vector<GroupCommit::Pending> GroupCommit::Commit() {
    std::vector<std::size_t> each;
    const bool wholePays = limits_.way != CommitWay::EachFile && WholeFileSystemPays();
    // Per file system the pending files lie on: one syncfs where it carries
    // the data to the device (with one file's commit after it where only
    // that flushes the device's cache), none in memory, and each file on its
    // own everywhere else. The files of a file system whose commit failed
    // are committed each on its own, to find the ones it failed for.
    std::vector<std::uint64_t> eachDevices;
    std::vector<std::uint64_t> settledDevices;
    const auto seen = [](const std::vector<std::uint64_t>& list, std::uint64_t device) {
        return std::find(list.begin(), list.end(), device) != list.end();
    };
    for (const Pending& file : files_) {
        if (seen(settledDevices, file.device) || seen(eachDevices, file.device)) continue;
        bool committed = false;
        switch (ScopeOf(file)) {
            case CommitScope::NotNeeded:
                committed = limits_.way == CommitWay::Measured || (wholePays && fs_.SyncFileSystem(file.fd) == 0);
                break;
            case CommitScope::WholeFileSystem: committed = wholePays && fs_.SyncFileSystem(file.fd) == 0; break;
            case CommitScope::WholeThenOneFile:
                committed = wholePays && fs_.SyncFileSystem(file.fd) == 0 && fs_.SyncData(file.fd) == 0;
                break;
            case CommitScope::EachFile: break;
        }
        (committed ? settledDevices : eachDevices).push_back(file.device);
    }
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (seen(eachDevices, files_[i].device)) each.push_back(i);
    CommitEach(each);
    std::vector<Pending> failed;
    for (const std::size_t i : each)
        if (files_[i].error != 0) failed.push_back(files_[i]);
    files_.clear();
    openForTheCommit_ = 0;
    pendingBytes_ = 0;
    pendingPages_ = 0;
    return failed;
}

}  // namespace purgix
