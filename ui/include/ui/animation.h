// Animated values: a number moving from a start to an end value over a
// duration after a delay, asked at an instant for its value and whether it
// has completed. Plain values; time comes from the caller.
#pragma once

#include "ui/services.h"

namespace ui {

enum class Easing : std::uint8_t { Linear, EaseInOut };

// One movement from `from` to `to`. Before `start + delay` the value is
// `from`; from `start + delay + duration` on it is `to`.
struct Animation {
    float from = 0;
    float to = 0;
    TimePoint start{};
    Duration delay{};
    Duration duration{};
    Easing easing = Easing::Linear;

    [[nodiscard]] float value(TimePoint now) const;
    [[nodiscard]] bool completed(TimePoint now) const;
    friend bool operator==(const Animation&, const Animation&) = default;
};

// A value that moves to each new target from wherever it is at the moment
// it is retargeted.
class Animated {
public:
    Animated() = default;
    explicit Animated(float value) : animation_{value, value} {}

    // Starts moving to `to` at `now`; the current value is the new start.
    void go_to(float to, TimePoint now, Duration duration, Duration delay = {},
               Easing easing = Easing::Linear);
    // Jumps to `value` at once.
    void set(float value) { animation_ = Animation{value, value}; }

    [[nodiscard]] float value(TimePoint now) const { return animation_.value(now); }
    [[nodiscard]] bool completed(TimePoint now) const { return animation_.completed(now); }
    // Where it is heading.
    [[nodiscard]] float target() const { return animation_.to; }
    [[nodiscard]] const Animation& animation() const { return animation_; }

private:
    Animation animation_;
};

} // namespace ui
