// purgix-helper erase-journal: the one program of Purgix that runs as root,
// through pkexec. It flushes the journal of the ext4 file system that holds
// the folder open on its standard input and writes zeros over the journal's
// blocks, so that the names of destroyed files do not stay there. It takes
// no path, follows nothing, refuses every other file system and every other
// operation, and says how it went by its exit status only.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <string_view>

#include "posix/helper_protocol.h"

namespace {

using purgix::HelperExit;

int Exit(HelperExit status) { return static_cast<int>(status); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]) != purgix::kHelperEraseJournal) return Exit(HelperExit::BadOperation);
    struct stat folder {};
    if (::fstat(0, &folder) != 0 || !S_ISDIR(folder.st_mode)) return Exit(HelperExit::NotAFolder);
    struct statfs fileSystem {};
    if (::fstatfs(0, &fileSystem) != 0 || fileSystem.f_type != purgix::kExt4Magic)
        return Exit(HelperExit::WrongFileSystem);
    __u32 flags = purgix::kExt4CheckpointZeroOut;
    if (::ioctl(0, purgix::kExt4IocCheckpoint, &flags) == 0) return Exit(HelperExit::Done);
    switch (errno) {
        case ENODEV: return Exit(HelperExit::NoJournal);
        case ENOTTY:
        case EINVAL:
        case EOPNOTSUPP: return Exit(HelperExit::Unsupported);
        default: return Exit(HelperExit::Failed);
    }
}
