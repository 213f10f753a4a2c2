// purgix-bench: runs the shred job without windows, exactly as the program
// runs it once the user has said OK, over the files or the one folder named
// on the command line. Every question is answered OK, and nobody asks to stop
// (but a harness clicking Cancel in the window, see --yes-at-stop).
// Every box it answers is printed on standard error, as its text; the job's
// summary goes to standard output. With --window the same job runs through
// the program's main window and progress window (a display is needed), its
// boxes answered the same way without being shown.
//
//   purgix-bench [--passes N] [--commit group|file | --window [--yes-at-stop K]] [--timings] [--decline]
//                [--threads T] [--removal-threads R] [--no-verify] [--no-preserve-root] [--keep-journal]
//                [--files-only] [--helper PATH] FILE... | FOLDER
//   purgix-bench --free-space FOLDER ... (free_space_driver.cpp)
//
// With --timings it also prints on standard error, last, the seconds from
// its start to the confirmation, the job's own seconds, and the peak memory
// up to the confirmation, then the read back's own seconds (0 without it):
// "timings: confirmation S job S peak-kib-at-confirmation K read-back S".
// --decline answers Cancel to the confirmation (the count alone); --threads
// sets the job's writer threads, --removal-threads the threads that remove
// different folders side by side. Neither with --window. --helper names the
// privileged helper to start through pkexec, for a driver built for another
// prefix than the installed program's (the tests' fresh roots).
//
// Exit status: 0 when the job ran without a failure and destroyed every
// target, 1 when anything was left on the disk or a file could not be opened
// or written (the prompts and the list of what was left go to standard
// error), 2 on bad usage.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/api/job_host.h"
#include "engine/sys/open_file_limit.h"
#include "engine/api/shred_job.h"
#include "engine/story/job_entry.h"
#include "ui/job_words.h"
#include "free_space_driver.h"
#include "window_driver.h"

namespace {

using namespace purgix;

enum ExitStatus { kSuccess = 0, kJobFailures = 1, kBadUsage = 2 };

constexpr const char kUsage[] =
    "usage: purgix-bench [--passes N] [--commit group|file | --window [--yes-at-stop K]] [--timings] [--decline]\n"
    "                    [--threads T] [--removal-threads R] [--no-verify] [--no-preserve-root] [--keep-journal]\n"
    "                    [--files-only] [--helper PATH] FILE... | FOLDER\n"
    "       purgix-bench --free-space FOLDER [--decline] [--keep-journal] [--files-only] [--helper PATH]\n"
    "                    [--stop-at MIB] [--stages]\n"
    "  Overwrites every FILE, or every file directly in FOLDER, N times (10 at least,\n"
    "  10 by default), then renames and deletes it, answering every question with OK.\n"
    "  --commit file commits each file on its own instead of small files together.\n"
    "  --window runs the job through the program's windows (needs a display).\n"
    "  --yes-at-stop K answers Yes to the Kth stop question (a Cancel click), No to\n"
    "    the others; the moment of every one is printed on standard error.\n"
    "  --timings prints the seconds to the confirmation and of the job on standard error.\n"
    "  --decline answers Cancel to the confirmation: the count alone, nothing touched.\n"
    "  --threads T writes the small files of a pass on T threads (0: on the job's own).\n"
    "  --removal-threads R removes different folders on R threads side by side (0: on\n"
    "    the job's own).\n"
    "  --no-verify does not read the last pass back before the files are removed.\n"
    "  --no-preserve-root lets FOLDER be one the program refuses (the root, a system\n"
    "    folder, the home folder), for tests on throwaway folders; not with --window.\n"
    "  --keep-journal answers No to erasing the journals that may keep the names\n"
    "    (Yes otherwise, through the helper when this process may not erase them).\n"
    "  --files-only neither asks about the journals nor tells the devices of the freed\n"
    "    blocks, for tests on whatever disk the machine has.\n"
    "  --helper PATH starts this helper through pkexec, not the one of this build's prefix\n"
    "    (not with --window).\n";

// The process's peak resident memory so far, in KiB (VmHWM), 0 when unknown.
long PeakKib() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

// Answers every question by its kind, as a person who goes on would: OK to
// the storage warning, the count and every open failure, No to the stop
// question. Keeps the words of every box, the summary apart; main() prints
// them once the job is over.
class AnswerOk final : public JobHost {
public:
    bool ConfirmStorage(const StorageSummary& summary) override { return Keep(StorageWarningText(summary), true); }
    bool WantsFlashWarnings() override { return true; }
    void TellNotTargets(const std::vector<LeftAlone>& notTargets, bool targetsRemain) override {
        Keep(NotTargetsText(notTargets, targetsRemain), true);
    }
    bool ConfirmJournalErase(const std::vector<JournalPlace>& places) override {
        return Keep(JournalQuestionText(places), !keepJournal);
    }
    bool ConfirmCount(const TargetsToConfirm& targets) override {
        confirmedAt = std::chrono::steady_clock::now();
        peakKibAtConfirmation = PeakKib();
        return Keep(ConfirmationText(targets), !decline);
    }
    void TellCountFailure(CountFailure failure) override { Keep(CountFailureText(failure), true); }
    void TellProtectedFolder(const std::string& path) override { Keep(ProtectedFolderText(path), true); }
    bool GoOnWithout(const std::string& path) override { return Keep(OpenFailedText(path), true); }
    bool ConfirmStop() override { return Keep(StopQuestionText(), false); }
    void TellWriteFailure(const std::string& path) override { Keep(WriteFailedText(path), true); }
    void TellEnd(const JobReport& report) override {
        if (!report.started) return;
        run.summary = SummaryText(report);
        if (const std::string after = AfterSummaryText(report); !after.empty()) Keep(after, true);
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    // No window: the job runs unwatched, exactly as it does when a window
    // cannot be made.
    std::unique_ptr<JobProgress> CreateProgress() override { return nullptr; }

    WindowRun run;
    bool decline = false;      // Cancel to the confirmation
    bool keepJournal = false;  // No to the question about the journals
    std::optional<std::chrono::steady_clock::time_point> confirmedAt;
    long peakKibAtConfirmation = 0;

private:
    bool Keep(std::string text, bool answer) {
        run.messages.push_back(std::move(text));
        return answer;
    }
};

bool ParsePasses(std::string_view text, std::uint32_t& passes) {
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    passes = static_cast<std::uint32_t>(value);
    return true;
}

// Whether `path` names a folder. A path longer than the system takes in one
// call is looked at from its own folder, so that a folder is not taken for a
// file: the job then says why it cannot be opened.
bool IsFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (errno != ENAMETOOLONG) return false;
    const int folder = ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool isFolder = ::fstatat(folder, NameOf(path).c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    ::close(folder);
    return isFolder;
}

int BadUsage(const std::string& why) {
    std::fprintf(stderr, "purgix-bench: %s\n%s", why.c_str(), kUsage);
    return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    RaiseOpenFileLimit();  // as the program does when it starts
    if (argc > 1 && std::string_view(argv[1]) == "--free-space") return RunFreeSpaceJob(argc - 2, argv + 2);
    std::uint32_t passes = 10;
    JobOptions options;
    JobHooks hooks;  // the helper, where --helper names one
    // As the program does: what the destroyed files left on the desktop goes too.
    const LeftoverPlaces places = PlacesOfEnvironment();
    options.leftovers = &places;
    std::vector<std::string> paths;
    bool inWindow = false;
    unsigned yesAtStop = 0;
    bool timings = false;
    AnswerOk host;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kSuccess;
        }
        if (arg == "--passes") {
            if (i + 1 >= argc || !ParsePasses(argv[i + 1], passes))
                return BadUsage("--passes needs a whole number from 0 to 4294967295");
            ++i;
        } else if (arg == "--commit") {
            const std::string_view mode = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
            if (mode != "group" && mode != "file") return BadUsage("--commit takes group or file");
            options.groupCommit = mode == "group";
            ++i;
        } else if (arg == "--window") {
            inWindow = true;
        } else if (arg == "--timings") {
            timings = true;
        } else if (arg == "--decline") {
            host.decline = true;
        } else if (arg == "--threads" && i + 1 < argc) {
            options.writerThreads = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--removal-threads" && i + 1 < argc) {
            options.removalThreads = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--yes-at-stop") {
            std::uint32_t k = 0;
            if (i + 1 >= argc || !ParsePasses(argv[i + 1], k)) return BadUsage("--yes-at-stop needs a whole number");
            yesAtStop = k;
            ++i;
        } else if (arg == "--no-verify") {
            options.readBack = false;
        } else if (arg == "--keep-journal") {
            host.keepJournal = true;
        } else if (arg == "--files-only") {
            options.journals = false;
            options.tellFreedBlocks = false;
        } else if (arg == "--helper" && i + 1 < argc) {
            hooks.helper = argv[++i];
        } else if (arg == "--no-preserve-root") {
            options.preserveRoot = false;
        } else if (arg == "--") {
            for (++i; i < argc; ++i) paths.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return BadUsage("unknown option " + std::string(arg));
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.empty()) return BadUsage("name the files, or one folder");
    if (inWindow && !options.groupCommit)
        return BadUsage("--window runs the job as the program does: no --commit file");
    if (inWindow && !hooks.helper.empty()) return BadUsage("--window starts the installed helper: no --helper");
    if (inWindow && !options.preserveRoot)
        return BadUsage("--no-preserve-root is for the job without windows: nothing lifts it in the window");
    if (yesAtStop != 0 && !inWindow) return BadUsage("--yes-at-stop needs --window: only the window can be stopped");

    std::string folder;  // empty for a job over files
    if (paths.size() == 1 && IsFolder(paths[0])) {
        folder = paths[0];
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    } else {
        for (const std::string& path : paths)
            if (IsFolder(path)) return BadUsage("a folder must be named alone: " + path);
    }
    WindowRun& run = host.run;
    if (inWindow)
        run = RunJobInWindow(argc, argv, folder, paths, passes, options.readBack, yesAtStop,
                             options.journals && options.tellFreedBlocks);
    else if (!folder.empty()) run.report = ShredFolder(host, RealFileSystem(), folder, passes, options, hooks);
    else run.report = ShredFileList(host, RealFileSystem(), paths, passes, options, hooks);
    // The summary goes to standard output; every other box, the storage
    // warning, the confirmation, the questions and the list of what was left
    // on the disk, to standard error. A job that was never confirmed (its
    // folder could not be read) has no summary.
    for (const std::string& box : run.messages) std::fprintf(stderr, "%s\n", box.c_str());
    if (run.summary) std::printf("%s\n", run.summary->c_str());
    if (timings && host.confirmedAt)
        std::fprintf(stderr, "timings: confirmation %.3f job %.3f peak-kib-at-confirmation %ld read-back %.3f\n",
                     std::chrono::duration<double>(*host.confirmedAt - started).count(), run.report.seconds,
                     host.peakKibAtConfirmation, run.report.readBackSeconds);
    // Every problem of the job leaves a target on the disk, or ends it early.
    const bool troubled = run.report.ending != JobReport::Ending::Completed || !run.report.notTargets.empty() ||
                          !run.report.leftAlone.empty();
    return troubled ? kJobFailures : kSuccess;
}
