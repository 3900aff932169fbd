#include "ui/frame_clock.h"

#include <algorithm>

namespace ui {

struct FrameClock::Entry {
    std::function<void(TimePoint)> fn;
};

FrameClock::FrameClock(Clock& clock) : clock_(clock) {}

FrameClock::~FrameClock() = default;

FrameClock::Request FrameClock::request(std::function<void(TimePoint)> fn) {
    auto entry = std::make_shared<Entry>(Entry{std::move(fn)});
    waiting_.push_back(entry);
    if (!timer_) {
        // Frames keep a 16 ms rhythm while they run; after a pause the next
        // one comes a period from now.
        const TimePoint now = clock_.now();
        TimePoint at = now + period;
        if (ticked_ && last_ + period > now)
            at = last_ + period;
        timer_ = clock_.call_at(at, [this] { tick(); });
    }
    return Request(std::move(entry));
}

bool FrameClock::running() const {
    return timer_ != nullptr;
}

void FrameClock::tick() {
    timer_.reset();
    const TimePoint now = clock_.now();
    last_ = now;
    ticked_ = true;
    ++frames_;
    std::vector<std::weak_ptr<Entry>> due;
    due.swap(waiting_);
    for (const auto& weak : due)
        if (auto e = weak.lock()) {
            // Taken once: the request is spent before it runs, so the
            // callback may ask for the following frame.
            auto fn = std::move(e->fn);
            e->fn = nullptr;
            if (fn)
                fn(now);
        }
}

} // namespace ui
