#include "engine/util/served_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace purgix {
namespace {

// The windows are served while the work runs: work that waits to be served
// three times ends.
TEST(WaitServing, ServesWhileTheWorkRuns) {
    std::atomic<int> served{0};
    bool sawThreeServes = false;
    WaitServing(
        [&] {
            // A wait that served nothing would stay here until the bound.
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (served < 3 && std::chrono::steady_clock::now() < bound)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawThreeServes = served >= 3;
        },
        [&] { ++served; }, std::chrono::milliseconds(1));
    EXPECT_TRUE(sawThreeServes);
}

// What the work throws on its thread (running out of memory) is thrown on
// the waiting one, once the work's thread has ended.
TEST(WaitServing, WhatTheWorkThrowsComesToTheWaitingThread) {
    const std::thread::id waiting = std::this_thread::get_id();
    std::thread::id thrownOn;
    EXPECT_THROW(WaitServing(
                     [&] {
                         thrownOn = std::this_thread::get_id();
                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         throw std::bad_alloc();
                     },
                     [] {}, std::chrono::milliseconds(1)),
                 std::bad_alloc);
    EXPECT_NE(thrownOn, waiting);
}

}  // namespace
}  // namespace purgix
