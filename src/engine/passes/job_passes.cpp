#include "engine/passes/job_passes.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/util/failure_log.h"
#include "engine/job/target_checks.h"

namespace purgix {
namespace {

using Ending = JobReport::Ending;

// A name that holds another file now is asked about as an open failure.
bool GoOnWithoutChanged(JobHost& host, const std::string& path, SysError error) {
    if (error != 0) return GoOnWithout(host, "open", path, error);
    return GoOnWithout(host, "open", path, std::string(kNameHoldsAnotherFile));
}

GroupCommitLimits LimitsWithin(GroupCommitLimits limits, const JobDescriptors& descriptors) {
    limits.maxFiles = descriptors.commitFiles;
    return limits;
}

}  // namespace

JobPasses::JobPasses(JobContext& job, WindowPacing& window, const JobDescriptors& descriptors)
    : job_(job),
      window_(window),
      heldCount_(descriptors.held),
      group_(job.fs, LimitsWithin(job.options.groupCommitLimits, descriptors), job.threads),
      overwriter_(job.host, job.fs, *job.options.clock),
      // Held files, and those opened again, are written on the threads:
      // never more of them than there are targets.
      writers_(job.fs, job.options.groupCommit ? std::min(job.options.writerThreads, job.set.targets.size()) : 0, {},
               job.threads),
      // Threads only where targets are opened again at every pass.
      closer_(descriptors.held < job.set.targets.size() && job.options.groupCommit ? job.options.writerThreads : 0,
              std::max<std::size_t>(1, descriptors.commitFiles), job.threads),
      commitFiles_(std::max<std::size_t>(1, descriptors.commitFiles)),
      found_(job.set.targets.size()) {
    overwriter_.SetBetweenBlocks([this](std::uint64_t done) {
        window_.ShowBytes(job_.report.charactersWritten + done);
        return window_.ServeTakingStop();
    });
}

Ending JobPasses::Run() {
    CountedSet& set = job_.set;
    window_.StartPasses();
    for (std::uint64_t pass = 1; pass <= job_.report.passes; ++pass) {
        lastPass_ = pass == job_.report.passes;
        window_.ShowPass(pass);
        for (std::size_t i = 0; i < set.targets.size(); ++i) {
            Target& target = set.targets[i];
            reached_.pass = pass;
            reached_.next = i;
            // Yes may also have come while the file before was written or
            // committed.
            if (window_.EndConfirmed()) {
                // What was written is on the device before the summary.
                CommitGroup();
                return window_.PersonsEnding();
            }
            // A read-only target is made writable before it is shown and
            // opened; if that fails, the open fails and says so.
            if (!target.IsLeftAlone() && !target.fd.valid() && !target.ownerWritable)
                (void)job_.fs.ClearReadOnly(job_.FolderOf(target), target.name, target.id);
            window_.ShowTarget(set.folderPrefixes[target.folder], target.name, i, job_.report.charactersWritten);
            window_.StepBar();
            if (target.IsLeftAlone()) continue;
            if (ReopensOnWriters(i)) {
                SubmitReopen(i);
                if (window_.Cancelled()) return Ending::Cancelled;  // at the question of a file before
                continue;
            }
            const bool opened = !target.fd.valid();  // and looked at, for this pass
            if (!OpenTarget(i)) {
                if (!window_.Cancelled()) continue;
                CommitGroup();
                return Ending::Cancelled;
            }
            OverwritePass(i, opened);
        }
        // The pass is on the device before the next one begins and before
        // any name changes.
        CommitGroup();
        reached_.next = set.targets.size();  // the whole pass is on the device
        if (window_.EndWasConfirmed()) return window_.PersonsEnding();
    }
    return Ending::Completed;
}

// Small targets that are not held are opened again on the writer threads,
// side by side.
bool JobPasses::ReopensOnWriters(std::size_t index) const {
    const Target& target = job_.set.targets[index];
    return !HeldOpen(index) && !target.fd.valid() && writers_.threaded() && job_.options.groupCommit &&
           target.expectedLength > 0 && group_.Takes(target.expectedLength + 1);
}

void JobPasses::SubmitReopen(std::size_t index) {
    Target& target = job_.set.targets[index];
    const std::uint64_t letters = target.expectedLength + 1;
    // Each file opened again keeps a descriptor until the group's commit.
    if (reopening_ + openForTheCommit_.size() >= commitFiles_ || group_.Full(writers_.pendingBytes() + letters)) {
        CommitGroup();
        if (window_.EndWasConfirmed()) return;  // this target waits
    }
    // The seed is the calendar second of the file's turn, as when written here.
    target.lastPass = {static_cast<std::uint32_t>(job_.options.clock->CalendarSeconds()), 0};
    PassWriters::Work work{-1, index, target.expectedLength, target.lastPass.seed,
                           lastPass_ || target.IsKnownByState()};
    work.reopen = &target;
    work.folder = job_.FolderOf(target);
    writers_.Submit(work);
    ++reopening_;
}

// Its open failure is asked about here, in the targets' order, as at its own
// turn (but not once the person ended the job: then it is only left alone).
bool JobPasses::TakeReopened(Target& target, std::size_t index, ReopenedTarget& reopened) {
    const bool ask = !window_.EndWasConfirmed();
    const std::string path = job_.set.PathOf(target);
    switch (reopened.outcome) {
        case ReopenedTarget::Outcome::Opened:
            target.fd = std::move(reopened.fd);
            target.id = reopened.status.id;
            openForTheCommit_.push_back(index);
            return true;
        case ReopenedTarget::Outcome::Failed:
            if (ask && !GoOnWithout(job_.host, "open", path, reopened.error)) window_.Cancel();
            else LogFailure("open", path, reopened.error);
            job_.set.Leave(target, LeftReason::CouldNotOpen, reopened.error);
            return false;
        case ReopenedTarget::Outcome::Changed:
            if (ask && !GoOnWithoutChanged(job_.host, path, reopened.error)) window_.Cancel();
            job_.set.Leave(target, LeftReason::Changed);
            return false;
    }
    return false;
}

// A name that cannot be opened, or that holds another file now, is asked
// about once (OK goes on without it, Cancel ends the job) and left alone.
bool JobPasses::OpenTarget(std::size_t index) {
    Target& target = job_.set.targets[index];
    if (target.fd.valid()) return true;
    ReopenedTarget reopened = OpenAgain(job_.fs, job_.FolderOf(target), target);
    switch (reopened.outcome) {
        case ReopenedTarget::Outcome::Opened:
            target.fd = std::move(reopened.fd);
            target.length = reopened.status.length;
            look_ = reopened.status;
            target.id = reopened.status.id;
            // The open descriptor keeps the inode and its number from now on.
            if (HeldOpen(index)) CountedSet::Hold(target);
            return true;
        case ReopenedTarget::Outcome::Failed:
            if (!GoOnWithout(job_.host, "open", job_.set.PathOf(target), reopened.error)) window_.Cancel();
            job_.set.Leave(target, LeftReason::CouldNotOpen, reopened.error);
            return false;
        case ReopenedTarget::Outcome::Changed:
            if (!GoOnWithoutChanged(job_.host, job_.set.PathOf(target), reopened.error)) window_.Cancel();
            job_.set.Leave(target, LeftReason::Changed);
            return false;
    }
    return false;
}

// length + 1 letters are written over the target, and the data committed,
// on its own or with the group. The length is the file's at this pass, also
// when another program is writing it: looked at on the held descriptor (by
// the writer thread that writes it), or at the open when the target was
// `opened` for this pass: one look a pass.
void JobPasses::OverwritePass(std::size_t index, bool opened) {
    const JobOptions& options = job_.options;
    Target& target = job_.set.targets[index];
    const bool held = HeldOpen(index);
    // Small held files, as last seen, go to the writer threads.
    const bool toWriters =
        held && writers_.threaded() && options.groupCommit && target.length > 0 && group_.Takes(target.length + 1);
    if (held && !toWriters && !opened) {
        if (const SysError e = job_.fs.StatOpen(target.fd.get(), look_)) {
            LogFailure("look at", job_.set.PathOf(target), e);
            job_.set.Leave(target, LeftReason::WriteFailed, e);
            return;
        }
        target.length = look_.length;
    }
    if (target.length == 0) {  // nothing to cover; the generator is not even seeded
        target.lastPass = {};
        if (!held) target.fd.Reset();
        return;
    }
    const std::uint64_t letters = target.length + 1;
    bool grouped = options.groupCommit && group_.Takes(letters);
    if (grouped && group_.Full(writers_.pendingBytes() + letters)) {
        CommitGroup();
        if (window_.StopWasConfirmed()) return;  // Yes while that commit ran: this target waits
    }
    if (toWriters) {
        // The seed is the calendar second of the file's turn, as when
        // written here; the writers hand the files over side by side.
        target.lastPass = {static_cast<std::uint32_t>(options.clock->CalendarSeconds()), 0};
        writers_.Submit({target.fd.get(), index, target.length, target.lastPass.seed, lastPass_, !opened, look_});
        return;
    }
    OverwriteResult result = overwriter_.WriteLetters(target.fd.get(), look_, job_.set.PathOf(target));
    // What the pass left is looked at where it is compared: after the last
    // pass, and at every pass where the file is known by its state.
    FileStatus now;
    const bool look = lastPass_ || target.IsKnownByState();
    if (!look || job_.fs.StatOpen(target.fd.get(), now) != 0) now = {};
    // A failed write: the overwriter has told it.
    if (!TakeWrittenPass(index, {result.seed, result.written, result.end, look_.length, now.modified, now.changed,
                                 std::move(result.ranges), result.error}))
        return;
    // Stopped part way: only what was written is committed, on its own; the
    // rest of the job ends at the next target.
    if (result.stopped) grouped = false;
    if (result.stopped && reached_.pass == 1) reached_.partly = index;
    if (grouped) {
        group_.Add({target.fd.get(), index, result.written, target.id.device, !held});
        if (!held) openForTheCommit_.push_back(index);
        return;
    }
    if (const SysError e = CommitFile(target.fd.get(), result.written)) {
        // Nothing of this pass can be said to be on the device.
        TellWriteFailure("commit", target, e);
        LeaveTakingThePassBack(target, result.written, e);
        return;
    }
    if (!held) target.fd.Reset();
}

// Their characters are counted, a failed write is told and leaves its
// target alone, and the others wait for the group commit.
void JobPasses::CollectWrites() {
    std::vector<PassWriters::Done> written;
    if (writers_.pendingBytes() > 0) window_.WhileServing([&] { written = writers_.Collect(); });
    reopening_ = 0;
    for (PassWriters::Done& done : written) {
        Target& target = job_.set.targets[done.target];
        // Opened again on a writer thread: its descriptor is the target's until the commit.
        if (!target.fd.valid() && !TakeReopened(target, done.target, done.reopened)) continue;
        if (done.lookError != 0) {  // nothing written, as when the look fails on this thread
            LogFailure("look at", job_.set.PathOf(target), done.lookError);
            job_.set.Leave(target, LeftReason::WriteFailed, done.lookError);
            continue;
        }
        if (done.result.error != 0) TellWriteFailure("write", target, done.result.error);
        // The seed was the target's at its turn.
        if (!TakeWrittenPass(done.target, {target.lastPass.seed, done.result.written, done.result.end, done.length,
                                           done.modified, done.changed, std::move(done.ranges), done.result.error}))
            continue;
        group_.Add({target.fd.get(), done.target, done.result.written, target.id.device, !HeldOpen(done.target)});
    }
}

// Those the commit failed for are told with their paths. Targets that are
// not held across passes are closed once committed.
void JobPasses::CommitGroup() {
    CollectWrites();
    std::vector<GroupCommit::Pending> failures;
    if (group_.pending() > 0) window_.WhileServing([&] { failures = group_.Commit(); });
    for (const GroupCommit::Pending& failed : failures) {
        Target& target = job_.set.targets[failed.target];
        TellWriteFailure("commit", target, failed.error);
        LeaveTakingThePassBack(target, failed.written, failed.error);
    }
    // Beyond the descriptor budget that is thousands of files a commit:
    // closed side by side, and all closed before any is opened again.
    for (const std::size_t index : openForTheCommit_) closer_.Release(std::move(job_.set.targets[index].fd));
    closer_.Wait();
    openForTheCommit_.clear();
}

// What took more than one block may take long and is committed while the
// windows are served (for one block, starting a thread would cost more than
// the wait).
SysError JobPasses::CommitFile(int fd, std::uint64_t written) {
    if (written <= kOverwriteBlockSize) return job_.fs.SyncData(fd);
    SysError error = 0;
    window_.WhileServing([&] { error = job_.fs.SyncData(fd); });
    return error;
}

void JobPasses::LeaveTakingThePassBack(Target& target, std::uint64_t written, SysError error) {
    if (IsLackOfSpace(error)) GiveBackRoom(target);
    job_.report.charactersWritten -= written;
    job_.set.Leave(target, LeftReason::WriteFailed, error);
}

void JobPasses::LeaveCommittingWhatWasWritten(Target& target, std::uint64_t written, SysError error) {
    if (IsLackOfSpace(error)) GiveBackRoom(target);
    (void)CommitFile(target.fd.get(), written);
    job_.set.Leave(target, LeftReason::WriteFailed, error);
}

bool JobPasses::TakeWrittenPass(std::size_t index, WrittenPass pass) {
    Target& target = job_.set.targets[index];
    job_.report.charactersWritten += pass.written;
    target.length = pass.length;
    ExpectAfterPass(target, pass.end, pass.modified, pass.changed);
    target.lastPass = {pass.seed, pass.written};
    NotePassRanges(index, pass.length, std::move(pass.ranges));
    if (pass.error == 0) return true;
    LeaveCommittingWhatWasWritten(target, pass.written, pass.error);
    return false;
}

void JobPasses::NotePassRanges(std::size_t index, std::uint64_t length, std::vector<ByteRange> ranges) {
    found_.NoteFirstPass(index, length, ranges);
    job_.set.targets[index].lastPass.ranges =
        ranges.empty() ? nullptr : std::make_shared<const std::vector<ByteRange>>(std::move(ranges));
}

void JobPasses::GiveBackRoom(const Target& target) {
    if (!target.fd.valid()) return;
    const auto index = static_cast<std::size_t>(&target - job_.set.targets.data());
    if (const SysError e = found_.GiveBack(job_.fs, index, target.fd.get()))
        LogFailure("give back room", job_.set.PathOf(target), e);
}

void JobPasses::TellWriteFailure(const char* action, const Target& target, SysError error) {
    const std::string path = job_.set.PathOf(target);
    LogFailure(action, path, error);
    job_.host.TellWriteFailure(path);
}

}  // namespace purgix
