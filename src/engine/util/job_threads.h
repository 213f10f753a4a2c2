// The threads of one job, made once and handed from phase to phase.
//
// A job's phases each want a few threads of their own: the writers and the
// closers of the passes, a thread for every long wait, the commit helpers,
// the read-back workers, the removal's threads and the release pool. Made
// and ended by each phase, and for every pass, that is dozens of thread
// starts (stacks, their first faults) between the last commit and the first
// rename. Here a thread, once started, stays for the job: when its work
// returns it waits for the next, which the next phase hands it. Threads are
// started only when every one made so far is busy, so a job never has more
// than the most its phases used at once.
//
// The pool owns its threads; whoever started a task owns the task and
// joins it (its destructor does) before what the task uses goes away.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace purgix {

class JobThreads {
    struct Running;

public:
    JobThreads() = default;
    // Waits for every task still running, then ends the threads.
    ~JobThreads();
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;

    // One piece of work on a thread of the job, joined as a std::thread is.
    class Task {
    public:
        Task() = default;
        Task(Task&&) noexcept = default;
        Task& operator=(Task&& other) noexcept;
        // Joins.
        ~Task();
        bool joinable() const { return running_ != nullptr; }
        // Returns once the work has returned; what it threw is thrown here.
        void join();

    private:
        friend class JobThreads;
        Task(JobThreads* pool, std::shared_ptr<Running> running) : pool_(pool), running_(std::move(running)) {}
        JobThreads* pool_ = nullptr;
        std::shared_ptr<Running> running_;
    };

    // Runs `work` on a thread of the job that has nothing to do, or on a new
    // one; throws std::system_error (or std::bad_alloc) as std::thread does
    // when none can start.
    Task Start(std::function<void()> work);
    // Threads started so far.
    std::size_t started() const;

private:
    struct Running {
        std::function<void()> work;
        std::exception_ptr thrown;
        bool done = false;
    };
    struct Worker {
        std::condition_variable wake;
        std::shared_ptr<Running> running;  // null while it waits for work
        std::thread thread;
    };
    void Serve(Worker& worker);
    void Join(const std::shared_ptr<Running>& running);

    mutable std::mutex mutex_;
    std::condition_variable ended_;  // a task returned
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<Worker*> idle_;
    bool ending_ = false;
};

// The threads a tool runs on: the job's, or, for a tool made alone (the
// tests, the benchmarks), a pool of its own.
class ThreadsFor {
public:
    explicit ThreadsFor(JobThreads* job) : threads_(job) {
        if (threads_ == nullptr) threads_ = (own_ = std::make_unique<JobThreads>()).get();
    }
    JobThreads& operator*() const { return *threads_; }
    JobThreads* operator->() const { return threads_; }

private:
    std::unique_ptr<JobThreads> own_;
    JobThreads* threads_;
};

}  // namespace purgix
