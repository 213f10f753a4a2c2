// Reads the small files of the last pass back on a few threads, as the
// pass wrote them: one small read after another spends its time waiting for
// the device, and a few threads wait side by side. The job's thread stays
// free to read the large files itself and to serve the windows.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/file_system.h"
#include "engine/read_back.h"

namespace purgix {

class ReadBackWorkers {
public:
    struct Work {
        int fd;
        std::size_t target;  // the caller's index of the file
        WrittenLetters pass;
    };
    struct Done {
        std::size_t target;
        ReadBackResult result;
    };

    // Starts reading `work` at once on up to `threads` threads. With none
    // (0, or none could start) each Take reads one file on the caller's
    // thread.
    ReadBackWorkers(FileSystem& fs, std::vector<Work> work, std::size_t threads);
    // Leaves the files not started yet, and waits for the others.
    ~ReadBackWorkers();
    ReadBackWorkers(const ReadBackWorkers&) = delete;
    ReadBackWorkers& operator=(const ReadBackWorkers&) = delete;

    // Waits up to `wait` for the files still being read; returns those read
    // since the last call, in no particular order.
    std::vector<Done> Take(std::chrono::milliseconds wait);
    // Whether every file has been read and taken.
    bool finished() const { return taken_ == work_.size(); }

private:
    void Run();

    FileSystem& fs_;
    const std::vector<Work> work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;        // the first file no thread has started
    std::vector<Done> done_;      // read, not taken yet
    std::size_t read_ = 0;
    std::size_t taken_ = 0;       // the caller's thread only
    bool ending_ = false;
    ReadBackBuffers callerBuffers_;  // when there are no threads
    std::vector<std::thread> threads_;
};

}  // namespace purgix
