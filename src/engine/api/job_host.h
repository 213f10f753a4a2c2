// What the shredding engine needs of the user interface, and nothing more.
//
// The job tells and asks in typed calls: which question it is and what it
// is about, never the words. The main window turns each call into its box
// and words; tests implement the host with a recorder that answers from a
// script. The engine never throws across this interface.
//
// A new question or event is one more call here, its words in
// ui/job_words.cpp, and its answer in the main window, the recorder of the
// tests (tests/support/scripted_host.h) and the headless driver. A new
// reason to leave a file alone is one more LeftReason and its words.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/job_report.h"
#include "engine/api/storage_summary.h"

namespace purgix {

// Where the passes are, as the progress window shows it.
struct JobPosition {
    // Writing pass `pass`, or reading the last pass back from the device;
    // the free-space job's own stages: writing the fill, reading it back,
    // giving it back, telling the device the space is free.
    enum class Stage { Pass, ReadBack, FillWriting, FillChecking, FillGivingBack, FillTelling };
    std::uint64_t pass = 1;
    std::string_view file;  // the last target shown; empty before the first
    Stage stage = Stage::Pass;
    // How far the whole job is, for the window's own line; 0 where not told.
    std::uint64_t passes = 0;      // how many passes the job runs
    std::uint64_t fileNumber = 0;  // the shown target's place among them, from 1
    std::uint64_t files = 0;       // how many targets
    std::uint64_t bytesDone = 0;   // written (or read back) of the job's whole
    std::uint64_t bytesTotal = 0;
    // The last pass is read back once the passes are over: the job's whole
    // is then the passes and that check.
    bool checkFollows = false;
};

// The targets the person is asked to confirm: how many, and the paths of
// the first of them, for the list under the question.
struct TargetsToConfirm {
    static constexpr std::size_t kPathsShown = 200;
    std::uint64_t count = 0;
    std::vector<std::string> firstPaths;  // at most kPathsShown
    // Where they are: how many folders hold them (the chosen folder, or the
    // chosen files' folders), and the first of them as it was chosen.
    std::uint64_t folders = 0;
    std::string firstFolder;
    // What the files left elsewhere (thumbnails, recent-file entries, trash
    // information) goes with them.
    bool withLeftovers = false;
    // Targets that are empty files of the FAT refill a killed job left
    // behind ("QZAAAAAB.ZZZ"), not the person's own: at most kPathsShown.
    std::vector<std::string> refillLeftovers{};
    // How large they are as the count saw them: their length, and the bytes
    // of it that hold data (less where a file has holes). One for each of
    // firstPaths, and the sum over all of them.
    struct Size {
        std::uint64_t length = 0;
        std::uint64_t data = 0;
    };
    std::vector<Size> firstSizes{};
    Size total{};
};

// The progress window of a running job, as the job sees it.
class JobProgress {
public:
    virtual ~JobProgress() = default;  // destroying it closes the window

    virtual void SetBarRange(std::int64_t low, std::int64_t high) = 0;
    virtual void SetBarStep(std::int64_t step) = 0;
    // Shows where the job is; the window's lines change together.
    virtual void ShowPosition(const JobPosition& position) = 0;
    // Drains pending events, then advances the bar by one step.
    virtual void StepBar() = 0;
    // Drains pending events, then returns and lowers the stop request.
    virtual bool TakeStopRequest() = 0;
    // Hands pending events to the toolkit; never waits.
    virtual void DrainMessages() = 0;
};

class JobHost {
public:
    virtual ~JobHost() = default;

    // Before the confirmation: where overwriting cannot reach the old data
    // (never empty). With flash storage in it, the person may also say not
    // to be warned about flash again. True to go on.
    virtual bool ConfirmStorage(const StorageSummary& summary) = 0;
    // False once the person asked not to be warned about flash storage again.
    virtual bool WantsFlashWarnings() = 0;
    // Chosen paths that are no targets and will be left alone, told before
    // anything is asked. Without `targetsRemain` the job ends there.
    virtual void TellNotTargets(const std::vector<LeftAlone>& notTargets, bool targetsRemain) = 0;
    // A folder job on a folder no one shreds whole (the root, a system
    // folder, the home folder): refused before the count, nothing touched.
    virtual void TellProtectedFolder(const std::string& folderPath) = 0;
    // After the deletions, before the summary: whether to erase the journals
    // of these file systems, which may keep the destroyed files' names.
    virtual bool ConfirmJournalErase(const std::vector<JournalPlace>& places) = 0;
    // The count to confirm before anything is touched. True to go on.
    virtual bool ConfirmCount(const TargetsToConfirm& targets) = 0;
    // A chosen path, or the chosen folder, that cannot be opened or read.
    // True goes on without it; false ends the job and the program.
    virtual bool GoOnWithout(const std::string& path) = 0;
    // The person asked to stop the passes. True stops them.
    virtual bool ConfirmStop() = 0;
    // The count could not take in every chosen file: the job ends before
    // the confirmation, nothing touched.
    virtual void TellCountFailure(CountFailure failure) = 0;
    // A pass could not be written, or committed, over the target at `path`.
    virtual void TellWriteFailure(const std::string& path) = 0;
    // Every job ends here, whatever its ending, while its progress window
    // still shows. A Cancelled job ends the program once the running command
    // has returned.
    virtual void TellEnd(const JobReport& report) = 0;

    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Creates and shows the progress window, disabling the main window while
    // it exists. Null when no window could be made.
    virtual std::unique_ptr<JobProgress> CreateProgress() = 0;
};

}  // namespace purgix
