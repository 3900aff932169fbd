// The one frame clock of a runtime: every 16 ms on the injected clock, and
// only while something asked for the next frame, so an idle application
// wakes no one.
#pragma once

#include "ui/services.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Must be used on the GUI thread.
class FrameClock {
public:
    static constexpr Duration period = std::chrono::milliseconds(16);

    // Keeps a request alive; destroying it cancels the request.
    class Request {
    public:
        Request() = default;
        explicit Request(std::shared_ptr<void> token) : token_(std::move(token)) {}
        [[nodiscard]] bool pending() const { return token_ != nullptr; }
        void reset() { token_.reset(); }

    private:
        std::shared_ptr<void> token_;
    };

    explicit FrameClock(Clock& clock);
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // Calls `fn(instant of the frame)` once, at the next frame. A request
    // made during a frame goes to the following one.
    [[nodiscard]] Request request(std::function<void(TimePoint)> fn);

    // Whether a frame is scheduled (something is waiting for one).
    [[nodiscard]] bool running() const;
    // How many frames have been delivered.
    [[nodiscard]] std::uint64_t frames() const { return frames_; }
    [[nodiscard]] Clock& clock() const { return clock_; }

private:
    struct Entry;
    void tick();

    Clock& clock_;
    std::vector<std::weak_ptr<Entry>> waiting_;
    std::unique_ptr<TimerHandle> timer_;
    TimePoint last_{};
    bool ticked_ = false;
    std::uint64_t frames_ = 0;
};

} // namespace ui
