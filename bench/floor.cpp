// purgix-floor: the least a folder job can do and still keep its promises,
// so that bench/run can say how far the job is from it. Over the regular
// files directly in FOLDER, held open from start to end (as many as the
// limit of open files allows; the others are opened for each write and for
// their removal, as the job must do then): each pass writes
// every file in full and one letter past its end, as the job's contract
// asks (one pwrite of its length + 1 letters), then commits the file
// system once (syncfs); after the last pass each file is renamed
// to the scratch name (never replacing anything) and deleted, its
// descriptor closed on the job's pool of closing threads (--closers, as
// many as the job's), so that the blocks of many unlinked files are freed
// side by side while the renames and unlinks go on, and the folder is
// committed. No prompts, no listing per pass, no checks. The held files
// of a pass are written on the job's writer threads (--threads, 0 for
// none), handed over in batches of --batch files, as the job does.
//
//   purgix-floor [--passes N] [--threads T] [--batch B] [--closers C] FOLDER
//
// Exit status: 0, or 1 with a message when anything fails.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/sys/open_file_limit.h"
#include "engine/passes/pass_writers.h"
#include "engine/util/release_pool.h"
#include "engine/api/shred_job.h"

namespace {

using namespace purgix;

struct FloorFile {
    std::string name;
    UniqueFd fd;
    std::size_t size = 0;
};

int Fail(const std::string& what) {
    std::fprintf(stderr, "purgix-floor: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // As the job's driver does; a few descriptors stay free for the rest.
    const unsigned long limit = RaiseOpenFileLimit();
    const std::size_t holdable = limit > 64 ? limit - 64 : 0;
    unsigned passes = 10;
    std::size_t threads = JobOptions{}.writerThreads;
    std::size_t closers = JobOptions{}.releaseThreads;
    PassWriterLimits batches;
    const char* folder = nullptr;
    constexpr const char kUsage[] = "usage: purgix-floor [--passes N] [--threads T] [--batch B] [--closers C] FOLDER\n";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto number = [&] { return std::strtoul(argv[++i], nullptr, 10); };
        if (arg == "--passes" && i + 1 < argc) passes = static_cast<unsigned>(number());
        else if (arg == "--threads" && i + 1 < argc) threads = number();
        else if (arg == "--batch" && i + 1 < argc) batches.batchFiles = number();
        else if (arg == "--closers" && i + 1 < argc) closers = number();
        else if (!arg.starts_with("-") && folder == nullptr) folder = argv[i];
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (folder == nullptr) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const UniqueFd dir(::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return Fail(folder);
    std::vector<FloorFile> targets;
    if (DIR* listing = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(listing))
            if (entry->d_type == DT_REG) targets.push_back({entry->d_name, UniqueFd(), 0});
        ::closedir(listing);
    } else {
        return Fail(folder);
    }
    std::size_t largest = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        FloorFile& t = targets[i];
        UniqueFd fd(::openat(dir.get(), t.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return Fail(t.name);
        t.size = static_cast<std::size_t>(st.st_size);
        if (t.size > largest) largest = t.size;
        if (i < holdable) t.fd = std::move(fd);
    }
    std::vector<char> letters(largest + passes);
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = static_cast<char>('A' + i % 26);

    PassWriters writers(RealFileSystem(), threads, batches);
    for (unsigned pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            FloorFile& t = targets[i];
            if (writers.threaded() && t.fd.valid()) {
                // Letters as the job writes them: one more than the length,
                // known here, so the writer looks at nothing before or after.
                PassWriters::Work work{t.fd.get(), i, t.size, pass, false, false};
                work.opened.length = work.opened.allocated = t.size;
                writers.Submit(work);
                ++t.size;
                continue;
            }
            ++t.size;  // one letter past the end, every pass
            UniqueFd reopened;
            if (!t.fd.valid())
                reopened = UniqueFd(::openat(dir.get(), t.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
            const int fd = t.fd.valid() ? t.fd.get() : reopened.get();
            for (std::size_t done = 0; done < t.size;) {
                const ssize_t n = ::pwrite(fd, letters.data() + done, t.size - done, static_cast<off_t>(done));
                if (n <= 0) return Fail(t.name);
                done += static_cast<std::size_t>(n);
            }
        }
        for (const PassWriters::Done& done : writers.Collect())
            if (done.result.error != 0) {
                errno = done.result.error;
                return Fail(targets[done.target].name);
            }
        if (::syncfs(dir.get()) != 0) return Fail("syncfs");
    }

    ReleasePool release(closers);
    for (FloorFile& t : targets) {
        // By now the pool has closed all but a few of the held ones.
        if (!t.fd.valid()) t.fd = UniqueFd(::openat(dir.get(), t.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (::renameat2(dir.get(), t.name.c_str(), dir.get(), kScratchName, RENAME_NOREPLACE) != 0) return Fail(t.name);
        if (::unlinkat(dir.get(), kScratchName, 0) != 0) return Fail(kScratchName);
        release.Release(std::move(t.fd));
    }
    if (::fsync(dir.get()) != 0) return Fail("fsync of the folder");
    release.Finish();
    return 0;
}
