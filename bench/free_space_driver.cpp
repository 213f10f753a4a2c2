// purgix-bench --free-space FOLDER [--decline] [--keep-journal] [--files-only]
//              [--helper PATH] [--stop-at MIB] [--stages]
//
// Wipes the free space of the file system holding FOLDER. Every question is
// answered OK (Cancel to the confirmation with --decline, No to the
// journal's with --keep-journal); --files-only neither asks about the
// journal nor tells the device. --stop-at asks to stop once the fill has
// written MIB mebibytes, and answers Yes. --stages prints each stage on
// standard error as it begins, with the monotonic clock's milliseconds
// ("stage writing 1234567"), and so the moment the stop was asked
// ("stop-asked MS") and the one the fill was closed and deleted
// ("given-back MS"), and its end ("ended MS", the space back). What was confirmed goes to standard error, the
// outcome to standard output, one line:
//   free-space ENDING written N checked N not-reached N leftovers-removed N seconds S
// then one line per journal left and per device told. Exit status 0 for a
// completed job, 1 for any other ending, 2 on bad usage.
#include "free_space_driver.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/api/free_space_job.h"
#include "engine/free_space/free_space_entry.h"
#include "engine/sys/file_system.h"

namespace purgix {
namespace {

std::uint64_t MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

const char* StageName(JobPosition::Stage stage) {
    switch (stage) {
        case JobPosition::Stage::Pass: return "pass";
        case JobPosition::Stage::ReadBack: return "read-back";
        case JobPosition::Stage::FillWriting: return "writing";
        case JobPosition::Stage::FillChecking: return "checking";
        case JobPosition::Stage::FillGivingBack: return "giving-back";
        case JobPosition::Stage::FillTelling: return "telling";
    }
    return "?";
}

const char* EndingName(FreeSpaceReport::Ending ending) {
    switch (ending) {
        case FreeSpaceReport::Ending::Refused: return "refused";
        case FreeSpaceReport::Ending::Declined: return "declined";
        case FreeSpaceReport::Ending::Completed: return "completed";
        case FreeSpaceReport::Ending::Stopped: return "stopped";
        case FreeSpaceReport::Ending::Failed: return "failed";
    }
    return "?";
}

const char* RefusalName(FreeSpaceRefusal why) {
    switch (why) {
        case FreeSpaceRefusal::NotAFolder: return "not-a-folder";
        case FreeSpaceRefusal::InMemory: return "in-memory";
        case FreeSpaceRefusal::ReadOnly: return "read-only";
        case FreeSpaceRefusal::TooLittle: return "too-little";
        case FreeSpaceRefusal::NotWritable: return "not-writable";
    }
    return "?";
}

// Shows nothing; prints the stages, and raises the stop request once.
class DriverProgress final : public JobProgress {
public:
    DriverProgress(bool stages, std::uint64_t stopAt) : stages_(stages), stopAt_(stopAt) {}
    void SetBarRange(std::int64_t, std::int64_t) override {}
    void SetBarStep(std::int64_t) override {}
    void ShowPosition(const JobPosition& position) override {
        if (stages_ && position.stage != shown_) Print(std::string("stage ") + StageName(position.stage));
        if (stages_ && position.stage == JobPosition::Stage::FillGivingBack && position.bytesDone > 0)
            Print("given-back");
        shown_ = position.stage;
        if (position.stage == JobPosition::Stage::FillWriting) written_ = position.bytesDone;
    }
    void StepBar() override {}
    bool TakeStopRequest() override {
        if (stopAt_ == 0 || asked_ || written_ < stopAt_) return false;
        asked_ = true;
        if (stages_) Print("stop-asked");
        return true;
    }
    void DrainMessages() override {}

private:
    static void Print(const std::string& what) {
        std::fprintf(stderr, "%s %llu\n", what.c_str(), static_cast<unsigned long long>(MonotonicMs()));
        std::fflush(stderr);
    }
    bool stages_;
    std::uint64_t stopAt_;
    JobPosition::Stage shown_ = JobPosition::Stage::Pass;
    std::uint64_t written_ = 0;
    bool asked_ = false;
};

class AnswerOk final : public FreeSpaceHost {
public:
    void TellFreeSpaceRefused(const std::string& folder, FreeSpaceRefusal why) override {
        std::fprintf(stderr, "refused %s: %s\n", folder.c_str(), RefusalName(why));
    }
    bool ConfirmFreeSpace(const FreeSpaceToConfirm& what) override {
        std::fprintf(
            stderr, "confirm %s on %s (%s, %s): free %llu reserved-for-root %llu%s%s%s%s leftover-fill-files %llu\n",
            what.folder.c_str(), what.place.mountPoint.c_str(), what.place.device.c_str(), what.place.type.c_str(),
            static_cast<unsigned long long>(what.freeBytes), static_cast<unsigned long long>(what.reservedForRoot),
            what.namedFill ? " named-fill" : "", what.snapshots ? " snapshots" : "", what.flash ? " flash" : "",
            what.namesStayInFolders ? " names-stay-in-folders" : "",
            static_cast<unsigned long long>(what.leftoverFillFiles));
        return !decline;
    }
    bool ConfirmJournalErase(const std::vector<JournalPlace>& places) override {
        for (const JournalPlace& place : places)
            std::fprintf(stderr, "erase the journal of %s?\n", place.mountPoint.c_str());
        return !keepJournal;
    }
    bool ConfirmStop() override { return true; }
    void TellFreeSpaceEnd(const FreeSpaceReport& report) override { (void)report; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    std::unique_ptr<JobProgress> CreateProgress() override { return std::make_unique<DriverProgress>(stages, stopAt); }

    bool decline = false;
    bool keepJournal = false;
    bool stages = false;
    std::uint64_t stopAt = 0;
};

int BadUsage(const std::string& why) {
    std::fprintf(stderr,
                 "purgix-bench: %s\nusage: purgix-bench --free-space FOLDER [--decline] [--keep-journal] "
                 "[--files-only] [--helper PATH] [--stop-at MIB] [--stages]\n",
                 why.c_str());
    return 2;
}

}  // namespace

int RunFreeSpaceJob(int argc, char** argv) {
    AnswerOk host;
    JobOptions options;
    JobHooks hooks;
    std::string folder;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--decline") host.decline = true;
        else if (arg == "--keep-journal") host.keepJournal = true;
        else if (arg == "--files-only") options.journals = options.tellFreedBlocks = false;
        else if (arg == "--stages") host.stages = true;
        else if (arg == "--helper" && i + 1 < argc) hooks.helper = argv[++i];
        else if (arg == "--stop-at" && i + 1 < argc) host.stopAt = std::strtoull(argv[++i], nullptr, 10) << 20;
        else if (arg.size() > 1 && arg[0] == '-') return BadUsage("unknown option " + std::string(arg));
        else if (folder.empty()) folder = arg;
        else return BadUsage("--free-space takes one folder");
    }
    if (folder.empty()) return BadUsage("--free-space needs a folder");
    const FreeSpaceReport report = WipeFreeSpace(host, RealFileSystem(), folder, options, hooks);
    if (host.stages) std::fprintf(stderr, "ended %llu\n", static_cast<unsigned long long>(MonotonicMs()));
    std::printf("free-space %s written %llu checked %llu not-reached %llu leftovers-removed %llu seconds %.3f\n",
                EndingName(report.ending), static_cast<unsigned long long>(report.bytesWritten),
                static_cast<unsigned long long>(report.bytesChecked),
                static_cast<unsigned long long>(report.bytesNotReached),
                static_cast<unsigned long long>(report.leftoverFillFilesRemoved), report.seconds);
    for (const JournalLeft& left : report.journalsLeft)
        std::printf("journal left %s %d\n", left.place.mountPoint.c_str(), static_cast<int>(left.outcome));
    for (const TrimDone& trim : report.trims)
        std::printf("device told %s %d\n", trim.place.mountPoint.c_str(), static_cast<int>(trim.outcome));
    if (report.ending == FreeSpaceReport::Ending::Failed) std::printf("failure %d\n", report.failure);
    if (report.giveBackFailure != 0)
        std::printf("not-given-back %d %s\n", report.giveBackFailure, report.fillFolder.c_str());
    return report.ending == FreeSpaceReport::Ending::Completed ? 0 : 1;
}

}  // namespace purgix
