#include "gui/app/termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace merovane::app {
namespace {

// The pipe is the one place a signal handler may leave word: writing to it
// is async-signal-safe. Filled once, read-only afterwards.
std::atomic<int> read_end{-1};
std::atomic<int> write_end{-1};

extern "C" void on_termination_signal(int signal) {
    const int saved = errno;
    const char byte = 1;
    if (const int fd = write_end.load(); fd >= 0)
        (void)!::write(fd, &byte, 1);
    // The next one ends the process, in case the close never completes.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    errno = saved;
}

} // namespace

void install_termination_signals() {
    if (read_end.load() >= 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // no pipe: the signals keep their default effect
    write_end.store(fds[1]);
    read_end.store(fds[0]);
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

int termination_signal_fd() {
    return read_end.load();
}

bool take_termination_signals() {
    const int fd = read_end.load();
    if (fd < 0)
        return false;
    bool any = false;
    char buffer[16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return any;
    }
}

} // namespace merovane::app
