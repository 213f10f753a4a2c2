// The small files of a pass written on several threads get exactly the bytes
// they get on one: each file's seed is the calendar second of its turn.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/api/shred_job.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::FaultyFileSystem;
using test::FsCall;
using test::ReadFile;
using test::ScriptedHost;
using test::TempFolder;
using test::WriteFile;

// A new second at every reading, so that every file of every pass has a
// seed of its own and a seed taken out of turn shows.
class TickingClock final : public Clock {
public:
    std::int64_t CalendarSeconds() const override { return ++seconds; }
    WallTime WallNow() const override { return {}; }
    std::chrono::steady_clock::time_point SteadyNow() const override { return {}; }
    mutable std::int64_t seconds = 1'700'000'000;
};

struct Outcome {
    std::map<std::string, std::string> contents;
    std::uint64_t characters = 0;
};

// The job over a folder of small files and one large one, with every name
// kept (renames and deletions refused) so that what the passes wrote stays.
Outcome ShredWithWriters(std::size_t threads) {
    TempFolder dir;
    for (int i = 0; i < 40; ++i) WriteFile(dir / ("f" + std::to_string(i)), std::string(i * 97, '.'));
    WriteFile(dir / "large", std::string(std::size_t{3} << 20, '.'));
    ScriptedHost host;
    FaultyFileSystem fs;
    fs.Fail(FsCall::Rename, 1, EPERM, true);
    fs.Fail(FsCall::Unlink, 1, EPERM, true);
    TickingClock clock;
    JobOptions options;
    options.clock = &clock;
    options.writerThreads = threads;
    std::uint32_t passes = 10;
    const JobReport report = ShredFolder(host, fs, dir.path(), passes, options);
    Outcome outcome;
    outcome.characters = report.charactersWritten;
    for (int i = 0; i < 40; ++i) outcome.contents["f" + std::to_string(i)] = ReadFile(dir / ("f" + std::to_string(i)));
    outcome.contents["large"] = ReadFile(dir / "large");
    return outcome;
}

TEST(PassWriters, ThreadsWriteTheSameBytesAsOneThread) {
    const Outcome one = ShredWithWriters(0);
    const Outcome four = ShredWithWriters(4);
    EXPECT_EQ(one.characters, four.characters);
    ASSERT_EQ(one.contents.size(), four.contents.size());
    for (const auto& [name, content] : one.contents) {
        EXPECT_EQ(content.size(), four.contents.at(name).size()) << name;
        EXPECT_TRUE(content == four.contents.at(name)) << name;
    }
}

}  // namespace
}  // namespace purgix
