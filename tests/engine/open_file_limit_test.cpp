#include "engine/open_file_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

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

}  // namespace
}  // namespace purgix
