// The headless driver runs the real job; these tests run the real driver.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include "res/catalogue.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::Exists;
using test::TempFolder;
using test::WriteFile;

struct DriverRun {
    int status = -1;
    std::string out;
};

// Runs the driver with `arguments` (already quoted), keeping its standard
// output; standard error goes to `errorFile`.
DriverRun RunDriver(const std::string& arguments, const std::string& errorFile) {
    const std::string command =
        std::string("'") + PURGIX_BINARY_DIR + "/bench/purgix-bench' " + arguments + " 2>'" + errorFile + "'";
    DriverRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(BenchDriver, ShredsAFolderAndPrintsTheConfirmationThenTheSummary) {
    TempFolder dir;
    TempFolder logs;
    WriteFile(dir / "a", std::string(100, '.'));
    WriteFile(dir / "b", "");
    const DriverRun run = RunDriver("--passes 3 '" + dir.path() + "'", logs / "err");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(test::ReadFile(logs / "err"), Format(IDS_CONFIRM_COUNT, {2}) + "\n");  // every box answered
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_FALSE(Exists(dir / "b"));
    // The summary in the interface language, the seconds being whatever they were.
    const std::string summary = Format(IDS_SUMMARY, {2, 1055, 0.0});
    const std::string fixed = summary.substr(0, summary.rfind("0.00"));
    ASSERT_EQ(run.out.substr(0, fixed.size()), fixed) << run.out;
    EXPECT_TRUE(std::regex_match(run.out.substr(fixed.size()), std::regex("[0-9]+\\.[0-9]{2} s\n"))) << run.out;
}

TEST(BenchDriver, BadUsageFailsWithAMessage) {
    TempFolder logs;
    for (const char* arguments : {"", "--passes", "--passes ten x", "--passes 4294967296 x", "--frobnicate x"}) {
        SCOPED_TRACE(arguments);
        const DriverRun run = RunDriver(arguments, logs / "err");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(test::ReadFile(logs / "err").find("usage: purgix-bench"), std::string::npos);
    }
}

}  // namespace
}  // namespace purgix
