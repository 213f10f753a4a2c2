/*
 * Runs tasks on threads that outlive them. Start hands a Running to an idle Worker or makes a new
 * one; Serve runs it outside the lock, marks it done and lists the Worker as idle again; Join
 * waits for that mark. mutex_ guards the lists, each Worker's running pointer and the done flags.
 */
#include "engine/util/job_threads.h"

#include <utility>

namespace purgix {

JobThreads::~JobThreads() {
    {
        std::unique_lock lock(mutex_);
        ending_ = true;
        for (const std::unique_ptr<Worker>& worker : workers_) worker->wake.notify_one();
    }
    // Joined with the mutex released, since a woken thread must take it to leave its wait.
    for (const std::unique_ptr<Worker>& worker : workers_) worker->thread.join();
}

JobThreads::Task JobThreads::Start(std::function<void()> work) {
    auto running = std::make_shared<Running>();
    running->work = std::move(work);
    std::unique_lock lock(mutex_);
    if (!idle_.empty()) {
        Worker* worker = idle_.back();
        idle_.pop_back();
        worker->running = running;
        worker->wake.notify_one();
        return Task(this, std::move(running));
    }
    auto worker = std::make_unique<Worker>();
    // Set before the thread starts, so the first wait in Serve passes at once.
    worker->running = running;
    Worker& made = *worker;
    // Room for every thread to wait idle, so that a thread ending its
    // task never needs memory to say so.
    idle_.reserve(workers_.size() + 1);
    workers_.push_back(std::move(worker));
    try {
        made.thread = std::thread([this, &made] { Serve(made); });
    } catch (...) {
        // A Worker left here without a thread would make the destructor's join throw.
        workers_.pop_back();
        throw;
    }
    return Task(this, std::move(running));
}

std::size_t JobThreads::started() const {
    const std::lock_guard lock(mutex_);
    return workers_.size();
}

void JobThreads::Serve(Worker& worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        worker.wake.wait(lock, [&] { return worker.running != nullptr || ending_; });
        // Work handed over before the ending still runs, as only an empty Worker leaves the loop.
        if (worker.running == nullptr) return;  // ending, and nothing to do
        const std::shared_ptr<Running> running = std::move(worker.running);
        worker.running = nullptr;
        lock.unlock();
        try {
            running->work();
        } catch (...) {
            running->thrown = std::current_exception();
        }
        running->work = nullptr;  // what it captured goes now, not at the next task
        lock.lock();
        running->done = true;
        idle_.push_back(&worker);
        // All joiners share this one condition, each waiting for its own done flag, so all must
        // wake.
        ended_.notify_all();
    }
}

void JobThreads::Join(const std::shared_ptr<Running>& running) {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return running->done; });
}

JobThreads::Task& JobThreads::Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (joinable()) pool_->Join(running_);
        pool_ = other.pool_;
        running_ = std::move(other.running_);
        other.pool_ = nullptr;
    }
    return *this;
}

JobThreads::Task::~Task() {
    if (joinable()) pool_->Join(running_);
}

void JobThreads::Task::join() {
    pool_->Join(running_);
    // Taken out first, so that the Task is already empty when the exception leaves and its
    // destructor does not join again.
    const std::exception_ptr thrown = running_->thrown;
    running_.reset();
    pool_ = nullptr;
    if (thrown) std::rethrow_exception(thrown);
}

}  // namespace purgix
