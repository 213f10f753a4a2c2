// purgix-helper: the one program of Purgix that runs as root, through
// pkexec. It does two things on the file system that holds the folder open
// on its standard input, and nothing else:
//   erase-journal  flushes an ext4 journal and writes zeros over its blocks,
//                  so that the names of destroyed files do not stay there;
//   trim START+LENGTH...
//                  tells the device that these ranges of an ext4 or xfs file
//                  system are free (FITRIM over each range alone: the file
//                  system discards only the blocks of it that are free).
// It takes no path, follows nothing, refuses every other file system, every
// other operation and every malformed range, and says how it went by its exit
// status only.
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

#include "posix/helper_protocol.h"

namespace {

using purgix::HelperExit;

int Exit(HelperExit status) { return static_cast<int>(status); }

// The kernel or the device lacks the call.
bool Unsupported(int error) { return error == ENOTTY || error == EOPNOTSUPP; }

HelperExit EraseJournal(long type) {
    if (type != purgix::kExt4Magic) return HelperExit::WrongFileSystem;
    __u32 flags = purgix::kExt4CheckpointZeroOut;
    if (::ioctl(0, purgix::kExt4IocCheckpoint, &flags) == 0) return HelperExit::Done;
    if (errno == ENODEV) return HelperExit::NoJournal;
    return Unsupported(errno) || errno == EINVAL ? HelperExit::Unsupported : HelperExit::Failed;
}

// "START+LENGTH", both decimal, LENGTH above zero, the end within 64 bits.
bool ParseRange(std::string_view text, fstrim_range& range) {
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos) return false;
    const auto number = [](std::string_view digits, std::uint64_t& value) {
        if (digits.empty() || digits.size() > 20) return false;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size();
    };
    std::uint64_t start = 0, length = 0;
    if (!number(text.substr(0, plus), start) || !number(text.substr(plus + 1), length)) return false;
    if (length == 0 || start > UINT64_MAX - length) return false;
    range = {start, length, 0};
    return true;
}

HelperExit Trim(long type, int count, char** texts) {
    if (count < 1 || static_cast<std::size_t>(count) > purgix::kMaxTrimRanges) return HelperExit::BadRanges;
    // Every range is read before any is trimmed: malformed input does nothing.
    std::vector<fstrim_range> ranges(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        if (!ParseRange(texts[i], ranges[static_cast<std::size_t>(i)])) return HelperExit::BadRanges;
    // Where FIEMAP's device bytes and FITRIM's addresses are the same space.
    if (type != purgix::kExt4Magic && type != purgix::kXfsMagic) return HelperExit::WrongFileSystem;
    for (fstrim_range& range : ranges)
        if (::ioctl(0, FITRIM, &range) != 0) return Unsupported(errno) ? HelperExit::Unsupported : HelperExit::Failed;
    return HelperExit::Done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Exit(HelperExit::BadOperation);
    const std::string_view operation = argv[1];
    const bool erase = operation == purgix::kHelperEraseJournal && argc == 2;
    if (!erase && operation != purgix::kHelperTrim) return Exit(HelperExit::BadOperation);
    struct stat folder {};
    if (::fstat(0, &folder) != 0 || !S_ISDIR(folder.st_mode)) return Exit(HelperExit::NotAFolder);
    struct statfs fileSystem {};
    if (::fstatfs(0, &fileSystem) != 0) return Exit(HelperExit::WrongFileSystem);
    const long type = static_cast<long>(fileSystem.f_type);
    return Exit(erase ? EraseJournal(type) : Trim(type, argc - 2, argv + 2));
}
