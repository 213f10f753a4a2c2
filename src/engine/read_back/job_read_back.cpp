#include "engine/read_back/job_read_back.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/util/failure_log.h"
#include "engine/read_back/read_back_workers.h"
#include "engine/job/target_checks.h"

namespace purgix {
namespace {

// Targets between two looks at the watch's events during the read back.
constexpr std::size_t kListenEvery = 256;
// Targets given to the read-back workers at a time.
constexpr std::size_t kStretch = 65536;

}  // namespace

// The targets are visited in order, as in a pass: the stop question is
// taken before each (and between the blocks of a large one), its path
// shown, and it is read here, or on a thread that has read the small held
// files ahead. It is a phase of its own in the window: how much of what the
// last pass wrote has been read back.
JobReport::Ending JobReadBack::Run() {
    std::vector<Target>& targets = job_.set.targets;
    std::uint64_t toRead = 0;
    for (const Target& target : targets)
        if (!target.IsLeftAlone()) toRead += target.lastPass.count;
    window_.StartReadBack(toRead);
    std::uint64_t read = 0;  // of the targets before the one being read
    const std::function<bool(std::uint64_t)> betweenBlocks = [this, &read](std::uint64_t done) {
        window_.ShowBytes(read + done);
        return window_.ServeWhileReading();
    };
    // A block of a large file, or a small file a worker reads, may take a
    // while on a slow device: the windows are served meanwhile, and the stop
    // question asked there.
    const BlockReader readBlock = [this](const std::function<void()>& read) { window_.WhileServing(read); };
    const std::function<void()> serve = [this] { window_.ServeTakingStop(); };
    ReadBackBuffers buffers;
    std::vector<ReadBackResult> results(targets.size());
    std::size_t sinceListened = 0;
    // The workers take the targets a stretch at a time, so that what they
    // are given and give back stays small beside a million targets.
    for (std::size_t from = 0; from < targets.size(); from += kStretch) {
        const std::size_t to = std::min(targets.size(), from + kStretch);
        std::vector<ReadBackWorkers::Work> ahead;
        std::vector<bool> readAhead(to - from, false);
        for (std::size_t i = from; i < to; ++i) {
            const Target& target = targets[i];
            if (target.IsLeftAlone() || target.lastPass.count == 0 ||
                target.lastPass.count >= job_.options.groupCommitLimits.fileBytesBelow)
                continue;
            // One not held is opened again there.
            if (target.fd.valid()) ahead.push_back({target.fd.get(), target.lastPass});
            else ahead.push_back({-1, target.lastPass, &target, job_.FolderOf(target)});
            readAhead[i - from] = true;
        }
        ReadBackWorkers workers(job_.fs, std::move(ahead), job_.options.readBackThreads, job_.threads);
        std::size_t position = 0;  // in the files read ahead
        for (std::size_t i = from; i < to; ++i) {
            Target& target = targets[i];
            if (target.IsLeftAlone() || target.lastPass.count == 0) continue;
            if (window_.StopConfirmedBeforeReading()) return JobReport::Ending::Stopped;
            // What other programs did in the targets' folders meanwhile is
            // taken in now and then (and before each large file, which may
            // take long), so that the system's queue of it never overflows.
            if (++sinceListened >= kListenEvery ||
                target.lastPass.count >= job_.options.groupCommitLimits.fileBytesBelow) {
                watch_.Listen();
                sinceListened = 0;
            }
            window_.ShowTarget(job_.set.folderPrefixes[target.folder], target.name, i, read);
            results[i] = readAhead[i - from]
                             ? TakeAhead(target, workers.Take(position++, serve, job_.options.drainInterval))
                             : ReadTarget(target, buffers, betweenBlocks, readBlock, serve);
            read += target.lastPass.count;
            if (window_.StopWasConfirmed()) return JobReport::Ending::Stopped;
        }
    }
    window_.ShowBytes(read);  // the whole check is read
    // Every result is in: the workers hold no descriptor the judging may close.
    for (std::size_t i = 0; i < targets.size(); ++i) Judge(targets[i], results[i]);
    return JobReport::Ending::Completed;
}

// A name that holds another file now leaves the target alone at once.
ReadBackResult JobReadBack::TakeAhead(Target& target, const ReadBackWorkers::Read& read) {
    if (read.open != ReopenedTarget::Outcome::Changed) return read.result;
    LeaveChanged(target, read.openError);
    return {};
}

void JobReadBack::LeaveChanged(Target& target, SysError error) {
    if (error != 0) LogFailure("open", job_.set.PathOf(target), error);
    else LogFailure("open", job_.set.PathOf(target), std::string(kNameHoldsAnotherFile));
    job_.set.Leave(target, LeftReason::Changed);
}

ReadBackResult JobReadBack::ReadTarget(Target& target, ReadBackBuffers& buffers,
                                       const std::function<bool(std::uint64_t done)>& betweenBlocks,
                                       const BlockReader& readBlock, const std::function<void()>& serve) {
    if (target.fd.valid())
        return ReadBackLetters(job_.fs, target.fd.get(), target.lastPass, buffers, betweenBlocks, readBlock, serve,
                               job_.options.drainInterval);
    const ReopenedTarget reopened = OpenAgain(job_.fs, job_.FolderOf(target), target, OpenFor::Reading);
    switch (reopened.outcome) {
        case ReopenedTarget::Outcome::Opened: break;
        case ReopenedTarget::Outcome::Failed: return {ReadBackResult::Outcome::Failed, 0, reopened.error};
        case ReopenedTarget::Outcome::Changed: LeaveChanged(target, reopened.error); return {};
    }
    return ReadBackLetters(job_.fs, reopened.fd.get(), target.lastPass, buffers, betweenBlocks, readBlock, serve,
                           job_.options.drainInterval);
}

// One that someone changed since its last pass is left as changed;
// otherwise the device lost the pass: the cause goes to standard error, the
// last pass's characters are taken back (they are not on the device), and
// the target is left alone.
void JobReadBack::Judge(Target& target, const ReadBackResult& result) {
    switch (result.outcome) {
        case ReadBackResult::Outcome::Matches:
        case ReadBackResult::Outcome::Abandoned: return;
        case ReadBackResult::Outcome::Differs:
        case ReadBackResult::Outcome::Failed: break;
    }
    if (!StillAsExpected(job_.fs, job_.FolderOf(target), target.name, target)) {
        job_.set.Leave(target, LeftReason::Changed);
        return;
    }
    SysError error = 0;
    switch (result.outcome) {
        case ReadBackResult::Outcome::Matches:
        case ReadBackResult::Outcome::Abandoned: return;
        case ReadBackResult::Outcome::Differs:
            LogFailure("read back", job_.set.PathOf(target),
                       "the device gives other bytes from offset " + std::to_string(result.offset));
            break;
        case ReadBackResult::Outcome::Failed:
            LogFailure("read back", job_.set.PathOf(target), result.error);
            error = result.error;
            break;
    }
    job_.report.charactersWritten -= target.lastPass.count;
    job_.set.Leave(target, LeftReason::ReadBack, error);
}

}  // namespace purgix
