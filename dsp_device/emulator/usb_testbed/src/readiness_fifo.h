// The device node a client polls: a FIFO that polls writable exactly while
// the device has URBs to reap, as a usbfs node does. libusb waits for that
// before it reaps, so completions are noticed without a busy loop.
#pragma once

#include <string>

namespace dsp_device::usb_testbed {

class ReadinessFifo {
public:
    // Creates the FIFO at `path` (a file of the test bed's /dev), not ready.
    // Throws std::runtime_error when the FIFO cannot be made.
    explicit ReadinessFifo(const std::string& path);
    ~ReadinessFifo();
    ReadinessFifo(const ReadinessFifo&) = delete;
    ReadinessFifo& operator=(const ReadinessFifo&) = delete;

    // Idempotent; callers serialise the calls.
    void set_ready(bool ready);

private:
    int fd_ = -1;
    bool ready_ = false;
};

} // namespace dsp_device::usb_testbed
