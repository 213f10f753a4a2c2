// A file system for tests: forwards every call to another one, counts the
// calls of each kind, and fails the ones a test chose.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/file_system.h"

namespace purgix::test {

enum class FsCall {
    Open,
    Write,
    SyncData,
    SyncFileSystem,
    Close,
    ClearReadOnly,
    Rename,
    Unlink,
    SyncFolder,
    List,
};
inline constexpr std::size_t kFsCallKinds = 10;

class FaultyFileSystem final : public FileSystem {
public:
    explicit FaultyFileSystem(FileSystem& inner = RealFileSystem()) : inner_(inner) {}

    // The `nth` call of `kind` (counted from 1) fails with `error`; with
    // `andLater`, every later one too. The failed call is not forwarded.
    void Fail(FsCall kind, int nth, SysError error, bool andLater = false) {
        faults_[kind] = Fault{nth, error, andLater};
    }
    // Every call of `kind` about `path` fails with `error`.
    void FailFor(FsCall kind, const std::string& path, SysError error) { pathFaults_[{kind, path}] = error; }
    // Files opened from now on report `length` and take writes without
    // writing anything: a cheap way through lengths no test disk can hold.
    void PretendLength(std::uint64_t length) { pretendLength_ = length; }

    // Told of every call, before it is forwarded or failed.
    std::function<void(FsCall)> onCall;

    int Calls(FsCall kind) const { return calls_[Index(kind)]; }
    // Bytes accepted by writes (forwarded or pretended).
    std::uint64_t BytesWritten() const { return bytesWritten_; }
    std::uint64_t HighestOffsetWritten() const { return highestOffset_; }

    SysError OpenRegularForUpdate(const std::string& path, UniqueFd& fd, FileStatus& status) override {
        if (SysError e = Injected(FsCall::Open, &path)) return e;
        SysError e = inner_.OpenRegularForUpdate(path, fd, status);
        if (e == 0 && pretendLength_) {
            status.length = *pretendLength_;
            pretending_.insert(fd.get());
        }
        return e;
    }
    SysError WriteAt(int fd, const char* data, std::size_t size, std::uint64_t offset,
                     std::size_t& written) override {
        written = 0;
        if (SysError e = Injected(FsCall::Write, nullptr)) return e;
        SysError e = 0;
        if (pretending_.count(fd)) written = size;
        else e = inner_.WriteAt(fd, data, size, offset, written);
        bytesWritten_ += written;
        if (written > 0 && offset + written > highestOffset_) highestOffset_ = offset + written;
        return e;
    }
    SysError SyncData(int fd) override {
        if (SysError e = Injected(FsCall::SyncData, nullptr)) return e;
        return inner_.SyncData(fd);
    }
    SysError SyncFileSystem(int fd) override {
        if (SysError e = Injected(FsCall::SyncFileSystem, nullptr)) return e;
        return inner_.SyncFileSystem(fd);
    }
    SysError Close(UniqueFd& fd) override {
        pretending_.erase(fd.get());
        if (SysError e = Injected(FsCall::Close, nullptr)) {
            fd.Reset();
            return e;
        }
        return inner_.Close(fd);
    }
    SysError ClearReadOnly(const std::string& path) override {
        if (SysError e = Injected(FsCall::ClearReadOnly, &path)) return e;
        return inner_.ClearReadOnly(path);
    }
    SysError RenameNoReplace(const std::string& from, const std::string& to) override {
        if (SysError e = Injected(FsCall::Rename, &from)) return e;
        return inner_.RenameNoReplace(from, to);
    }
    // Nothing but a way to free blocks later: forwarded, not counted.
    SysError HoldForRemoval(const std::string& path, UniqueFd& handle) override {
        return inner_.HoldForRemoval(path, handle);
    }
    SysError Unlink(const std::string& path) override {
        if (SysError e = Injected(FsCall::Unlink, &path)) return e;
        return inner_.Unlink(path);
    }
    SysError SyncFolder(const std::string& folder) override {
        if (SysError e = Injected(FsCall::SyncFolder, &folder)) return e;
        return inner_.SyncFolder(folder);
    }
    std::unique_ptr<FolderListing> ListFolder(const std::string& folder, SysError& error) override {
        if ((error = Injected(FsCall::List, &folder))) return nullptr;
        return inner_.ListFolder(folder, error);
    }

private:
    struct Fault {
        int nth;
        SysError error;
        bool andLater;
    };

    static std::size_t Index(FsCall kind) { return static_cast<std::size_t>(kind); }

    SysError Injected(FsCall kind, const std::string* path) {
        if (onCall) onCall(kind);
        const int n = ++calls_[Index(kind)];
        if (path) {
            auto it = pathFaults_.find({kind, *path});
            if (it != pathFaults_.end()) return it->second;
        }
        auto it = faults_.find(kind);
        if (it == faults_.end()) return 0;
        const Fault& f = it->second;
        return (n == f.nth || (f.andLater && n > f.nth)) ? f.error : 0;
    }

    FileSystem& inner_;
    std::array<int, kFsCallKinds> calls_{};
    std::map<FsCall, Fault> faults_;
    std::map<std::pair<FsCall, std::string>, SysError> pathFaults_;
    std::optional<std::uint64_t> pretendLength_;
    std::set<int> pretending_;
    std::uint64_t bytesWritten_ = 0;
    std::uint64_t highestOffset_ = 0;
};

}  // namespace purgix::test
