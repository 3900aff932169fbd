// The staged-install lock: a mutex without data, shared by the staging of a
// downloaded update and the application, which waits on it once staging
// has reported success.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace merovane::self_update {

class StagedInstallLock {
public:
    // Holds the lock for a scope. A guard that is destroyed while an
    // exception unwinds marks the lock as broken: its holder failed while
    // holding it.
    class Guard {
    public:
        explicit Guard(StagedInstallLock& lock);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        StagedInstallLock& lock_;
        int exceptions_at_start_;
    };

    [[nodiscard]] bool poisoned() const { return poisoned_.load(); }

private:
    friend void await_staged_install(StagedInstallLock& lock);
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
};

using StagedInstall = std::shared_ptr<StagedInstallLock>;

// Takes the lock, waiting while another holder has it, and releases it at
// once. A lock marked as broken stops the program with "the staged install
// mutex is never held across a panic". Blocks the calling thread.
void await_staged_install(StagedInstallLock& lock);

} // namespace merovane::self_update
