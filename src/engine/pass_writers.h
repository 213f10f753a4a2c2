// Writes the small files of a pass on a few threads.
//
// A pass over many small files spends its time handing one short write
// after another to the system; a few threads hand them over side by side.
// The job keeps everything else on its own thread: it takes each file's
// seed from the calendar second in the order of the targets, as a pass on
// one thread would (so the bytes are the same), asks the person what is to
// be asked, and commits the pass once every write has been collected.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/file_system.h"
#include "engine/overwrite_pass.h"

namespace purgix {

class PassWriters {
public:
    struct Work {
        int fd;
        std::size_t target;  // the caller's index of the file
        std::uint64_t length;  // as last known: the file is looked at again before it is written
        std::uint32_t seed;
        bool lookAfter = true;  // whether to look at what the write left (the last pass)
    };
    struct Done {
        std::size_t target;
        LetterStreamResult result;
        std::uint64_t length;   // the file's length at this pass, which was covered
        std::int64_t modified;  // its modification time once written (0: not looked at, or it could not be)
    };

    // With no threads (0, or none could start) nothing is to be submitted.
    PassWriters(FileSystem& fs, std::size_t threads);
    // Collects what is still under way.
    ~PassWriters();
    PassWriters(const PassWriters&) = delete;
    PassWriters& operator=(const PassWriters&) = delete;

    // Only while threaded().
    void Submit(const Work& work);
    // Waits for every file submitted so far; returns them in the order they
    // were submitted.
    std::vector<Done> Collect();
    // Whether there are threads to write files.
    bool threaded() const { return !threads_.empty(); }
    // Bytes submitted and not collected yet.
    std::uint64_t pendingBytes() const { return pendingBytes_; }

private:
    void Run();

    FileSystem& fs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Work> waiting_;
    std::vector<Done> done_;
    std::vector<std::size_t> order_;  // targets in the order submitted
    std::size_t busy_ = 0;
    bool ending_ = false;
    std::uint64_t pendingBytes_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace purgix
