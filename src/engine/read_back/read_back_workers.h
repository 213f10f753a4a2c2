// Reads the small files of the last pass back on a few threads, as the
// pass wrote them: one small read after another spends its time waiting for
// the device, and a few threads wait side by side. A target the job could
// not hold open is opened again, checked and closed here too, beside the
// others: beyond the descriptor budget, a million files would otherwise be
// opened one after another on the job's thread. The job's thread takes
// the results in the order of the targets, reading the large files itself
// in between and serving the windows, while the threads read ahead.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/sys/file_system.h"
#include "engine/read_back/read_back.h"
#include "engine/job/target_checks.h"
#include "engine/util/job_threads.h"

namespace purgix {

class ReadBackWorkers {
public:
    struct Work {
        int fd;  // -1 for a target opened again here
        WrittenLetters pass;
        // A target not held open: opened again for reading by its name in
        // `folder` and checked (OpenAgain), read, and closed again. It is
        // the caller's, and is not changed by it until its result is taken.
        const Target* reopen = nullptr;
        int folder = -1;
    };
    // What reading one file gave; for a target opened again, how its open
    // went: unless Opened, nothing was read (a failed open is a failed read).
    struct Read {
        ReadBackResult result;
        ReopenedTarget::Outcome open = ReopenedTarget::Outcome::Opened;
        SysError openError = 0;
    };

    // Starts reading `work` at once, in its order, on up to `threads`
    // threads. With none (0, or none could start) Result reads each file on
    // the caller's thread. The threads are the job's `jobThreads` when given.
    ReadBackWorkers(FileSystem& fs, std::vector<Work> work, std::size_t threads, JobThreads* jobThreads = nullptr);
    // Leaves the files not started yet, and waits for the others.
    ~ReadBackWorkers();
    ReadBackWorkers(const ReadBackWorkers&) = delete;
    ReadBackWorkers& operator=(const ReadBackWorkers&) = delete;

    // What reading the file at `position` of the work gave, once it is read;
    // while it is not, `serve` (if any) is called about every `interval`.
    ReadBackResult Result(std::size_t position, const std::function<void()>& serve = {},
                          std::chrono::milliseconds interval = std::chrono::milliseconds(50)) {
        return Take(position, serve, interval).result;
    }
    // The same, with how the open of a target opened again went.
    Read Take(std::size_t position, const std::function<void()>& serve = {},
              std::chrono::milliseconds interval = std::chrono::milliseconds(50));

private:
    void Run();
    Read ReadOne(const Work& work, ReadBackBuffers& buffers);

    FileSystem& fs_;
    const std::vector<Work> work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;  // the first file no thread has started
    std::vector<std::optional<Read>> results_;
    bool ending_ = false;
    ReadBackBuffers callerBuffers_;  // when there are no threads
    ThreadsFor pool_;
    std::vector<JobThreads::Task> threads_;
};

}  // namespace purgix
