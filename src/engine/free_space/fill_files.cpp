#include "engine/free_space/fill_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/read_back/read_back.h"

namespace purgix {
namespace {

// Each file its own stream: the job's seed moved on by the file's place.
std::uint32_t SeedOf(std::uint32_t seed, std::size_t index) {
    return seed ^ static_cast<std::uint32_t>(index * 2654435761u);
}

// The smallest write of the fill's end: one sector.
constexpr std::size_t kSmallestWrite = 512;

}  // namespace

FillFiles::FillFiles(FileSystem& fs, int folder, std::uint32_t seed, SignalGuard* guard)
    : fs_(fs), folder_(folder), seed_(seed), guard_(guard) {}

SysError FillFiles::OpenNext() {
    File file;
    const auto index = static_cast<std::uint32_t>(files_.size());
    if (guard_ != nullptr) {
        file.name = FillFileName(index);
        if (!guard_->BeginFile(index + 1)) return EINTR;  // before the name exists
    }
    const SysError opened = fs_.OpenFillFile(folder_, file.name, file.fd);
    if (guard_ != nullptr) {
        if (opened == 0) guard_->Opened(index, file.fd.get());
        guard_->FileMade();  // open and known to the handler, or not made
    }
    if (opened != 0) return opened;
    file.seed = SeedOf(seed_, index);
    // O_DIRECT takes the writes past the cache as well as the reads.
    file.direct = fs_.SetDirectReads(file.fd.get(), true) == 0;
    letters_.Start(file.seed);
    files_.push_back(std::move(file));
    return 0;
}

FillFiles::Step FillFiles::Write(std::size_t size, SysError& error) {
    error = 0;
    if (!letters_.valid()) error = ENOMEM;
    else if (files_.empty() || files_.back().length >= kFillFileSize) error = OpenNext();
    if (error != 0) return error == ENOSPC ? Step::Full : Step::Failed;
    File& file = files_.back();
    std::size_t available = 0;
    const char* letters = letters_.Next(available);
    size = static_cast<std::size_t>(std::min<std::uint64_t>({size, kFillBlockSize, kFillFileSize - file.length}));
    size = std::max(kSmallestWrite, size / kSmallestWrite * kSmallestWrite);
    if (file.direct) size = std::max(kDirectAlignment, size / kDirectAlignment * kDirectAlignment);
    size = std::min(size, available);  // within the block (a block's end after an odd write is odd too)
    for (;;) {
        std::size_t done = 0;
        const SysError e = fs_.WriteAt(file.fd.get(), letters, size, file.length, done);
        if (done > 0) {
            letters_.Take(done);
            file.length += done;
            file.committed = false;
            written_ += done;
            // A direct write must start on the alignment: past an odd end, through the cache.
            if (file.direct && done % kDirectAlignment != 0)
                file.direct = !(fs_.SetDirectReads(file.fd.get(), false) == 0);
            return Step::Written;
        }
        if (e == 0 || e == ENOSPC || e == EDQUOT) {
            // Less than the block fits: a smaller one may, down to a sector
            // (FAT's clusters may be that small), through the cache below
            // the alignment of direct writes.
            if (size > kDirectAlignment) {
                // Straight to what the file system says is left, where that
                // is less: each refused write can cost it a search (xfs).
                FileSystem::Space left;
                std::size_t next = size / 2;
                if (fs_.SpaceOf(file.fd.get(), left) == 0 && left.free < next)
                    next = static_cast<std::size_t>(left.free);
                size = std::max(kDirectAlignment, next / kDirectAlignment * kDirectAlignment);
                continue;
            }
            if (file.direct && fs_.SetDirectReads(file.fd.get(), false) == 0) {
                file.direct = false;
                continue;
            }
            if (!file.direct && size > kSmallestWrite) {
                size /= 2;
                continue;
            }
            return Step::Full;
        }
        if (e == EINVAL && file.direct && fs_.SetDirectReads(file.fd.get(), false) == 0) {
            file.direct = false;  // refused direct: through the cache
            continue;
        }
        error = e;
        return Step::Failed;
    }
}

SysError FillFiles::Commit(CommitScope scope) {
    int any = -1;
    for (const File& file : files_)
        if (!file.committed && file.length > 0) any = file.fd.get();
    if (any < 0) return 0;
    bool eachFile = false;
    switch (scope) {
        case CommitScope::NotNeeded: break;
        case CommitScope::WholeFileSystem:
            if (const SysError error = fs_.SyncFileSystem(any)) return error;
            break;
        case CommitScope::WholeThenOneFile:
            if (const SysError error = fs_.SyncFileSystem(any)) return error;
            eachFile = true;
            break;
        case CommitScope::EachFile: eachFile = true; break;
    }
    for (File& file : files_) {
        if (file.committed || file.length == 0) continue;
        if (eachFile)
            if (const SysError error = fs_.SyncData(file.fd.get())) return error;
        file.committed = true;
    }
    return 0;
}

FillFiles::Check FillFiles::ReadBack(const std::function<bool(std::uint64_t)>& betweenBlocks, SysError& error) {
    error = 0;
    ReadBackBuffers buffers;
    std::uint64_t compared = 0;
    for (File& file : files_) {
        const std::uint64_t from = file.checkedTo;
        if (from >= file.length) continue;
        const WrittenLetters pass(
            file.seed, file.length - from,
            from == 0 ? nullptr
                      : std::make_shared<const std::vector<ByteRange>>(std::vector<ByteRange>{{from, file.length}}));
        const ReadBackResult result = ReadBackLetters(
            fs_, file.fd.get(), pass, buffers, [&](std::uint64_t inFile) { return betweenBlocks(compared + inFile); });
        // The read back left the file reading directly where it could.
        switch (result.outcome) {
            case ReadBackResult::Outcome::Matches: break;
            case ReadBackResult::Outcome::Differs: return Check::Differs;
            case ReadBackResult::Outcome::Failed: error = result.error; return Check::Failed;
            case ReadBackResult::Outcome::Abandoned: return Check::Abandoned;
        }
        file.checkedTo = file.length;
        compared += file.length - from;
    }
    return Check::Matches;
}

SysError FillFiles::GiveBack() {
    SysError first = 0;
    bool allGone = true;
    for (std::size_t index = 0; index < files_.size(); ++index) {
        File& file = files_[index];
        // Closed first: a FUSE server keeps a file deleted while open under a hidden name.
        if (guard_ != nullptr) guard_->Opened(static_cast<std::uint32_t>(index), -1);
        file.fd.Reset();
        if (!file.name.empty())
            if (const SysError error = fs_.Unlink(folder_, file.name); error != 0 && error != ENOENT) {
                if (first == 0) first = error;
                allGone = false;
            }
    }
    files_.clear();
    letters_.Stop();
    if (guard_ != nullptr && allGone) guard_->Files(0);
    return first;
}

}  // namespace purgix
