// Writes the small files of a pass on a few threads.
//
// A pass over many small files spends its time handing one short write
// after another to the system; a few threads hand them over side by side.
// The job keeps everything else on its own thread: it takes each file's
// seed from the calendar second in the order of the targets, as a pass on
// one thread would (so the bytes are the same), asks the person what is to
// be asked, and commits the pass once every write has been collected. A
// target the job cannot hold open is opened again here, and checked, beside
// the others: beyond the descriptor budget, a million files would otherwise
// be opened one after another on the job's thread. How that went comes back
// with its descriptor, for the job to ask about in the targets' order.
//
// Files are handed to the threads in batches, so that the job's thread takes
// no lock and wakes no thread for most files; a round of files, from the
// first Submit to Collect, may be followed by any number of others.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/passes/overwrite_pass.h"
#include "engine/job/target_checks.h"
#include "engine/util/job_threads.h"

namespace purgix {

struct PassWriterLimits {
    // A batch goes to the threads when it holds this many files, or this
    // many bytes, whichever comes first.
    std::size_t batchFiles = 32;
    std::uint64_t batchBytes = std::uint64_t{1} << 20;
};

class PassWriters {
public:
    struct Work {
        int fd;                // -1 for a target opened again here
        std::size_t target;    // the caller's index of the file
        std::uint64_t length;  // as last known: the file is looked at again before it is written
        std::uint32_t seed;
        bool lookAfter = true;  // whether to look at what the write left (the last pass)
        // Whether to look at the file first; not where it was just opened,
        // and looked at, for this pass: then `opened` is that look.
        bool lookBefore = true;
        FileStatus opened = {};
        // A target not held open: opened again by its name in `folder` and
        // checked (OpenAgain), its length and blocks taken from that open. It
        // is the caller's, and is not changed by it until Collect.
        const Target* reopen = nullptr;
        int folder = -1;
    };
    struct Done {
        std::size_t target;
        LetterStreamResult result;
        std::uint64_t length;           // the file's length at this pass, which was covered
        std::int64_t modified;          // its modification time once written (0: not looked at, or it could not be)
        std::int64_t changed;           // its change time then, the same way
        std::vector<ByteRange> ranges;  // where the letters went, for a file with holes (see OverwriteResult)
        // Why the file could not be looked at before it was written: then
        // nothing was written, as on the job's thread.
        SysError lookError;
        // For a target opened again here: how the open went and, opened, its
        // descriptor, now the caller's. Nothing was written unless Opened (as
        // a held file always is, with no descriptor here).
        ReopenedTarget reopened;
    };

    // With no threads (0, or none could start) nothing is to be submitted.
    // They are the job's `jobThreads` when given.
    PassWriters(FileSystem& fs, std::size_t threads, PassWriterLimits limits = {}, JobThreads* jobThreads = nullptr);
    // Collects what is still under way.
    ~PassWriters();
    PassWriters(const PassWriters&) = delete;
    PassWriters& operator=(const PassWriters&) = delete;

    // Only while threaded(). Only from the thread that collects.
    void Submit(const Work& work);
    // Waits for every file submitted so far; returns them in the order they
    // were submitted.
    std::vector<Done> Collect();
    // Whether there are threads to write files.
    bool threaded() const { return !threads_.empty(); }
    // Bytes submitted and not collected yet.
    std::uint64_t pendingBytes() const { return pendingBytes_; }

private:
    struct Written {
        LetterStreamResult result;
        std::uint64_t length = 0;
        std::int64_t modified = 0;
        std::int64_t changed = 0;
        std::vector<ByteRange> ranges;
        SysError lookError = 0;
        ReopenedTarget reopened;
    };
    struct Batch {
        std::vector<Work> work;
        std::vector<Written> results;  // filled by the thread that wrote it
    };

    void HandOver();
    void Run();
    Written Write(const Work& work, std::vector<char>& buffer);

    FileSystem& fs_;
    PassWriterLimits limits_;
    // The submitting thread's own: the batch being filled.
    Batch filling_;
    std::uint64_t fillingBytes_ = 0;
    std::uint64_t pendingBytes_ = 0;

    std::mutex mutex_;
    std::condition_variable workWaiting_;  // for the threads
    std::condition_variable allWritten_;   // for Collect
    // Every batch of the round, in the order handed over (a deque, so that
    // a thread's batch stays where it is while more are added).
    std::deque<Batch> batches_;
    std::size_t nextBatch_ = 0;  // the first batch no thread has taken
    std::size_t batchesDone_ = 0;
    bool collecting_ = false;
    bool ending_ = false;
    ThreadsFor pool_;
    std::vector<JobThreads::Task> threads_;
};

}  // namespace purgix
