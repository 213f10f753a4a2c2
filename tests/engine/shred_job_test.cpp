#include "engine/api/shred_job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "engine/util/letter_generator.h"
#include "engine/passes/overwrite_pass.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/scripted_host.h"
#include "support/job_fixture.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

using test::Exists;
using test::FakeClock;
using test::FaultyFileSystem;
using test::FsCall;
using test::HostCall;
using test::ReadFile;
using test::ScriptedHost;
using test::TempFolder;
using test::WriteFile;

bool AllLetters(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Characters P passes write over a file that held L before the job.
std::uint64_t CharactersOver(std::uint64_t length, std::uint64_t passes, std::uint64_t firstPass = 1) {
    std::uint64_t total = 0;
    for (std::uint64_t k = firstPass; k <= passes; ++k) total += length + k;
    return total;
}

// The host was told the end once, with these figures.
void ExpectEnd(const ScriptedHost& host, std::uint64_t files, std::uint64_t characters, double seconds) {
    ASSERT_EQ(host.ends, 1);
    ASSERT_TRUE(host.end.has_value());
    EXPECT_TRUE(host.end->started);
    EXPECT_EQ(host.end->filesDestroyed, files);
    EXPECT_EQ(host.end->charactersWritten, characters);
    EXPECT_DOUBLE_EQ(host.end->seconds, seconds);
}

// Whether, for every step of the bar, a look for a stop came since the step
// before, and before the file of the step was shown.
bool LooksForAStopBeforeEachFile(const std::vector<std::string>& transcript) {
    bool looked = false;
    bool shownAfterLook = false;
    int steps = 0;
    for (const std::string& event : transcript) {
        if (event == "check") looked = true;
        if (event == "position" && looked) shownAfterLook = true;
        if (event != "step") continue;
        if (!shownAfterLook) return false;
        looked = shownAfterLook = false;
        ++steps;
    }
    return steps > 0;
}

// The files shown while the job read them back, in turn (the read back is
// first shown with the last file of the passes).
std::vector<std::string> FilesReadBack(const ScriptedHost& host) {
    std::vector<std::string> files;
    const auto& stages = host.progress.stages;
    const auto first = std::find(stages.begin(), stages.end(), JobPosition::Stage::ReadBack);
    // A file is shown again as more of it is read.
    for (auto i = first == stages.end() ? stages.size() : (first - stages.begin()) + 1; i < stages.size(); ++i)
        if (files.empty() || files.back() != host.progress.positions[i].second)
            files.push_back(host.progress.positions[i].second);
    return files;
}

// Changes the current directory for one test.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& path) {
        char buffer[PATH_MAX];
        if (::getcwd(buffer, sizeof buffer) != nullptr) saved_ = buffer;
        EXPECT_EQ(::chdir(path.c_str()), 0);
    }
    ~ScopedCurrentDirectory() {
        if (!saved_.empty()) {
            EXPECT_EQ(::chdir(saved_.c_str()), 0);
        }
    }

private:
    std::string saved_;
};

// Every job of these tests takes 3.25 s by the wall clock, at 3 passes asked for.
class ShredJobTest : public test::JobTest {
protected:
    ShredJobTest() : JobTest({.started = {1000, 500}, .ended = {1003, 750}, .passes = 3}) {}
};

// The suites, named by what they show: the passes and what they write; what
// is a target; the stop question and Cancel; the removal; the windows served
// while the job runs.
using ShredPasses = ShredJobTest;
using ShredTargets = ShredJobTest;
using ShredStop = ShredJobTest;
using ShredRemove = ShredJobTest;
using ShredServesWindows = ShredJobTest;

TEST_F(ShredPasses, TwoFilesAtThreePassesRunTenPasses) {
    const std::string a = MakeFile("a", 100);
    const std::string b = MakeFile("b", 0);
    const JobReport report = RunFiles({a, b});

    EXPECT_EQ(report.passes, 10u);
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::End}));
    EXPECT_EQ(host.ConfirmedCount(), 2u);
    ExpectEnd(host, 2, 1055, 3.25);
    EXPECT_EQ(host.progress.low, 0);
    EXPECT_EQ(host.progress.high, 20);
    EXPECT_EQ(host.progress.step, 1);
    EXPECT_EQ(host.progress.steps, 20);
    // A look for a stop before each target of each pass; only "a" is read
    // back ("b" has nothing to read).
    EXPECT_TRUE(LooksForAStopBeforeEachFile(host.transcript));
    EXPECT_EQ(FilesReadBack(host), std::vector{a});
    EXPECT_EQ(host.progress.created, 1);
    EXPECT_EQ(host.progress.destroyed, 1);
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_FALSE(Exists(dir / kScratchName));
    EXPECT_EQ(report.ending, JobReport::Ending::Completed);
    EXPECT_EQ(report.charactersWritten, 1055u);
    EXPECT_EQ(report.filesDestroyed, 2u);
    EXPECT_EQ(host.waitCursorDepth, 0);
}

// Each pass looks at each file once, for its length at that pass: where the
// file was opened for the pass, that look was the open's; the last pass also
// looks at what it left, which the removal compares. Held small files are
// looked at on the writer threads, large ones and files opened again at
// every pass on the job's.
TEST_F(ShredPasses, EachPassLooksAtEachFileOnce) {
    struct Case {
        const char* label;
        bool hold;
    };
    for (const Case c : {Case{"held", true}, Case{"opened again", false}}) {
        SCOPED_TRACE(c.label);
        MakeFile("small a", 3000);
        MakeFile("small b", 10);
        MakeFile("large", (std::size_t{1} << 20) + 5);
        FaultyFileSystem counting;
        host = ScriptedHost();
        clock.wallReadings = {{1000, 0}, {1002, 0}};
        options.holdTargetsOpen = c.hold;
        options.readBack = false;
        // The system's protected folders are looked at too, before the
        // count; only the targets' looks are counted here.
        options.preserveRoot = false;
        const JobReport report = ShredFolder(host, counting, dir.path(), 10, options);
        EXPECT_EQ(report.filesDestroyed, 3u);
        // Opened again, a file is looked at by its open alone, but at the
        // last pass.
        EXPECT_EQ(counting.Calls(FsCall::StatOpen), c.hold ? 3 * 10 : 3 * 1);
    }
}

// The phases in order: the count under the wait cursor, then the window;
// in each pass, for every file, a look for a stop before the file is shown,
// and the step before it is overwritten; after the passes, the read back,
// shown as its own stage without steps and with a look for a stop; the
// removal under the wait cursor; the end told while the window still shows.
TEST_F(ShredPasses, PhasesComeInOrder) {
    const std::string a = MakeFile("a", 10);
    // Stepped before the overwrite: at step k, pass k has not written yet.
    host.onStep = [&](int step) { EXPECT_EQ(ReadFile(a).size(), 10u + step - 1); };
    passes = 10;
    RunFiles({a});

    using Events = std::vector<std::string>;
    const Events& t = host.transcript;
    ASSERT_GE(t.size(), 8u);
    EXPECT_EQ(Events(t.begin(), t.begin() + 4), (Events{"wait on", "wait off", "count", "progress"}));
    EXPECT_EQ(Events(t.end() - 4, t.end()), (Events{"wait on", "wait off", "end", "progress destroyed"}));
    EXPECT_EQ(std::count(t.begin(), t.end(), "step"), 10);
    EXPECT_TRUE(LooksForAStopBeforeEachFile(t));
    // Between the last step and the removal: the read back shown, and a look
    // for a stop.
    const auto lastStep = std::find(t.rbegin(), t.rend(), "step").base();
    const Events readBack(lastStep, t.end() - 4);
    EXPECT_NE(std::find(readBack.begin(), readBack.end(), "position"), readBack.end());
    EXPECT_NE(std::find(readBack.begin(), readBack.end(), "check"), readBack.end());
    EXPECT_EQ(host.ConfirmedCount(), 1u);

    // Each pass is shown before its file; a new pass with the file of the pass before.
    using Position = std::pair<std::uint64_t, std::string>;
    const auto& positions = host.progress.positions;
    const auto& stages = host.progress.stages;
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions[0], Position(1, ""));
    std::uint64_t shownPass = 1;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (stages[i] != JobPosition::Stage::Pass) continue;
        EXPECT_GE(positions[i].first, shownPass) << "passes come in order";
        if (positions[i].first > shownPass) {
            EXPECT_EQ(positions[i], Position(positions[i].first, a));
        }
        shownPass = positions[i].first;
    }
    EXPECT_EQ(shownPass, 10u);
    // Then the read back, as its own stage after every pass, with the file it reads.
    const auto firstReadBack = std::find(stages.begin(), stages.end(), JobPosition::Stage::ReadBack);
    ASSERT_NE(firstReadBack, stages.end());
    EXPECT_TRUE(std::all_of(firstReadBack, stages.end(), [](auto s) { return s == JobPosition::Stage::ReadBack; }));
    EXPECT_EQ(positions.back(), Position(10, a));
}

// An empty file has nothing to cover: no letters, no seed, and it goes.
TEST_F(ShredPasses, EmptyFileIsNeverSeeded) {
    const std::string empty = MakeFile("empty", 0);
    const JobReport report = RunFiles({empty});
    EXPECT_EQ(clock.calendarReads, 0);
    EXPECT_EQ(report.charactersWritten, 0u);
    EXPECT_EQ(report.filesDestroyed, 1u);
    EXPECT_FALSE(Exists(empty));
}

TEST_F(ShredPasses, PassCountAboveTheMinimumIsKept) {
    const std::string a = MakeFile("a", 5);
    passes = 25;
    const JobReport report = RunFiles({a});
    EXPECT_EQ(report.passes, 25u);
    EXPECT_EQ(host.ConfirmedCount(), 1u);
    std::vector<std::uint64_t> expected;
    for (std::uint64_t p = 1; p <= 25; ++p) expected.push_back(p);
    EXPECT_EQ(host.progress.Passes(), expected);
    EXPECT_EQ(host.progress.stages.back(), JobPosition::Stage::ReadBack);
    EXPECT_EQ(host.progress.high, 25);
    EXPECT_EQ(report.charactersWritten, CharactersOver(5, 25));
}

TEST_F(ShredTargets, CancelAtTheConfirmationTouchesNothing) {
    const std::string a = MakeFile("a", 100);
    MakeFile("b", 7);
    host.countAnswer = false;
    passes = 0;
    const JobReport report = RunFiles({a, dir / "b"});
    EXPECT_EQ(report.passes, 10u);
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::End}));
    EXPECT_FALSE(host.end->started);
    EXPECT_EQ(host.progress.created, 0);
    EXPECT_EQ(ReadFile(a), std::string(100, '.'));
    EXPECT_EQ(ReadFile(dir / "b"), std::string(7, '.'));
    EXPECT_EQ(fs.Calls(FsCall::Open), 0);
    EXPECT_EQ(report.ending, JobReport::Ending::Declined);
}

TEST_F(ShredTargets, FolderOfOnlySubfoldersHandlesNothing) {
    MakeFolder("one");
    MakeFolder("two");
    WriteFile(dir / "two/inside", "keep");
    RunFolder();
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::End}));
    EXPECT_EQ(host.ConfirmedCount(), 0u);
    ExpectEnd(host, 0, 0, 3.25);
    EXPECT_EQ(host.progress.low, 0);
    EXPECT_EQ(host.progress.high, 0);
    EXPECT_EQ(host.progress.steps, 0);
    // Folders are no targets: nothing is visited in the passes.
    EXPECT_EQ(host.progress.stopChecks, 0);
    EXPECT_EQ(ReadFile(dir / "two/inside"), "keep");
}

TEST_F(ShredTargets, FolderJobTakesOnlyTheFilesDirectlyInIt) {
    MakeFile("a", 10);
    MakeFile(".hidden", 3);
    MakeFolder("sub");
    WriteFile(dir / "sub/deep", "keep");
    const JobReport report = RunFolder();
    EXPECT_EQ(host.ConfirmedCount(), 2u);
    EXPECT_EQ(host.progress.steps, 20);
    EXPECT_TRUE(LooksForAStopBeforeEachFile(host.transcript));
    EXPECT_EQ(FilesReadBack(host).size(), 2u);
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_FALSE(Exists(dir / ".hidden"));
    EXPECT_EQ(ReadFile(dir / "sub/deep"), "keep");
    EXPECT_EQ(report.charactersWritten, CharactersOver(10, 10) + CharactersOver(3, 10));
    ExpectEnd(host, 2, report.charactersWritten, 3.25);
    // Targets are shown as the folder's path, one "/", and the name.
    EXPECT_NE(std::find_if(host.progress.positions.begin(), host.progress.positions.end(),
                           [&](const auto& p) { return p.second == dir / "a"; }),
              host.progress.positions.end());
}

TEST_F(ShredTargets, ReadOnlyTargetIsMadeWritableAndRemoved) {
    const std::string a = MakeFile("a", 20);
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    int checked = 0;
    host.onStep = [&](int) {
        struct stat st {};
        ASSERT_EQ(::stat(a.c_str(), &st), 0);
        EXPECT_TRUE(st.st_mode & S_IWUSR);
        EXPECT_EQ(st.st_mode & 077, 044u);
        ++checked;
    };
    const JobReport report = RunFiles({a});
    EXPECT_EQ(checked, 10);
    // Held open from the first pass to its removal, it is made writable once.
    EXPECT_EQ(fs.Calls(FsCall::ClearReadOnly), 1);
    EXPECT_EQ(report.charactersWritten, CharactersOver(20, 10));
    EXPECT_FALSE(Exists(a));
}

// A Cancel click while file 1 is written is seen before file 2.
TEST_F(ShredStop, StopPromptComesBeforeTheNextTarget) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Yes" : "No");
        TempFolder local;
        const std::vector<std::string> paths = {local / "1", local / "2", local / "3"};
        for (const std::string& p : paths) WriteFile(p, std::string(50, '.'));
        ScriptedHost scripted;
        FaultyFileSystem files;
        scripted.stopAnswers = {stop};
        scripted.onStep = [&](int step) {
            if (step == 1) scripted.stopRequested = true;
        };
        clock.wallReadings = {{1000, 500}, {1003, 750}};
        passes = 10;
        const JobReport report = ShredFileList(scripted, files, paths, passes, options);

        // One click, one question, which came at the second check, before
        // file 2 was touched.
        EXPECT_EQ(scripted.Kinds(), (std::vector{HostCall::Count, HostCall::Stop, HostCall::End}));
        const auto prompted = std::find(scripted.transcript.begin(), scripted.transcript.end(), "stop");
        EXPECT_EQ(std::count(scripted.transcript.begin(), prompted, "check"), 2);
        EXPECT_EQ(std::count(scripted.transcript.begin(), prompted, "step"), 1);
        if (stop) {
            EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
            ExpectEnd(scripted, 0, 51, 3.25);
            EXPECT_TRUE(AllLetters(ReadFile(paths[0])));
            EXPECT_EQ(ReadFile(paths[1]), std::string(50, '.'));
            EXPECT_EQ(ReadFile(paths[2]), std::string(50, '.'));
            EXPECT_EQ(files.Calls(FsCall::Rename) + files.Calls(FsCall::Unlink), 0);
        } else {
            EXPECT_EQ(report.ending, JobReport::Ending::Completed);
            EXPECT_EQ(scripted.progress.steps, 30);
            ExpectEnd(scripted, 3, 3 * CharactersOver(50, 10), 3.25);
            for (const std::string& p : paths) EXPECT_FALSE(Exists(p));
        }
    }
}

// What a stop leaves, told after the summary: a stop before the third file
// of the first pass leaves the first two overwritten and the others as they
// were; a stop in the second pass leaves every one overwritten; a stop while
// the first pass writes a large file leaves it partly written.
TEST_F(ShredStop, TheStopStatesSayHowFarThePassesWent) {
    using State = JobReport::StopStates::State;
    struct Case {
        const char* name;
        int stopAfterStep;  // 0: while the large first file is written
        std::vector<State> states;
    };
    const Case cases[] = {
        {"first pass, before the third",
         2,
         {State::Overwritten, State::Overwritten, State::NotReached, State::NotReached}},
        {"second pass", 6, {State::Overwritten, State::Overwritten, State::Overwritten, State::Overwritten}},
        {"inside the first file", 0, {State::PartlyWritten, State::NotReached, State::NotReached, State::NotReached}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder local;
        const std::string old(c.stopAfterStep == 0 ? 3 << 20 : 50, '.');
        std::vector<std::string> paths;
        for (const char* name : {"a", "b", "c", "d"}) {
            paths.push_back(local / name);
            WriteFile(paths.back(), old);
        }
        ScriptedHost scripted;
        FaultyFileSystem files;
        JobOptions stopping = options;
        stopping.drainInterval = std::chrono::milliseconds(0);
        scripted.stopAnswers = {true};
        scripted.onStep = [&](int step) {
            if (step == c.stopAfterStep) scripted.stopRequested = true;
        };
        // A large file is stopped between its blocks.
        if (c.stopAfterStep == 0) scripted.onDrain = [&](int) { scripted.stopRequested = true; };
        const JobReport report = ShredFileList(scripted, files, paths, passes, stopping);
        ASSERT_EQ(report.ending, JobReport::Ending::Stopped);
        JobReport::StopStates expected;
        for (std::size_t i = 0; i < paths.size(); ++i) expected.Add(c.states[i], paths[i]);
        EXPECT_EQ(report.stopStates.counts, expected.counts);
        EXPECT_EQ(report.stopStates.firstPaths, expected.firstPaths);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const std::string now = ReadFile(paths[i]);
            switch (c.states[i]) {
                case State::NotReached: EXPECT_EQ(now, old) << paths[i]; break;
                case State::Overwritten: EXPECT_TRUE(AllLetters(now)) << paths[i]; break;
                case State::PartlyWritten:
                    EXPECT_TRUE(now[0] >= 'A' && now[0] <= 'Z') << paths[i];
                    EXPECT_EQ(now.back(), '.') << paths[i] << ": the end still holds the old data";
                    break;
                case State::kStates: break;
            }
        }
        EXPECT_TRUE(report.leftAlone.empty());
    }
}

TEST_F(ShredStop, StopBeforeTheFirstEntryEndsAtOnce) {
    MakeFile("a", 5);
    host.stopRequested = true;  // seen at the first entry, whatever it is
    host.stopAnswers = {true};
    const JobReport report = RunFolder();
    EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
    EXPECT_EQ(host.progress.stopChecks, 1);
    EXPECT_EQ(host.progress.steps, 0);
    EXPECT_EQ(ReadFile(dir / "a"), std::string(5, '.'));
    ExpectEnd(host, 0, 0, 3.25);
}

TEST_F(ShredStop, CancelDuringTheLastFileGetsNoPrompt) {
    const std::string a = MakeFile("a", 5);
    const std::string b = MakeFile("b", 5);
    host.onStep = [&](int step) {
        if (step == 20) host.stopRequested = true;
    };
    options.readBack = false;  // with it, the read back asks (see ShredReadBackStop)
    const JobReport report = RunFiles({a, b});
    EXPECT_EQ(host.CountOf(HostCall::Stop), 0);
    EXPECT_EQ(report.ending, JobReport::Ending::Completed);
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
}

TEST_F(ShredStop, CancelAtAnOpenFailureEndsTheJobAtOnce) {
    const std::string a = MakeFile("a", 10);
    const std::string locked = MakeFile("locked", 10);
    const std::string b = MakeFile("b", 10);
    fs.FailFor(FsCall::Open, locked, EACCES);
    host.goOnAnswers = {false};
    const JobReport report = RunFiles({a, locked, b});
    EXPECT_EQ(report.ending, JobReport::Ending::Cancelled);
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::OpenFailure, HostCall::End}));
    EXPECT_EQ(host.PathsOf(HostCall::OpenFailure), std::vector{locked});
    ExpectEnd(host, 0, 11, 3.25);
    EXPECT_EQ(host.end->ending, JobReport::Ending::Cancelled);
    EXPECT_TRUE(AllLetters(ReadFile(a)));
    EXPECT_EQ(ReadFile(b), std::string(10, '.'));
    EXPECT_EQ(fs.Calls(FsCall::Rename) + fs.Calls(FsCall::Unlink), 0);
    EXPECT_EQ(host.progress.destroyed, 1);
}

// Cancel is the person's last word: a click while what was written before
// is committed asks nothing more, and the job ends as cancelled.
TEST_F(ShredStop, AClickAfterCancelAtAnOpenFailureAsksNoStop) {
    const std::string a = MakeFile("a", 10);
    const std::string locked = MakeFile("locked", 10);
    fs.FailFor(FsCall::Open, locked, EACCES);
    host.goOnAnswers = {false};
    options.drainInterval = std::chrono::milliseconds(0);
    // The first commit is of `a`, after the Cancel: it waits here until the
    // windows were served after the click.
    std::atomic<bool> committing{false};
    std::atomic<bool> servedAfterClick{false};
    fs.onCall = [&](FsCall call) {
        if ((call != FsCall::SyncData && call != FsCall::SyncFileSystem) || committing.exchange(true)) return;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!servedAfterClick && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    host.onDrain = [&](int) {
        if (!committing) return;
        if (host.stopRequested) servedAfterClick = true;
        host.stopRequested = true;
    };
    const JobReport report = RunFiles({a, locked});
    fs.onCall = nullptr;

    EXPECT_TRUE(servedAfterClick);
    EXPECT_EQ(report.ending, JobReport::Ending::Cancelled);
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::OpenFailure, HostCall::End}));
    EXPECT_TRUE(AllLetters(ReadFile(a)));
    EXPECT_EQ(fs.Calls(FsCall::Rename) + fs.Calls(FsCall::Unlink), 0);
}

// Targets that are not held open are opened again, checked and written on
// the writer threads; an open failure there is still asked about on the
// job's thread, once, in the targets' order. OK leaves that target alone
// for the whole job; Cancel ends it once the files handed over with it are
// written (the one after it here), and nothing is renamed or deleted.
TEST_F(ShredStop, OpenFailuresOfTargetsOpenedOnTheWritersAreAskedInOrder) {
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "OK" : "Cancel");
        const std::string a = MakeFile("a", 10);
        const std::string locked = MakeFile("locked", 10);
        const std::string b = MakeFile("b", 10);
        const std::string gone = MakeFile("gone", 10);
        FaultyFileSystem counting;
        counting.FailFor(FsCall::Open, locked, EACCES);
        counting.FailFor(FsCall::Open, gone, ENOENT);
        std::atomic<int> opensElsewhere = 0;
        const std::thread::id job = std::this_thread::get_id();
        counting.onCall = [&](FsCall call) {
            if (call == FsCall::Open && std::this_thread::get_id() != job) ++opensElsewhere;
        };
        host = ScriptedHost();
        clock.wallReadings = {{1000, 0}, {1002, 0}};
        host.goOnAnswers = {goOn, goOn};
        options.holdTargetsOpen = false;
        const JobReport report = ShredFileList(host, counting, {a, locked, b, gone}, 10, options);
        counting.onCall = nullptr;
        EXPECT_GT(opensElsewhere.load(), 0) << "opened on the writer threads";
        if (goOn) {
            EXPECT_EQ(report.ending, JobReport::Ending::Completed);
            EXPECT_EQ(host.PathsOf(HostCall::OpenFailure), (std::vector{locked, gone}));
            EXPECT_EQ(report.filesDestroyed, 2u);
            EXPECT_EQ(report.charactersWritten, 2 * CharactersOver(10, 10));
            EXPECT_FALSE(Exists(a));
            EXPECT_FALSE(Exists(b));
            EXPECT_EQ(ReadFile(locked), std::string(10, '.'));
        } else {
            EXPECT_EQ(report.ending, JobReport::Ending::Cancelled);
            EXPECT_EQ(host.PathsOf(HostCall::OpenFailure), std::vector{locked}) << "asked no more once cancelled";
            EXPECT_EQ(report.filesDestroyed, 0u);
            EXPECT_EQ(report.charactersWritten, 2u * 11);
            EXPECT_TRUE(AllLetters(ReadFile(a)));
            EXPECT_TRUE(AllLetters(ReadFile(b)));
            EXPECT_EQ(ReadFile(locked), std::string(10, '.'));
            EXPECT_EQ(counting.Calls(FsCall::Rename) + counting.Calls(FsCall::Unlink), 0);
        }
        std::vector<std::string> left;
        for (const LeftAlone& l : report.leftAlone) left.push_back(l.path);
        if (goOn) {
            EXPECT_EQ(left, (std::vector{locked, gone}));
        }
        ::unlink(a.c_str()), ::unlink(locked.c_str()), ::unlink(b.c_str()), ::unlink(gone.c_str());
    }
}

// OK at the prompt skips the target for the whole job: asked once, never
// written, renamed or deleted, and named after the summary.
TEST_F(ShredStop, OkAtAnOpenFailureLeavesThatTargetAlone) {
    const std::string locked = MakeFile("locked", 10);
    const std::string a = MakeFile("a", 10);
    fs.FailFor(FsCall::Open, locked, EACCES);
    const JobReport report = RunFiles({locked, a});
    EXPECT_EQ(report.ending, JobReport::Ending::Completed);
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::OpenFailure, HostCall::End}));
    EXPECT_EQ(host.PathsOf(HostCall::OpenFailure), std::vector{locked});
    ExpectEnd(host, 1, CharactersOver(10, 10), 3.25);
    ASSERT_EQ(host.end->leftAlone.size(), 1u);
    EXPECT_EQ(host.end->leftAlone[0].path, locked);
    EXPECT_EQ(ReadFile(locked), std::string(10, '.'));
    EXPECT_FALSE(Exists(a));
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].path, locked);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::CouldNotOpen);
}

TEST_F(ShredTargets, FileAddedDuringThePassesIsNoTarget) {
    MakeFile("a", 10);
    host.onStep = [&](int step) {
        if (step == 1) WriteFile(dir / "late", std::string(7, '.'));
    };
    const JobReport report = RunFolder();
    EXPECT_EQ(host.ConfirmedCount(), 1u);
    EXPECT_EQ(host.progress.high, 10);
    EXPECT_EQ(host.progress.steps, 10);
    EXPECT_EQ(report.charactersWritten, CharactersOver(10, 10));
    ExpectEnd(host, 1, report.charactersWritten, 3.25);
    EXPECT_EQ(ReadFile(dir / "late"), std::string(7, '.'));
}

TEST_F(ShredRemove, TargetThatCannotBeRemovedStaysUnderItsNameAndIsNotCounted) {
    const std::string a = MakeFile("a", 10);
    const std::string b = MakeFile("b", 10);
    fs.FailFor(FsCall::Rename, a, EPERM);
    fs.FailFor(FsCall::Unlink, a, EPERM);
    const JobReport report = RunFiles({a, b});
    EXPECT_EQ(ReadFile(a).size(), 20u);
    EXPECT_TRUE(AllLetters(ReadFile(a)));
    EXPECT_FALSE(Exists(b));
    EXPECT_FALSE(Exists(dir / kScratchName));
    EXPECT_EQ(report.filesDestroyed, 1u);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].reason, LeftReason::CouldNotDelete);
}

// A target renamed to the scratch name that cannot be deleted there gets its
// own name back; the next target can then use the scratch name too.
TEST_F(ShredRemove, ScratchNameThatCannotBeDeletedGivesTargetsTheirNamesBack) {
    const std::string a = MakeFile("a", 10);
    const std::string b = MakeFile("b", 10);
    fs.FailFor(FsCall::Unlink, dir / kScratchName, EPERM);
    const JobReport report = RunFiles({a, b});
    EXPECT_EQ(ReadFile(a).size(), 20u);
    EXPECT_EQ(ReadFile(b).size(), 20u);
    EXPECT_FALSE(Exists(dir / kScratchName));
    EXPECT_EQ(report.filesDestroyed, 0u);
    EXPECT_EQ(report.leftAlone.size(), 2u);
}

// Files of the scratch name that are not targets are never touched, in the
// targets' folder or in the current directory.
TEST_F(ShredRemove, ExistingScratchFilesSurvive) {
    TempFolder elsewhere;
    WriteFile(dir / kScratchName, "mine");
    WriteFile(elsewhere / kScratchName, "mine too");
    ScopedCurrentDirectory cwd(elsewhere.path());
    const std::string a = MakeFile("a", 10);
    const JobReport report = RunFiles({a});
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadFile(dir / kScratchName), "mine");
    EXPECT_EQ(ReadFile(elsewhere / kScratchName), "mine too");
    EXPECT_EQ(report.filesDestroyed, 1u);

    // A folder job renames in the chosen folder, not the current directory.
    TempFolder chosen;
    WriteFile(chosen / "b", "data");
    ShredFolder(host, fs, chosen.path(), passes, options);
    EXPECT_FALSE(Exists(chosen / "b"));
    EXPECT_EQ(ReadFile(elsewhere / kScratchName), "mine too");
}

// Links, pipes and folders directly in the chosen folder are no targets:
// not counted, not asked about, not touched; what a link points at never.
TEST_F(ShredTargets, OnlyRegularFilesOfTheFolderAreTargets) {
    TempFolder outside;
    WriteFile(outside / "precious", "precious");
    ASSERT_EQ(::mkdir((outside / "folder").c_str(), 0700), 0);
    WriteFile(outside / "folder/inner", "inner");
    ASSERT_EQ(::symlink((outside / "precious").c_str(), (dir / "file-link").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "folder").c_str(), (dir / "folder-link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const JobReport report = RunFolder();
    EXPECT_EQ(report.targetCount, 0u);
    EXPECT_EQ(report.filesDestroyed, 0u);
    EXPECT_EQ(report.charactersWritten, 0u);
    EXPECT_TRUE(report.leftAlone.empty());
    EXPECT_TRUE(Exists(dir / "file-link"));
    EXPECT_TRUE(Exists(dir / "folder-link"));
    EXPECT_TRUE(Exists(dir / "pipe"));
    EXPECT_EQ(ReadFile(outside / "precious"), "precious");
    EXPECT_EQ(ReadFile(outside / "folder/inner"), "inner");
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::End}));
}

TEST_F(ShredServesWindows, RunsWithoutAProgressWindow) {
    const std::string a = MakeFile("a", 10);
    host.canCreateProgress = false;
    const JobReport report = RunFiles({a});
    EXPECT_EQ(report.ending, JobReport::Ending::Completed);
    EXPECT_FALSE(Exists(a));
    ExpectEnd(host, 1, CharactersOver(10, 10), 3.25);
}

TEST_F(ShredPasses, BarRangeIsSixtyFourBits) {
    const std::string a = MakeFile("a", 1);
    const std::string b = MakeFile("b", 1);
    passes = UINT32_MAX;
    host.stopRequested = true;
    host.stopAnswers = {true};
    RunFiles({a, b});
    EXPECT_EQ(host.progress.high, 2 * static_cast<std::int64_t>(UINT32_MAX));
}

// Windows are served while a large file is written, paced by the steady
// clock; none of this is timed: the test moves the clock itself.
// Renaming and deleting many files takes a while too: the window is served
// between files at the drain interval, with no stop request taken.
TEST_F(ShredServesWindows, RemovalKeepsTheWindowServed) {
    // A millisecond passes at every reading of the steady clock.
    class Ticking final : public Clock {
    public:
        std::int64_t CalendarSeconds() const override { return 1'700'000'000; }
        WallTime WallNow() const override { return {}; }
        std::chrono::steady_clock::time_point SteadyNow() const override { return now += std::chrono::milliseconds(1); }
        mutable std::chrono::steady_clock::time_point now{};
    } ticking;
    for (int i = 0; i < 40; ++i) MakeFile("f" + std::to_string(i), 10);
    options.clock = &ticking;
    options.drainInterval = std::chrono::milliseconds(5);
    // The removal shows the wait cursor; drains while a commit of the passes
    // runs are not its concern here.
    int drainsWhileRemoving = 0;
    int stopChecksAtRemoval = -1;
    host.onDrain = [&](int) {
        if (host.waitCursorDepth == 0) return;
        if (drainsWhileRemoving++ == 0) stopChecksAtRemoval = host.progress.stopChecks;
    };
    const JobReport report = RunFolder();
    EXPECT_EQ(report.filesDestroyed, 40u);
    EXPECT_GE(drainsWhileRemoving, 5);
    EXPECT_EQ(host.progress.stopChecks, stopChecksAtRemoval) << "no stop request taken while removing";
}

TEST_F(ShredServesWindows, LargeFileKeepsTheWindowsServed) {
    const std::string a = MakeFile("a", 3 * kOverwriteBlockSize);
    options.drainInterval = std::chrono::milliseconds(50);
    RunFiles({a});
    EXPECT_EQ(host.progress.drains, 0) << "the clock stood still: no need to drain";

    const std::string b = MakeFile("b", 3 * kOverwriteBlockSize);
    options.drainInterval = std::chrono::milliseconds(0);
    ScriptedHost served;
    clock.wallReadings = {{1000, 500}, {1003, 750}};
    ShredFileList(served, fs, {b}, passes, options);
    // Between the 4 blocks of every pass, and maybe while a commit runs.
    EXPECT_GE(served.progress.drains, 3 * 10);
    EXPECT_FALSE(Exists(b));
}

// The letters a stream seeded with `seed` begins with.
std::string Letters(std::uint32_t seed, std::size_t count) {
    std::string out(count, '\0');
    LetterGenerator(seed).Fill(out.data(), count);
    return out;
}

// A Cancel click while a large file is written is answered between two of
// its blocks. Yes stops there: what was written counts exactly and is
// committed, nothing is renamed or deleted. No goes on from the same place:
// the pass writes the same letters as a pass nobody stopped.
TEST_F(ShredStop, StopQuestionIsTakenBetweenTwoBlocksOfOneFile) {
    constexpr std::size_t kBlock = kOverwriteBlockSize;
    const std::size_t length = 3 * kBlock + 100;  // 4 blocks a pass
    struct Case {
        bool stop;
        int clickAtWrite;  // counted from 1 over the whole job
    };
    for (const Case c : {Case{true, 6}, Case{false, 38}}) {
        SCOPED_TRACE(c.stop ? "Yes in pass 2" : "No in pass 10");
        TempFolder local;
        const std::string path = local / "big";
        WriteFile(path, std::string(length, '.'));
        ScriptedHost scripted;
        FaultyFileSystem files;
        FakeClock seeds;
        JobOptions opts;
        opts.clock = &seeds;
        opts.drainInterval = std::chrono::milliseconds(0);  // served between every two blocks
        seeds.wallReadings = {{1000, 500}, {1003, 750}};
        // Every pass has a seed of its own, so that the bytes tell the passes apart.
        scripted.onStep = [&](int step) { seeds.calendarSeconds = 5000 + step; };
        int writes = 0;
        files.onCall = [&](FsCall call) {
            if (call == FsCall::Write && ++writes == c.clickAtWrite) scripted.stopRequested = true;
        };
        // Kept on the disk after the passes, so that the last pass can be read.
        files.FailFor(FsCall::Unlink, local / kScratchName, EACCES);
        files.FailFor(FsCall::Unlink, path, EACCES);
        scripted.stopAnswers = {c.stop};
        const JobReport report = ShredFileList(scripted, files, {path}, 10, opts);

        ASSERT_GE(scripted.calls.size(), 3u);
        EXPECT_EQ(scripted.calls[1].kind, HostCall::Stop);
        EXPECT_EQ(scripted.CountOf(HostCall::Stop), 1);
        const std::string content = ReadFile(path);
        if (c.stop) {
            // Pass 2 wrote two blocks over pass 1's letters, and stopped.
            EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
            EXPECT_EQ(writes, 6);
            EXPECT_EQ(scripted.progress.steps, 2);
            const std::uint64_t characters = CharactersOver(length, 1) + 2 * kBlock;
            EXPECT_EQ(report.charactersWritten, characters);
            EXPECT_EQ(scripted.Kinds(), (std::vector{HostCall::Count, HostCall::Stop, HostCall::End}));
            ExpectEnd(scripted, 0, characters, 3.25);
            EXPECT_EQ(content, Letters(5002, 2 * kBlock) + Letters(5001, length + 1).substr(2 * kBlock));
            // Pass 1's commit, and the commit of what pass 2 wrote.
            EXPECT_EQ(files.Calls(FsCall::SyncData), 2);
            EXPECT_EQ(files.Calls(FsCall::Rename) + files.Calls(FsCall::Unlink), 0);
        } else {
            EXPECT_EQ(report.ending, JobReport::Ending::Completed);
            EXPECT_EQ(writes, 40);
            EXPECT_EQ(report.charactersWritten, CharactersOver(length, 10));
            EXPECT_EQ(content, Letters(5010, length + 10));
            EXPECT_EQ(files.Calls(FsCall::SyncData), 10);
            ASSERT_EQ(report.leftAlone.size(), 1u);
            EXPECT_EQ(report.leftAlone[0].reason, LeftReason::CouldNotDelete);
        }
    }
}

// A click while a large file's commit runs is answered before the commit
// ends: the commit waits here until the windows were served after the click.
TEST_F(ShredStop, StopQuestionIsTakenWhileACommitRuns) {
    const std::string a = MakeFile("a", 2 * kOverwriteBlockSize);
    options.drainInterval = std::chrono::milliseconds(0);
    std::atomic<bool> committing{false};
    std::atomic<bool> answered{false};
    bool answeredInTime = false;
    fs.onCall = [&](FsCall call) {
        if (call != FsCall::SyncData || committing.exchange(true)) return;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!answered && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answeredInTime = answered;
    };
    bool clicked = false;
    host.onDrain = [&](int) {
        if (!committing) return;
        if (!clicked) {
            host.stopRequested = true;  // taken right after this drain
            clicked = true;
        } else if (!host.stopRequested) {
            answered = true;  // the drain after the question
        }
    };
    host.stopAnswers = {true};
    const JobReport report = RunFiles({a});

    EXPECT_TRUE(answeredInTime);
    EXPECT_EQ(report.ending, JobReport::Ending::Stopped);
    EXPECT_EQ(host.Kinds(), (std::vector{HostCall::Count, HostCall::Stop, HostCall::End}));
    // Pass 1 was whole and committed; no pass came after it.
    ExpectEnd(host, 0, CharactersOver(2 * kOverwriteBlockSize, 1), 3.25);
    EXPECT_EQ(host.progress.steps, 1);
    EXPECT_TRUE(Exists(a));
    EXPECT_EQ(fs.Calls(FsCall::Rename) + fs.Calls(FsCall::Unlink), 0);
}

}  // namespace
}  // namespace purgix
