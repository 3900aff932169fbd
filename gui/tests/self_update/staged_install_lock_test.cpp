/*
 * Checks that await_staged_install blocks until the holder's guard is gone, and that a guard
 * unwound by an exception poisons the lock.
 */
#include "gui/self_update/staged_install_lock.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace merovane::self_update {
namespace {

TEST(StagedInstallLock, WaitsForTheHolder) {
    auto lock = std::make_shared<StagedInstallLock>();
    std::atomic<bool> released{false};
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        StagedInstallLock::Guard guard(*lock);
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = true;
    });
    // Without this wait the main thread could find the lock still free and return before the
    // holder took it.
    while (!holding)
        std::this_thread::yield();
    await_staged_install(*lock);
    // The flag is set while the guard still lives, so an early return would read false.
    EXPECT_TRUE(released.load());
    holder.join();
    EXPECT_FALSE(lock->poisoned());
}

TEST(StagedInstallLock, OnlyAHolderThatFailedBreaksIt) {
    StagedInstallLock lock;
    { StagedInstallLock::Guard guard(lock); }
    EXPECT_FALSE(lock.poisoned());
    try {
        StagedInstallLock::Guard guard(lock);
        throw std::runtime_error("staging failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(lock.poisoned());
    EXPECT_DEATH(await_staged_install(lock),
                 "the staged install mutex is never held across a panic");
}

} // namespace
} // namespace merovane::self_update
