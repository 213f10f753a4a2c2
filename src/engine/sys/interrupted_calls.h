// The real file system with a hook that makes its system calls answer EINTR,
// as a signal arriving during them would, for the tests of the retries: the
// faulty file system of the tests wraps one. No signal is needed, so which
// call is interrupted is chosen, never left to timing.
#pragma once

#include <functional>
#include <memory>

#include "engine/sys/file_system.h"

namespace purgix {

// The system calls of the real file system that a signal may interrupt.
enum class SystemCall {
    Look,      // statx, fstatat, fstat
    Open,      // openat, open
    ListRead,  // readdir
    Write,     // pwrite
    Read,      // pread
    Commit,    // fsync, fdatasync, syncfs, sync_file_range
    Rename,    // renameat2, linkat, renameat
    Unlink,    // unlinkat
    Mode,      // fchmod
    Space,     // fallocate, fstatfs
    Control,   // ioctl: FIEMAP, FITRIM, the journal's checkpoint
    Watch,     // the watch's read
};
inline constexpr std::size_t kSystemCallKinds = 12;

enum class Interruption {
    None,
    BeforeTheCall,  // EINTR, and the call not made
    AfterTheCall,   // the call made, whatever it did, then EINTR
};

// Asked before each system call of `SystemCall`'s kinds; may be called from
// several threads at once.
using InterruptionOf = std::function<Interruption(SystemCall)>;

// A real file system whose calls `interruption` interrupts.
std::unique_ptr<FileSystem> InterruptiblePosixFileSystem(InterruptionOf interruption);

}  // namespace purgix
