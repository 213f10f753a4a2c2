#include "engine/free_space/fill_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

namespace purgix {
namespace {

constexpr char kPrefix[] = "fill-";
constexpr std::size_t kPrefixSize = sizeof kPrefix - 1;
constexpr std::size_t kDigits = 8;

// What the handler removes; set before the handlers are in place.
std::atomic<int> guardedParent{-1};
std::atomic<int> guardedFolder{-1};
std::atomic<std::uint32_t> guardedFiles{0};
// The open fill files, by index, as far as they fit (a fill of 4 TiB).
constexpr std::size_t kFdsHeld = 4096;
std::array<std::atomic<int>, kFdsHeld> guardedFds;
// Raised first thing by the handler: no fill file is begun after it. The
// files being made on other threads meanwhile are waited for.
std::atomic<bool> ending{false};
std::atomic<int> making{0};

constexpr std::array<int, 4> kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction before[kEndingSignals.size()];

// Only calls that are safe in a signal handler: the name is made by hand.
void RemoveOnSignal(int signal) {
    ending.store(true);
    const int folder = guardedFolder.load();
    const int parent = guardedParent.load();
    char name[kPrefixSize + kDigits + 1];
    std::memcpy(name, kPrefix, kPrefixSize);
    name[kPrefixSize + kDigits] = 0;
    // The job's other threads run on while this one handles the signal: a
    // file whose making had begun is waited for (a second away at most: this
    // thread may be the one making it), and a second sweep follows.
    const timespec moment{0, 20'000'000};
    for (int wait = 0; wait < 50 && making.load() > 0; ++wait) ::nanosleep(&moment, nullptr);
    for (int sweep = 0; sweep < 2; ++sweep) {
        if (sweep > 0) ::nanosleep(&moment, nullptr);
        const std::uint32_t files = guardedFiles.load();
        for (std::size_t index = 0; index < std::min<std::size_t>(files, kFdsHeld); ++index)
            if (const int fd = guardedFds[index].exchange(-1); fd >= 0) ::close(fd);
        for (std::uint32_t index = 0; folder >= 0 && index < files; ++index) {
            std::uint32_t rest = index;
            for (std::size_t digit = kDigits; digit-- > 0; rest /= 10)
                name[kPrefixSize + digit] = char('0' + rest % 10);
            ::unlinkat(folder, name, 0);
        }
    }
    if (parent >= 0) {
        if (folder >= 0) ::fsync(folder);
        // A FUSE server takes the closes in after a moment, and keeps a file
        // deleted before under a hidden name until then.
        const timespec pause{0, 10'000'000};
        for (int attempt = 0;
             attempt < 50 && ::unlinkat(parent, kFillFolderName, AT_REMOVEDIR) != 0 && errno == ENOTEMPTY; ++attempt)
            ::nanosleep(&pause, nullptr);
        ::fsync(parent);
    }
    // The signal's own ending, as if nothing had caught it.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

std::string FillFileName(std::uint32_t index) {
    std::string digits = std::to_string(index);
    return kPrefix + std::string(kDigits - std::min(kDigits, digits.size()), '0') + digits;
}

bool IsFillFileName(const std::string& name) {
    if (name.size() != kPrefixSize + kDigits || name.compare(0, kPrefixSize, kPrefix) != 0) return false;
    for (std::size_t i = kPrefixSize; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

namespace {

// The fill files in the fill folder `folder`, the bytes they take, and
// whether anything else is there.
std::vector<std::string> FillFilesIn(FileSystem& fs, int folder, bool& others, std::uint64_t* bytes = nullptr) {
    std::vector<FolderEntry> entries;
    std::vector<std::string> names;
    others = fs.ListFolder(folder, entries) != 0;
    for (const FolderEntry& entry : entries) {
        // What a FUSE server hides goes by itself (RemoveLeftFill waits for it).
        if (entry.name == "." || entry.name == ".." || entry.name.rfind(".fuse_hidden", 0) == 0) continue;
        FileStatus status;
        if (IsFillFileName(entry.name) && fs.StatAt(folder, entry.name, status) == 0 &&
            status.kind == FileKind::Regular) {
            names.push_back(entry.name);
            if (bytes != nullptr) *bytes += status.allocated;
        } else others = true;
    }
    return names;
}

// Whether the folder holds nothing but what a FUSE server hides there
// (".fuse_hidden..."), and at least one of those.
bool OnlyHiddenByFuse(FileSystem& fs, int folder) {
    std::vector<FolderEntry> entries;
    if (fs.ListFolder(folder, entries) != 0) return false;
    bool hidden = false;
    for (const FolderEntry& entry : entries) {
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.name.rfind(".fuse_hidden", 0) != 0) return false;
        hidden = true;
    }
    return hidden;
}

}  // namespace

std::uint64_t CountLeftFill(FileSystem& fs, int parent, std::uint64_t& bytes) {
    UniqueFd folder;
    if (fs.OpenFolderAt(parent, kFillFolderName, folder) != 0) return 0;
    bool others = false;
    return FillFilesIn(fs, folder.get(), others, &bytes).size();
}

std::uint64_t RemoveLeftFill(FileSystem& fs, int parent, std::uint64_t* found) {
    UniqueFd folder;
    if (fs.OpenFolderAt(parent, kFillFolderName, folder) != 0) return 0;
    bool others = false;
    const std::vector<std::string> names = FillFilesIn(fs, folder.get(), others);
    if (found != nullptr) *found += names.size();
    std::uint64_t removed = 0;
    for (const std::string& name : names)
        if (fs.Unlink(folder.get(), name) == 0) ++removed;
        else others = true;
    (void)fs.SyncFolder(folder.get());
    // A FUSE server keeps a file deleted while a killed job's close is still
    // on its way under a hidden name of its own, for a moment: the folder
    // goes once that is gone.
    for (int attempt = 0; !others && attempt < 100 && OnlyHiddenByFuse(fs, folder.get()); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    folder.Reset();
    if (!others && fs.RemoveFolderAt(parent, kFillFolderName) == 0) (void)fs.SyncFolder(parent);
    return removed;
}

SignalGuard::SignalGuard(int parent) {
    for (std::atomic<int>& fd : guardedFds) fd = -1;
    guardedFiles = 0;
    guardedFolder = -1;
    guardedParent = parent;
    struct sigaction action {};
    action.sa_handler = RemoveOnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &action, &before[i]);
}

SignalGuard::~SignalGuard() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &before[i], nullptr);
    guardedParent = -1;
    guardedFolder = -1;
    guardedFiles = 0;
}

void SignalGuard::Folder(int folder) { guardedFolder = folder; }

bool SignalGuard::Files(std::uint32_t count) {
    guardedFiles = count;
    return !ending.load();
}

bool SignalGuard::BeginFile(std::uint32_t count) {
    ++making;
    if (Files(count)) return true;
    --making;
    return false;
}

void SignalGuard::FileMade() { --making; }

void SignalGuard::Opened(std::uint32_t index, int fd) {
    if (index < kFdsHeld) guardedFds[index] = fd;
}

}  // namespace purgix
