#include "engine/util/served_wait.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace purgix {

void WaitServing(const std::function<void()>& work, const std::function<void()>& serve,
                 std::chrono::milliseconds interval, JobThreads* threads) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr thrown;
    const auto run = [&] {
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_one();
    };
    std::thread worker;
    JobThreads::Task task;
    try {
        if (threads != nullptr) task = threads->Start(run);
        else worker = std::thread(run);
    } catch (const std::system_error&) {
        work();
        return;
    } catch (const std::bad_alloc&) {  // no memory for the thread's start
        work();
        return;
    }
    // Never a busy loop, even when the windows are to be served at once.
    const auto wait = std::max(interval, std::chrono::milliseconds(1));
    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, wait, [&] { return done; })) {
        lock.unlock();
        serve();
        lock.lock();
    }
    lock.unlock();
    if (task.joinable()) task.join();
    else worker.join();
    if (thrown) std::rethrow_exception(thrown);
}

}  // namespace purgix
