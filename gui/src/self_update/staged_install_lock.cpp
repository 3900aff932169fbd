#include "gui/self_update/staged_install_lock.h"

#include "base/panic.h"

#include <exception>

namespace merovane::self_update {

StagedInstallLock::Guard::Guard(StagedInstallLock& lock)
    : lock_(lock), exceptions_at_start_(std::uncaught_exceptions()) {
    lock_.mutex_.lock();
}

StagedInstallLock::Guard::~Guard() {
    // std::mutex has no notion of a failed holder, so the guard records it.
    if (std::uncaught_exceptions() > exceptions_at_start_)
        lock_.poisoned_.store(true);
    lock_.mutex_.unlock();
}

void await_staged_install(StagedInstallLock& lock) {
    std::unique_lock held(lock.mutex_);
    if (lock.poisoned_.load()) {
        held.unlock();
        base::panic("the staged install mutex is never held across a panic");
    }
}

} // namespace merovane::self_update
