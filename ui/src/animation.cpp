/*
 * Interpolates between two numbers from the time passed in, with no clock of its own.
 */
#include "ui/animation.h"

#include <algorithm>

namespace ui {

float Animation::value(TimePoint now) const {
    const TimePoint begin = start + delay;
    if (now <= begin)
        return from;
    // Catches a zero or negative duration before the division below.
    if (duration <= Duration::zero() || now >= begin + duration)
        return to;
    double t = std::chrono::duration<double>(now - begin).count() /
               std::chrono::duration<double>(duration).count();
    t = std::clamp(t, 0.0, 1.0);
    // Two parabolas meet at 0.5: t = 0.25 gives 0.125, t = 0.75 gives 0.875.
    if (easing == Easing::EaseInOut)
        t = t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    return static_cast<float>(from + (static_cast<double>(to) - from) * t);
}

bool Animation::completed(TimePoint now) const {
    return now >= start + delay + std::max(duration, Duration::zero());
}

void Animated::go_to(float to, TimePoint now, Duration duration, Duration delay, Easing easing) {
    // value(now) is read before the assignment, so a change of target midway continues without a
    // jump.
    animation_ = Animation{value(now), to, now, delay, duration, easing};
}

} // namespace ui
