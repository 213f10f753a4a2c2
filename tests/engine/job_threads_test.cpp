#include "engine/util/job_threads.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace purgix {
namespace {

// Holds every task that arrives until `count` of them run at once, so that
// each must have a thread of its own.
class AllAtOnce {
public:
    explicit AllAtOnce(std::size_t count) : count_(count) {}
    void Arrive() {
        std::unique_lock lock(mutex_);
        ids_.insert(std::this_thread::get_id());
        ++arrived_;
        all_.notify_all();
        all_.wait(lock, [&] { return arrived_ >= count_; });
    }
    std::set<std::thread::id> ids() {
        const std::lock_guard lock(mutex_);
        return ids_;
    }

private:
    const std::size_t count_;
    std::mutex mutex_;
    std::condition_variable all_;
    std::size_t arrived_ = 0;
    std::set<std::thread::id> ids_;
};

// Phase after phase, the threads one phase made serve the next: a job
// never starts more than the most it ran at once, whatever its phases and
// passes, and never runs a task on the thread that started it.
TEST(JobThreads, ThreadsMadeOnceServeEveryPhaseAfter) {
    JobThreads threads;
    for (const std::size_t atOnce : {4, 2, 4, 1, 3}) {
        AllAtOnce meeting(atOnce);
        std::vector<JobThreads::Task> tasks;
        for (std::size_t i = 0; i < atOnce; ++i) tasks.push_back(threads.Start([&] { meeting.Arrive(); }));
        for (JobThreads::Task& task : tasks) task.join();
        EXPECT_EQ(meeting.ids().size(), atOnce);
        EXPECT_EQ(meeting.ids().count(std::this_thread::get_id()), 0U);
    }
    EXPECT_EQ(threads.started(), 4U);
}

// What a task throws (running out of memory) comes to the one who joins
// it, and its thread goes on serving the next task.
TEST(JobThreads, WhatATaskThrowsComesToItsJoin) {
    JobThreads threads;
    JobThreads::Task failing = threads.Start([] { throw std::runtime_error("no room"); });
    EXPECT_THROW(failing.join(), std::runtime_error);
    EXPECT_FALSE(failing.joinable());
    bool ran = false;
    threads.Start([&] { ran = true; }).join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(threads.started(), 1U);
}

}  // namespace
}  // namespace purgix
