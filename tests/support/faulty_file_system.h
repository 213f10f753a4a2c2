// A file system for tests: forwards every call to another one, counts the
// calls of each kind, and fails, delays (onCall may wait) or interrupts the
// ones a test chose. Safe to call from several threads at once, as the job's
// writers do.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/sys/interrupted_calls.h"

namespace purgix::test {

enum class FsCall {
    Open,
    Write,
    SyncData,
    SyncFileSystem,
    ClearReadOnly,
    Rename,
    Unlink,
    SyncFolder,
    List,
    OpenFolder,
    StatAt,
    Read,
    DirectReads,
    DropCache,
    DataRanges,
    PunchHole,
    StatOpen,
    // What holds the files, the file system's controls and the watches.
    Duplicate,
    IdentifyFileSystem,
    MountOf,
    Extents,
    EraseJournal,
    Trim,
    OpenWatch,
    AddWatch,
    ReadWatch,
    HoldFolder,
    ShownPath,
    MayRun,
    RunsAsRoot,
};
inline constexpr std::size_t kFsCallKinds = 30;

// A function that several threads read while a test may set it: each call
// takes a copy under the lock, so that setting it (or clearing it, also from
// inside the call) never races with a call that runs it.
template <class... Args>
class GuardedHook {
public:
    GuardedHook& operator=(std::function<void(Args...)> hook) {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
        return *this;
    }
    GuardedHook& operator=(std::nullptr_t) { return *this = std::function<void(Args...)>(); }
    void operator()(Args... args) const {
        std::function<void(Args...)> hook;
        {
            std::lock_guard lock(mutex_);
            hook = hook_;
        }
        if (hook) hook(args...);
    }

private:
    mutable std::mutex mutex_;
    std::function<void(Args...)> hook_;
};

class FaultyFileSystem final : public FileSystem {
public:
    // Over the real file system, whose system calls Interrupt reaches.
    FaultyFileSystem()
        : own_(InterruptiblePosixFileSystem([this](SystemCall call) { return Interrupting(call); })), inner_(*own_) {}
    // Over `inner`, which Interrupt does not reach.
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    // The `nth` system call of `kind` (counted from 1) made by the real file
    // system below answers EINTR, as if a signal came, before or after it
    // did its work; with `andLater`, every later one too. Only over the
    // real file system of the default constructor.
    void Interrupt(SystemCall kind, int nth, Interruption how, bool andLater = false) {
        std::lock_guard lock(mutex_);
        interruptions_[kind] = Interrupted{nth, how, andLater};
    }
    int SystemCalls(SystemCall kind) const {
        std::lock_guard lock(mutex_);
        return systemCalls_[static_cast<std::size_t>(kind)];
    }
    // How many system calls were interrupted.
    int InterruptionsMade() const {
        std::lock_guard lock(mutex_);
        return interruptionsMade_;
    }

    // The `nth` call of `kind` (counted from 1) fails with `error`; with
    // `andLater`, every later one too. The failed call is not forwarded.
    void Fail(FsCall kind, int nth, SysError error, bool andLater = false) {
        std::lock_guard lock(mutex_);
        faults_[kind] = Fault{nth, error, andLater};
    }
    // Every call of `kind` about `path` (the full path of the name, or of a
    // folder; for writes and commits, of the file opened) fails with `error`.
    void FailFor(FsCall kind, const std::string& path, SysError error) {
        std::lock_guard lock(mutex_);
        pathFaults_[{kind, path}] = error;
    }
    // Every look at the open file of `path` fails with `error`.
    void FailLooksAt(const std::string& path, SysError error) {
        std::lock_guard lock(mutex_);
        lookFaults_[path] = error;
    }
    // Files opened from now on report `length`, wholly allocated, and take
    // writes without writing anything: a cheap way through lengths no test
    // disk can hold.
    void PretendLength(std::uint64_t length) {
        std::lock_guard lock(mutex_);
        pretendLength_ = length;
    }
    // Writes to the file at `path` report every byte accepted and write
    // nothing: the file keeps its old bytes, as on a device that loses
    // writes. Its length grows as the writes say (with zeros), as the file
    // system's own record of it would.
    void KeepOldBytesFor(const std::string& path) {
        std::lock_guard lock(mutex_);
        keepingOldBytes_.insert(path);
    }

    // What the file system's own commit is said to carry, instead of what
    // the real one does; set before the job starts.
    std::optional<CommitScope> scope;

    // Told of every call, before it is forwarded or failed; a test delays
    // the call by waiting in it.
    GuardedHook<FsCall> onCall;
    // Told of every call with the path it is about (the full path of the
    // name, or of the folder; for writes and commits, of the file opened),
    // empty where it names none.
    GuardedHook<FsCall, std::string> onCallAbout;
    // Told once each read has returned (after onCall(FsCall::Read)).
    GuardedHook<> afterRead;

    int Calls(FsCall kind) const {
        std::lock_guard lock(mutex_);
        return calls_[Index(kind)];
    }
    // Bytes accepted by writes (forwarded or pretended).
    std::uint64_t BytesWritten() const {
        std::lock_guard lock(mutex_);
        return bytesWritten_;
    }
    std::uint64_t HighestOffsetWritten() const {
        std::lock_guard lock(mutex_);
        return highestOffset_;
    }

    SysError OpenFolder(const std::string& path, UniqueFd& folder) override {
        if (SysError e = Injected(FsCall::OpenFolder, path)) return e;
        return inner_.OpenFolder(path, folder);
    }
    SysError ListFolder(int folder, std::vector<FolderEntry>& entries) override {
        if (SysError e = Injected(FsCall::List, PathOf(folder))) return e;
        return inner_.ListFolder(folder, entries);
    }
    SysError StatAt(int folder, const std::string& name, FileStatus& status) override {
        if (SysError e = Injected(FsCall::StatAt, PathOf(folder, name))) return e;
        return inner_.StatAt(folder, name, status);
    }
    // A look at an open file; a file opened while pretending reports the
    // pretended length.
    SysError StatOpen(int fd, FileStatus& status) override {
        if (SysError e = Injected(FsCall::StatOpen, "")) return e;
        {
            std::lock_guard lock(mutex_);
            const auto opened = opened_.find(fd);
            if (opened != opened_.end())
                if (const auto fault = lookFaults_.find(opened->second); fault != lookFaults_.end())
                    return fault->second;
        }
        const SysError e = inner_.StatOpen(fd, status);
        std::lock_guard lock(mutex_);
        if (e == 0 && pretending_.count(fd) != 0) status.length = status.allocated = *pretendLength_;
        return e;
    }
    bool InodeNumbersLast(int folder) override { return inner_.InodeNumbersLast(folder); }
    SysError OpenRegularForUpdate(int folder, const std::string& name, UniqueFd& fd, FileStatus& status) override {
        const std::string path = PathOf(folder, name);
        if (SysError e = Injected(FsCall::Open, path)) return e;
        return Opened(path, inner_.OpenRegularForUpdate(folder, name, fd, status), fd, status);
    }
    // Counted and failed as the open for writing is.
    SysError OpenRegularForReading(int folder, const std::string& name, UniqueFd& fd, FileStatus& status) override {
        const std::string path = PathOf(folder, name);
        if (SysError e = Injected(FsCall::Open, path)) return e;
        return Opened(path, inner_.OpenRegularForReading(folder, name, fd, status), fd, status);
    }
    SysError ClearReadOnly(int folder, const std::string& name, const FileId& expected) override {
        if (SysError e = Injected(FsCall::ClearReadOnly, PathOf(folder, name))) return e;
        return inner_.ClearReadOnly(folder, name, expected);
    }
    SysError WriteAt(int fd, const char* data, std::size_t size, std::uint64_t offset, std::size_t& written) override {
        written = 0;
        if (SysError e = Injected(FsCall::Write, OpenedPath(fd))) return e;
        SysError e = 0;
        if (Pretending(fd)) {
            written = size;
        } else if (KeepsOldBytes(fd)) {
            written = size;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) < offset + size &&
                ::ftruncate(fd, static_cast<off_t>(offset + size)) != 0)
                e = errno;
        } else {
            e = inner_.WriteAt(fd, data, size, offset, written);
        }
        std::lock_guard lock(mutex_);
        bytesWritten_ += written;
        if (written > 0 && offset + written > highestOffset_) highestOffset_ = offset + written;
        return e;
    }
    // Only a head start for the commit that follows: forwarded, not counted.
    SysError StartWriteBack(int fd) override { return inner_.StartWriteBack(fd); }
    SysError ReadAt(int fd, char* data, std::size_t size, std::uint64_t offset, std::size_t& read) override {
        read = 0;
        if (SysError e = Injected(FsCall::Read, OpenedPath(fd))) return e;
        const SysError e = inner_.ReadAt(fd, data, size, offset, read);
        afterRead();
        return e;
    }
    SysError SetDirectReads(int fd, bool direct) override {
        if (SysError e = Injected(FsCall::DirectReads, OpenedPath(fd))) return e;
        return inner_.SetDirectReads(fd, direct);
    }
    SysError DropCachedPages(int fd) override {
        if (SysError e = Injected(FsCall::DropCache, OpenedPath(fd))) return e;
        return inner_.DropCachedPages(fd);
    }
    // As a file system that cannot tell holes, once asked to: every file is
    // data from its start to its end.
    void ReportNoHoles() { reportNoHoles_ = true; }
    SysError DataRanges(int fd, std::uint64_t length, std::vector<ByteRange>& ranges) override {
        if (SysError e = Injected(FsCall::DataRanges, OpenedPath(fd))) return e;
        if (!reportNoHoles_) return inner_.DataRanges(fd, length, ranges);
        ranges.assign(1, ByteRange{0, length});
        return 0;
    }
    SysError PunchHole(int fd, const ByteRange& range) override {
        if (SysError e = Injected(FsCall::PunchHole, OpenedPath(fd))) return e;
        return inner_.PunchHole(fd, range);
    }
    // Forwarded, not counted.
    SysError FreeSpace(int fd, std::uint64_t& bytes, std::uint64_t& blockSize) override {
        return inner_.FreeSpace(fd, bytes, blockSize);
    }
    SysError SyncData(int fd) override {
        if (SysError e = Injected(FsCall::SyncData, OpenedPath(fd))) return e;
        return inner_.SyncData(fd);
    }
    SysError SyncFileSystem(int fd) override {
        if (SysError e = Injected(FsCall::SyncFileSystem, {})) return e;
        return inner_.SyncFileSystem(fd);
    }
    CommitScope CommitScopeOf(int fd) override { return scope ? *scope : inner_.CommitScopeOf(fd); }
    SysError RenameNoReplace(int folder, const std::string& from, const std::string& to) override {
        if (SysError e = Injected(FsCall::Rename, PathOf(folder, from))) return e;
        return inner_.RenameNoReplace(folder, from, to);
    }
    // Nothing but a way to free blocks later: forwarded, not counted.
    SysError HoldForRemoval(int folder, const std::string& name, UniqueFd& handle) override {
        return inner_.HoldForRemoval(folder, name, handle);
    }
    SysError Unlink(int folder, const std::string& name) override {
        if (SysError e = Injected(FsCall::Unlink, PathOf(folder, name))) return e;
        return inner_.Unlink(folder, name);
    }
    SysError SyncFolder(int folder) override {
        if (SysError e = Injected(FsCall::SyncFolder, PathOf(folder))) return e;
        return inner_.SyncFolder(folder);
    }
    SysError OpenFolderAt(int folder, const std::string& name, UniqueFd& opened) override {
        if (SysError e = Injected(FsCall::OpenFolder, PathOf(folder, name))) return e;
        return inner_.OpenFolderAt(folder, name, opened);
    }
    SysError CreateEmptyFile(int folder, const std::string& name, UniqueFd& file, FileStatus& status) override {
        if (SysError e = Injected(FsCall::Open, PathOf(folder, name))) return e;
        return inner_.CreateEmptyFile(folder, name, file, status);
    }
    // The free-space job's fill: its opens counted and failed as opens (by the
    // folder's path for a file without a name), its folder's as opens and
    // deletions; a look at the space is forwarded, not counted.
    SysError OpenFillFile(int folder, const std::string& name, UniqueFd& file) override {
        if (SysError e = Injected(FsCall::Open, PathOf(folder, name))) return e;
        const SysError e = inner_.OpenFillFile(folder, name, file);
        if (e == 0) {
            std::lock_guard lock(mutex_);
            opened_[file.get()] = PathOf(folder, name);
        }
        return e;
    }
    SysError MakeFolderAt(int folder, const std::string& name) override {
        if (SysError e = Injected(FsCall::Open, PathOf(folder, name))) return e;
        return inner_.MakeFolderAt(folder, name);
    }
    SysError RemoveFolderAt(int folder, const std::string& name) override {
        if (SysError e = Injected(FsCall::Unlink, PathOf(folder, name))) return e;
        return inner_.RemoveFolderAt(folder, name);
    }
    SysError SpaceOf(int fd, Space& space) override { return inner_.SpaceOf(fd, space); }
    SysError Ext4Reserve(std::uint64_t device, std::uint64_t& clusters) override {
        return inner_.Ext4Reserve(device, clusters);
    }

    // What holds the files, the file system's controls and the watches:
    // counted and failed by the held folder's path (the file's, for an
    // extent map).
    SysError Duplicate(int fd, UniqueFd& copy) override {
        if (SysError e = Injected(FsCall::Duplicate, PathOf(fd))) return e;
        return inner_.Duplicate(fd, copy);
    }
    SysError IdentifyFileSystem(int fd, FileSystemIdentity& identity) override {
        if (SysError e = Injected(FsCall::IdentifyFileSystem, PathOf(fd))) return e;
        return inner_.IdentifyFileSystem(fd, identity);
    }
    SysError MountOf(int fd, MountEntry& mount) override {
        if (SysError e = Injected(FsCall::MountOf, PathOf(fd))) return e;
        return inner_.MountOf(fd, mount);
    }
    SysError ForEachExtent(int fd, std::uint32_t flags,
                           const std::function<bool(const fiemap_extent&)>& each) override {
        if (SysError e = Injected(FsCall::Extents, PathOf(fd))) return e;
        return inner_.ForEachExtent(fd, flags, each);
    }
    SysError EraseJournal(int folder) override {
        if (SysError e = Injected(FsCall::EraseJournal, PathOf(folder))) return e;
        return inner_.EraseJournal(folder);
    }
    SysError TrimRange(int folder, const ByteRange& range) override {
        if (SysError e = Injected(FsCall::Trim, PathOf(folder))) return e;
        return inner_.TrimRange(folder, range);
    }
    SysError OpenWatch(UniqueFd& watch) override {
        if (SysError e = Injected(FsCall::OpenWatch, {})) return e;
        return inner_.OpenWatch(watch);
    }
    SysError AddWatch(int watch, int folder, std::uint32_t events, int& id) override {
        if (SysError e = Injected(FsCall::AddWatch, PathOf(folder))) return e;
        return inner_.AddWatch(watch, folder, events, id);
    }
    SysError ReadWatch(int watch, char* buffer, std::size_t size, std::size_t& read) override {
        read = 0;
        if (SysError e = Injected(FsCall::ReadWatch, {})) return e;
        return inner_.ReadWatch(watch, buffer, size, read);
    }
    // Nothing to fail: forwarded, not counted.
    void RemoveWatch(int watch, int id) override { inner_.RemoveWatch(watch, id); }
    SysError HoldFolder(int at, const std::string& path, UniqueFd& folder, FileStatus& status) override {
        if (SysError e = Injected(FsCall::HoldFolder, at < 0 ? path : PathOf(at, path))) return e;
        return inner_.HoldFolder(at, path, folder, status);
    }
    SysError ShownPath(int fd, std::string& path) override {
        if (SysError e = Injected(FsCall::ShownPath, PathOf(fd))) return e;
        return inner_.ShownPath(fd, path);
    }
    SysError MayRun(const std::string& path) override {
        if (SysError e = Injected(FsCall::MayRun, path)) return e;
        return inner_.MayRun(path);
    }
    SysError RunsAsRoot(const std::string& path, bool& setuidRoot) override {
        if (SysError e = Injected(FsCall::RunsAsRoot, path)) return e;
        return inner_.RunsAsRoot(path, setuidRoot);
    }
    bool RunsPrivileged() override { return inner_.RunsPrivileged(); }
    // For what a kept journal holds: forwarded, not counted.
    bool DataInline(int fd) override { return inner_.DataInline(fd); }

    // The path a held folder has now, and a name in it.
    static std::string PathOf(int folder, const std::string& name = {}) {
        std::string link = "/proc/self/fd/" + std::to_string(folder);
        char target[4096];
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        std::string path = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
        return name.empty() ? path : path + "/" + name;
    }

private:
    // Records an open's descriptor (and the pretended length), after the real open.
    SysError Opened(const std::string& path, SysError e, UniqueFd& fd, FileStatus& status) {
        if (e != 0) return e;
        std::lock_guard lock(mutex_);
        opened_[fd.get()] = path;
        if (pretendLength_) {
            status.length = status.allocated = *pretendLength_;  // a whole file, without holes
            pretending_.insert(fd.get());
        }
        return e;
    }

    struct Fault {
        int nth;
        SysError error;
        bool andLater;
    };

    static std::size_t Index(FsCall kind) { return static_cast<std::size_t>(kind); }

    bool Pretending(int fd) const {
        std::lock_guard lock(mutex_);
        return pretending_.count(fd) != 0;
    }
    bool KeepsOldBytes(int fd) const {
        const std::string path = OpenedPath(fd);
        std::lock_guard lock(mutex_);
        return keepingOldBytes_.count(path) != 0;
    }
    std::string OpenedPath(int fd) const {
        std::lock_guard lock(mutex_);
        auto it = opened_.find(fd);
        return it == opened_.end() ? std::string() : it->second;
    }

    Interruption Interrupting(SystemCall call) {
        std::lock_guard lock(mutex_);
        const int n = ++systemCalls_[static_cast<std::size_t>(call)];
        const auto it = interruptions_.find(call);
        if (it == interruptions_.end()) return Interruption::None;
        const Interrupted& i = it->second;
        if (n != i.nth && !(i.andLater && n > i.nth)) return Interruption::None;
        if (i.how != Interruption::None) ++interruptionsMade_;
        return i.how;
    }

    SysError Injected(FsCall kind, const std::string& path) {
        onCall(kind);
        onCallAbout(kind, path);
        std::lock_guard lock(mutex_);
        const int n = ++calls_[Index(kind)];
        if (!path.empty()) {
            auto it = pathFaults_.find({kind, path});
            if (it != pathFaults_.end()) return it->second;
        }
        auto it = faults_.find(kind);
        if (it == faults_.end()) return 0;
        const Fault& f = it->second;
        return (n == f.nth || (f.andLater && n > f.nth)) ? f.error : 0;
    }

    struct Interrupted {
        int nth;
        Interruption how;
        bool andLater;
    };

    std::unique_ptr<FileSystem> own_;  // the real one, interruptible, unless another was given
    FileSystem& inner_;
    mutable std::mutex mutex_;  // guards everything below
    std::array<int, kSystemCallKinds> systemCalls_{};
    std::map<SystemCall, Interrupted> interruptions_;
    int interruptionsMade_ = 0;
    std::array<int, kFsCallKinds> calls_{};
    std::map<int, std::string> opened_;  // the path each descriptor was opened by
    std::map<std::string, SysError> lookFaults_;
    std::map<FsCall, Fault> faults_;
    std::map<std::pair<FsCall, std::string>, SysError> pathFaults_;
    std::optional<std::uint64_t> pretendLength_;
    std::set<int> pretending_;
    std::set<std::string> keepingOldBytes_;
    std::atomic<bool> reportNoHoles_ = false;
    std::uint64_t bytesWritten_ = 0;
    std::uint64_t highestOffset_ = 0;
};

}  // namespace purgix::test
