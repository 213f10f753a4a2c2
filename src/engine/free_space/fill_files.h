// The fill of a free-space job: files of the job's letters that take the
// free space of one file system. Each file is one stream of the letters from
// its own seed, written from its first byte in blocks past the page cache
// where the file system takes that (O_DIRECT), so that what the fill takes
// shows at once in the free space, the cache holds nothing of it, and a stop
// leaves no page to write out.
//
// FillFiles owns the files, from their opening to GiveBack (also when it is
// destroyed): files without a name are closed, which frees their blocks;
// named ones (in the fill folder) are deleted first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/free_space/fill_folder.h"
#include "engine/free_space/letter_blocks.h"
#include "engine/sys/file_system.h"
#include "engine/util/letter_generator.h"

namespace purgix {

// A fill file is at most this long: within FAT32's largest file, and each
// one read back as a whole.
inline constexpr std::uint64_t kFillFileSize = std::uint64_t{1} << 30;
// What one write of the fill takes at most.
inline constexpr std::size_t kFillBlockSize = std::size_t{4} << 20;

class FillFiles {
public:
    // Files without a name in the held `folder`, or, with `guard`, named ones
    // in the fill folder `folder` that the guard removes on a signal.
    FillFiles(FileSystem& fs, int folder, std::uint32_t seed, SignalGuard* guard = nullptr);
    ~FillFiles() { GiveBack(); }
    FillFiles(const FillFiles&) = delete;
    FillFiles& operator=(const FillFiles&) = delete;

    enum class Step {
        Written,  // `size` letters or fewer went on
        Full,     // not one block more fits
        Failed,   // a call failed: `error`
    };
    // Writes at most `size` more letters (a multiple of kDirectAlignment):
    // fewer where less fits.
    Step Write(std::size_t size, SysError& error);
    std::uint64_t Written() const { return written_; }

    // Commits every file written since the last commit, as the file
    // system's commits reach its device (`scope`); 0 or the errno.
    SysError Commit(CommitScope scope);

    // Reads the files written since the last ReadBack back from the device
    // and compares them with their letters; `betweenBlocks` is told the bytes
    // compared of this read back so far, and false from it abandons it.
    enum class Check { Matches, Differs, Failed, Abandoned };
    Check ReadBack(const std::function<bool(std::uint64_t compared)>& betweenBlocks, SysError& error);

    // Deletes the named files and closes every file: the space is the file
    // system's again once it has freed the blocks. 0 or the first errno of a
    // deletion (the file is then left in the fill folder).
    SysError GiveBack();

private:
    struct File {
        UniqueFd fd;
        std::string name;  // empty: no name
        std::uint32_t seed = 0;
        std::uint64_t length = 0;
        bool direct = false;
        bool committed = false;
        std::uint64_t checkedTo = 0;  // read back up to here
    };
    SysError OpenNext();

    FileSystem& fs_;
    int folder_;
    std::uint32_t seed_;
    SignalGuard* guard_;
    std::vector<File> files_;
    std::uint64_t written_ = 0;
    LetterBlocks letters_{kFillBlockSize};  // the last file's stream, from its length on
};

}  // namespace purgix
