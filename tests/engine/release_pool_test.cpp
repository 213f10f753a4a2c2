#include "engine/util/release_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/api/shred_job.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::Exists;
using test::ScriptedHost;
using test::TempFolder;
using test::WriteFile;

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

std::vector<int> OpenMany(ReleasePool& pool, int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) {
        UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        EXPECT_TRUE(fd.valid());
        numbers.push_back(fd.get());
        pool.Release(std::move(fd));
    }
    return numbers;
}

// Every handle is closed once Finish returns, whether workers closed it,
// Release waited for room (even with no room asked for), or there were no
// workers at all.
TEST(ReleasePool, EveryHandleIsClosedByFinish) {
    struct Case {
        std::size_t workers;
        std::size_t maxWaiting;
    };
    for (const Case c : {Case{8, 64}, Case{2, 1}, Case{2, 0}, Case{0, 4}}) {
        ReleasePool pool(c.workers, c.maxWaiting);
        const std::vector<int> numbers = OpenMany(pool, 300);
        pool.Finish();
        for (int fd : numbers) EXPECT_FALSE(IsOpen(fd)) << "workers " << c.workers << ", fd " << fd;
        // Released after Finish: closed at once.
        UniqueFd late(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        const int number = late.get();
        pool.Release(std::move(late));
        EXPECT_FALSE(IsOpen(number));
    }
}

// Batches released from several threads at once, beside Release, within a
// small bound: every handle is closed once Finish returns.
TEST(ReleasePool, BatchesFromSeveralThreadsAreAllClosed) {
    ReleasePool pool(4, 8);
    std::mutex mutex;
    std::vector<int> numbers;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                std::vector<UniqueFd> batch;
                for (std::size_t i = 0; i < pool.batchSize(); ++i) {
                    batch.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
                    EXPECT_TRUE(batch.back().valid());
                    const std::lock_guard lock(mutex);
                    numbers.push_back(batch.back().get());
                }
                pool.ReleaseBatch(std::move(batch));
            }
        });
    const std::vector<int> own = OpenMany(pool, 100);
    for (std::thread& thread : threads) thread.join();
    pool.Finish();
    for (int fd : numbers) EXPECT_FALSE(IsOpen(fd)) << "fd " << fd;
    for (int fd : own) EXPECT_FALSE(IsOpen(fd)) << "fd " << fd;
}

// Wait returns once every handle released so far is closed, and the pool
// takes more after it, with or without workers.
TEST(ReleasePool, WaitClosesWhatWasReleasedAndKeepsThePool) {
    for (const std::size_t workers : {4, 0}) {
        ReleasePool pool(workers, 16);
        for (int round = 0; round < 3; ++round) {
            const std::vector<int> numbers = OpenMany(pool, 40);
            pool.Wait();
            for (int fd : numbers) EXPECT_FALSE(IsOpen(fd)) << "workers " << workers << ", fd " << fd;
        }
        pool.Finish();
    }
}

// A folder job removes every file, also those with another name elsewhere
// (held or not, the other name keeps its contents), and leaves no handle.
TEST(ReleasePool, FolderJobRemovesEveryTargetAndKeepsOtherNames) {
    TempFolder dir;
    TempFolder outside;
    ASSERT_EQ(::mkdir((dir / "job").c_str(), 0700), 0);
    for (int i = 0; i < 150; ++i) WriteFile(dir / ("job/f" + std::to_string(i)), std::string(4096, '.'));
    ASSERT_EQ(::link((dir / "job/f7").c_str(), (outside / "second").c_str()), 0);
    const int before = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(before);

    ScriptedHost host;
    std::uint32_t passes = 10;
    const JobReport report = ShredFolder(host, RealFileSystem(), dir / "job", passes);

    EXPECT_EQ(report.ending, JobReport::Ending::Completed);
    EXPECT_EQ(report.filesDestroyed, 150u);
    for (int i = 0; i < 150; ++i) EXPECT_FALSE(Exists(dir / ("job/f" + std::to_string(i))));
    EXPECT_FALSE(Exists(dir / ("job/" + std::string(kScratchName))));
    struct stat st {};
    ASSERT_EQ(::stat((outside / "second").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(st.st_size, 4096 + 10);
    // The lowest free descriptor is the same as before: nothing was left open.
    const int after = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(after, before);
    ::close(after);
}

}  // namespace
}  // namespace purgix
