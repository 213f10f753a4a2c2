// purgix-true-floor: the least any folder job can take on this disk, with
// nothing of Purgix in it, so that bench/run can set the job and its own
// floor (purgix-floor) beside it. Over the regular files directly in
// FOLDER, held open from start to end (as many as the limit of open files
// allows; the others are opened for each write): each pass writes every file
// in full and one letter past its end (one pwrite of its length + 1
// letters), then commits the file system once (syncfs); after the last pass
// each file is renamed to a scratch name (never replacing anything),
// deleted, and its descriptor closed right after the unlink, so that its
// blocks are freed there and then; the folder is committed at the end. One
// pool of threads (--threads, 16 by default), made once, does all of it,
// each thread its own share of the files and its own scratch name. No
// prompts, no looks, no checks, no windows.
//
//   purgix-true-floor [--passes N] [--threads T] [--writers W] FOLDER
//
// Exit status: 0, 1 with a message when anything fails, 2 on bad usage.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct FloorFile {
    std::string name;
    int fd = -1;  // held from start to end, -1 beyond the limit
    std::size_t size = 0;
};

std::atomic<bool> failed{false};

void Fail(const std::string& what) {
    std::fprintf(stderr, "purgix-true-floor: %s: %s\n", what.c_str(), std::strerror(errno));
    failed = true;
}

// The process's limit of open files raised to its hard limit; that limit.
rlim_t RaiseLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    limit.rlim_cur = limit.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

bool WriteAll(int fd, const char* letters, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, letters + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const rlim_t limit = RaiseLimit();
    const std::size_t holdable = limit > 64 ? limit - 64 : 0;
    unsigned passes = 10;
    std::size_t threads = 16;
    std::size_t writers = 16;
    const char* folder = nullptr;
    constexpr const char kUsage[] = "usage: purgix-true-floor [--passes N] [--threads T] [--writers W] FOLDER\n";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--passes" && i + 1 < argc) passes = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--threads" && i + 1 < argc) threads = std::max(1ul, std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--writers" && i + 1 < argc) writers = std::max(1ul, std::strtoul(argv[++i], nullptr, 10));
        else if (!arg.starts_with("-") && folder == nullptr) folder = argv[i];
        else folder = nullptr, i = argc;
    }
    if (folder == nullptr) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return Fail(folder), 1;
    std::vector<FloorFile> targets;
    DIR* listing = ::opendir(folder);
    if (listing == nullptr) return Fail(folder), 1;
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_type == DT_REG) targets.push_back({entry->d_name, -1, 0});
    ::closedir(listing);
    std::size_t largest = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        FloorFile& t = targets[i];
        const int fd = ::openat(dir, t.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) return Fail(t.name), 1;
        t.size = static_cast<std::size_t>(st.st_size);
        largest = std::max(largest, t.size);
        if (i < holdable) t.fd = fd;
        else ::close(fd);
    }
    std::vector<char> letters(largest + passes);
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = static_cast<char>('A' + i % 26);

    // Every pass ends with one commit of the file system, made by the last
    // thread to arrive.
    threads = std::min(threads, std::max<std::size_t>(targets.size(), 1));
    std::barrier passCommitted(static_cast<std::ptrdiff_t>(threads), [dir]() noexcept {
        if (::syncfs(dir) != 0) Fail("syncfs");
    });
    writers = std::min(writers, threads);
    const auto work = [&](std::size_t k) {
        const std::size_t firstWritten = k < writers ? targets.size() * k / writers : 0;
        const std::size_t endWritten = k < writers ? targets.size() * (k + 1) / writers : 0;
        for (unsigned pass = 0; pass < passes; ++pass) {
            for (std::size_t i = firstWritten; i < endWritten && !failed; ++i) {
                FloorFile& t = targets[i];
                ++t.size;  // one letter past the end, every pass
                const int fd = t.fd >= 0 ? t.fd : ::openat(dir, t.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0 || !WriteAll(fd, letters.data(), t.size)) Fail(t.name);
                if (fd >= 0 && t.fd < 0) ::close(fd);
            }
            passCommitted.arrive_and_wait();
        }
        const std::size_t first = targets.size() * k / threads, end = targets.size() * (k + 1) / threads;
        const char scratch[] = {'X',
                                'X',
                                'X',
                                'X',
                                'X',
                                'X',
                                'X',
                                'X',
                                '.',
                                'X',
                                static_cast<char>('A' + k / 26),
                                static_cast<char>('A' + k % 26),
                                '\0'};
        for (std::size_t i = first; i < end && !failed; ++i) {
            FloorFile& t = targets[i];
            if (::renameat2(dir, t.name.c_str(), dir, scratch, RENAME_NOREPLACE) != 0) Fail(t.name);
            else if (::unlinkat(dir, scratch, 0) != 0) Fail(scratch);
            if (t.fd >= 0) ::close(t.fd);
            t.fd = -1;
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t k = 1; k < threads; ++k) pool.emplace_back(work, k);
    work(0);
    for (std::thread& thread : pool) thread.join();
    if (!failed && ::fsync(dir) != 0) Fail("fsync of the folder");
    return failed ? 1 : 0;
}
