// A job that ends out of sight where no session bus can be reached at all:
// nothing is connected to, nothing waits, and no box comes but the job's.
// (The program takes its bus from the environment once, at its first
// message: ctest runs each case in a process of its own.)
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <optional>
#include <string>

#include "support/job_out_of_sight.h"
#include "support/scoped_environment.h"

namespace purgix {
namespace {

struct NoBusCase {
    const char* name;
    bool named;  // the address names a socket that is not there; else none is named
};

class NoSessionBus : public testing::TestWithParam<NoBusCase> {};

TEST_P(NoSessionBus, AJobOutOfSightEndsAsAnyOther) {
    const QTemporaryDir runtime;  // a runtime folder without the session's socket
    ASSERT_TRUE(runtime.isValid());
    const std::string missing = "unix:path=" + runtime.filePath("bus-that-is-not-there").toStdString();
    const test::ScopedEnvironment environment(std::map<std::string, std::optional<std::string>>{
        {"DBUS_SESSION_BUS_ADDRESS", GetParam().named ? std::optional(missing) : std::nullopt},
        {"XDG_RUNTIME_DIR", runtime.path().toStdString()},
        {"DISPLAY", std::nullopt}});
    auto lang = test::English();
    const test::OutOfSightJob job = test::RunJobOfOneFile(true);
    EXPECT_TRUE(job.finished);
    EXPECT_TRUE(job.destroyed);
    QTest::qWait(500);
    EXPECT_FALSE(test::AnyBoxShown());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Environments, NoSessionBus, testing::Values(
    NoBusCase{"NoneNamed", false},
    NoBusCase{"NamedButNotThere", true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace purgix
