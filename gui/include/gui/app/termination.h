// SIGTERM and SIGINT as the application's close request: the desktop
// session ending the program must not lose the settings in memory.
#pragma once

namespace merovane::app {

// Catches SIGTERM and SIGINT from now on; each signal is noted on a pipe that
// the termination subscription watches on the GUI thread. A second signal of
// the same kind ends the process as usual, so a stuck close can still be
// stopped. Called once by main before the GUI run; idempotent.
void install_termination_signals();

// The read end of the pipe the signals are noted on, or -1 when the signals
// are not caught.
[[nodiscard]] int termination_signal_fd();

// Empties the pipe; true when a signal had been noted.
bool take_termination_signals();

} // namespace merovane::app
