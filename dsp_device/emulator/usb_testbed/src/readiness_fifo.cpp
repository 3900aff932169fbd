#include "readiness_fifo.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace dsp_device::usb_testbed {
namespace {

// One page: a pipe of one page polls writable only when it is empty.
constexpr std::size_t page = 4096;

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

} // namespace

ReadinessFifo::ReadinessFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0666) != 0)
        fail("cannot make the FIFO", path);
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        fail("cannot open the FIFO", path);
    if (::fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(page)) < 0)
        fail("cannot size the FIFO", path);
    ready_ = true;
    set_ready(false);
}

ReadinessFifo::~ReadinessFifo() {
    if (fd_ >= 0)
        ::close(fd_);
}

void ReadinessFifo::set_ready(bool ready) {
    if (ready == ready_)
        return;
    std::array<char, page> buffer{};
    // Full: nothing can be written, so a poll for POLLOUT waits; empty: it
    // returns at once.
    const auto n = ready ? ::read(fd_, buffer.data(), buffer.size())
                         : ::write(fd_, buffer.data(), buffer.size());
    if (n == static_cast<ssize_t>(buffer.size()))
        ready_ = ready;
}

} // namespace dsp_device::usb_testbed
