// What Purgix and its privileged helper (/usr/libexec/purgix/purgix-helper,
// started through pkexec) say to each other: the operation is the helper's
// first argument (the trim's ranges follow it), the folder it acts on is its
// standard input (a descriptor the job opened, never a path), and the answer
// is its exit status.
#pragma once

#include <linux/ioctl.h>
#include <linux/types.h>

#include <cstddef>

namespace purgix {

// The operations the helper does, and nothing else.
inline constexpr char kHelperEraseJournal[] = "erase-journal";
// Tells the device that ranges of the file system are free (FITRIM over each
// range alone). Each range is one argument, "START+LENGTH" in decimal bytes
// of the file system's own addresses, which on ext4 and xfs are the bytes of
// its device; at most kMaxTrimRanges of them.
inline constexpr char kHelperTrim[] = "trim";
inline constexpr std::size_t kMaxTrimRanges = 4096;

// Linux 5.14 and later (Debian 12's headers lack it): flushes an ext4
// file system's journal; with the zero-out flag, writes zeros over its blocks.
inline constexpr unsigned long kExt4IocCheckpoint = _IOW('f', 43, __u32);
inline constexpr __u32 kExt4CheckpointZeroOut = 0x2;
inline constexpr long kExt4Magic = 0xEF53;  // ext2, ext3 and ext4 alike
inline constexpr long kXfsMagic = 0x58465342;

// The helper's exit statuses. pkexec itself ends with 126 when the person
// dismissed the authorisation and 127 when it was not given (no agent, not
// allowed).
enum class HelperExit : int {
    Done = 0,
    BadOperation = 2,     // no such operation, or more arguments
    NotAFolder = 3,       // standard input is no open folder
    WrongFileSystem = 4,  // the folder is on another file system than the operation's
    NoJournal = 5,        // an ext4 file system without a journal
    Unsupported = 6,      // the kernel lacks the call
    Failed = 7,           // the call failed
    BadRanges = 8,        // the trim's ranges are missing, too many or malformed
    AuthorisationDismissed = 126,
    NotAuthorised = 127,
};

}  // namespace purgix
