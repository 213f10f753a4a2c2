#include "engine/sys/open_file_limit.h"
#include "engine/api/open_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace purgix {
namespace {

// The limits before the call, in a child process so that the test binary
// keeps its own. 0 for `hard` keeps the hard limit the test started with.
struct LimitCase {
    rlim_t soft;
    rlim_t hard;
};

// What the child found, as its exit status: 0 when the soft limit was
// raised to the hard one and reported, other values name the failure.
int RaiseInChild(LimitCase c) {
    rlimit start{};
    if (::getrlimit(RLIMIT_NOFILE, &start) != 0) return 10;
    const rlim_t hard = c.hard != 0 ? c.hard : start.rlim_max;
    const rlimit lowered{std::min(c.soft, hard), hard};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return 11;
    const unsigned long reported = RaiseOpenFileLimit();
    rlimit after{};
    if (::getrlimit(RLIMIT_NOFILE, &after) != 0) return 12;
    if (after.rlim_max != hard) return 13;  // the hard limit is never touched
    if (after.rlim_cur != hard) return 14;
    if (reported != hard) return 15;
    return 0;
}

TEST(OpenFileLimit, RaisesTheSoftLimitToTheHardOne) {
    const LimitCase cases[] = {
        {64, 0},     // a low soft limit under the usual hard one
        {50, 100},   // both lowered
        {100, 100},  // already equal: nothing to do
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "soft " << c.soft << ", hard " << c.hard);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) ::_exit(RaiseInChild(c));
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// The size of this process's table of descriptors, as the system reports it.
long TableSize() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("FDSize:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}

long OpenDescriptors() {
    long open = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
    return open;
}

// What the child found, as its exit status (see RaiseInChild): the table
// holds `more` beyond those open, within the soft limit `soft`, and no
// descriptor is left behind.
int GrowInChild(std::size_t more, rlim_t soft) {
    rlimit start{};
    if (::getrlimit(RLIMIT_NOFILE, &start) != 0) return 10;
    const rlimit lowered{std::min(soft, start.rlim_max), start.rlim_max};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return 11;
    const long before = TableSize();
    const long open = OpenDescriptors();
    if (before < 0 || before >= static_cast<long>(more)) return 12;  // nothing to show
    GrowDescriptorTable(more);
    const long after = TableSize();
    if (OpenDescriptors() != open) return 13;
    if (after > static_cast<long>(lowered.rlim_cur)) return 14;  // the limit holds
    const long wanted = std::min<long>(static_cast<long>(more), static_cast<long>(lowered.rlim_cur));
    if (after < wanted) return 15;
    return 0;
}

TEST(OpenFileLimit, GrowsTheTableOnceForWhatAJobMayHold) {
    struct Case {
        std::size_t more;
        rlim_t soft;
    };
    const Case cases[] = {
        {5000, 20000},  // room made ahead, within the limit
        {5000, 1024},   // no further than the soft limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.more << " more, soft limit " << c.soft);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) ::_exit(GrowInChild(c.more, c.soft));
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

}  // namespace
}  // namespace purgix
