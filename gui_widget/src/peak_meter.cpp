/*
 * Animates a level meter whose bar and peak marker jump up with the level and then fall in a
 * straight line towards zero. Layout turns the level into a target fraction, a tick on each frame
 * moves the shown values against that target, and paint reads them, so layout has to run before a
 * tick can see a new level. Two falls in the shared state drive the motion: the bar's starts at
 * once, the marker's after a hold of 1500 ms. The tick stops asking for frames once nothing moves.
 */
#include "gui_widget/peak_meter.h"

#include "gui_widget/style.h"

#include <chrono>
#include <cmath>

namespace gui_widget {

namespace {

float whole_ms_since(ui::TimePoint start, ui::TimePoint t) {
    if (t <= start)
        return 0;
    return static_cast<float>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
}

// The duration grows with the starting value, so falls share one speed: from 0.5 takes 2000 ms,
// from 1 takes 4000 ms.
MeterFall fall(ui::TimePoint now, float from, float delay_ms) {
    // 4 x seconds at nanosecond resolution, used in milliseconds.
    const auto ns = static_cast<std::int64_t>(static_cast<double>(from) * 4e9);
    return {false, from, now, delay_ms, static_cast<float>(ns / 1'000'000)};
}

} // namespace

float MeterFall::value(ui::TimePoint t) const {
    if (idle)
        return 0;
    const float run = std::max(0.0F, whole_ms_since(start, t) - delay_ms);
    // A zero duration counts as finished, which also avoids dividing by zero.
    const float p = duration_ms == 0 ? 1.0F : std::min(1.0F, run / duration_ms);
    return from - from * p;
}

bool MeterFall::complete(ui::TimePoint t) const {
    if (idle)
        return true;
    return std::max(0.0F, whole_ms_since(start, t) - delay_ms) >= duration_ms;
}

MeterFall MeterFall::bar(ui::TimePoint now, float from) {
    return fall(now, from, 0);
}
MeterFall MeterFall::peak(ui::TimePoint now, float from) {
    return fall(now, from, 1500);
}

void peak_meter_diff(PeakMeterState& state, const PeakMeterRecord& record) {
    if (state.reset_key != record.reset_key)
        state = peak_meter_state(record);
}

// Maps -60..0 linearly to 0..1 and clamps what lies outside: -15 gives a q of 0.25 and a result of
// 0.75.
float peak_meter_fraction(float level) {
    if (std::isnan(level))
        return 0;
    const float l = std::max(level, -60.0F);
    const float q = l > 0 ? 0.0F : std::fabs(l) / 60.0F;
    return 1.0F - std::min(1.0F, q);
}

void peak_meter_layout(PeakMeterState& state, const PeakMeterRecord& record, double width) {
    const double w = std::max(0.0, width);
    const double bar = static_cast<double>(peak_meter_fraction(record.level)) * w;
    const float target = w > 0 ? static_cast<float>(bar / w) : 0.0F;
    state.target = target;
}

bool peak_meter_tick(PeakMeterState& s, ui::TimePoint now) {
    if (s.resting) {
        // As if frames had kept coming: both falls restart from where they
        // sat, now.
        s.bar = MeterFall::bar(now, s.bar_value);
        s.peak = MeterFall::peak(now, s.peak_value);
        s.resting = false;
    }
    if (s.bar.complete(now) && s.peak.complete(now) && s.target > 0) {
        s.bar = MeterFall::bar(now, s.target);
        s.peak = MeterFall::peak(now, s.target);
        s.bar_value = s.peak_value = s.target;
    } else {
        s.bar_value = s.bar.value(now);
        s.peak_value = s.peak.value(now);
        // A higher target lifts the bar at once; a lower one leaves it falling until it drops
        // below the target. The marker restarts only when the target passes it, so its hold is not
        // cut short by smaller rises.
        if (s.target > s.bar_value) {
            s.bar = MeterFall::bar(now, s.target);
            s.bar_value = s.target;
            if (s.target > s.peak_value) {
                s.peak = MeterFall::peak(now, s.target);
                s.peak_value = s.target;
            }
        }
    }
    // With both values at the target another frame would look the same, so the meter rests. The
    // falls have gone stale by the next tick, which is why it restarts them.
    if (s.target > 0 && s.bar_value == s.target && s.peak_value == s.target) {
        s.resting = true;
        return false;
    }
    return !s.bar.complete(now) || !s.peak.complete(now);
}

Reaction peak_meter_update(PeakMeterState& state, const CoreEvent& event, const Box& bounds) {
    Reaction r;
    const auto* frame = std::get_if<FrameEvent>(&event);
    if (!frame || bounds.w <= 0 || bounds.h <= 0)
        return r;
    if (peak_meter_tick(state, frame->at))
        r.redraw.next_frame();
    return r;
}

PaintList peak_meter_paint(const PeakMeterState& state, const PeakMeterRecord& record,
                           const Box& bounds) {
    PaintList out;
    const double h = std::min(peak_meter_height, bounds.h);
    FillOp track;
    track.rect = {bounds.x, bounds.y, bounds.w, h};
    track.background = ui::Color{1, 1, 1, 0.2F};
    track.radii = Radii::all(2);
    out.emplace_back(track);

    const float f = record.immediate ? state.target : state.bar_value;
    if (bounds.w * static_cast<double>(f) > 0) {
        FillOp bar;
        bar.rect = {bounds.x, bounds.y, bounds.w * static_cast<double>(f), h};
        bar.background = peak_meter_bar_fill(record, f);
        bar.radii = Radii::all(2);
        out.emplace_back(bar);
    }

    FillOp marker;
    // Centred on the peak position: 4 wide, moved left by 2.
    marker.rect = {bounds.x - 2 + static_cast<double>(state.peak_value) * bounds.w, bounds.y, 4,
                   peak_meter_height};
    marker.background = ui::Color{1, 1, 1, 1};
    marker.radii = Radii::all(2);
    out.emplace_back(marker);
    return out;
}

} // namespace gui_widget

namespace gui_widget {

Background peak_meter_bar_fill(const PeakMeterRecord& record, float f) {
    const ui::Color base = record.hot ? record.hot_color : record.color;
    if (f <= 0.75F)
        return round_to_8bit(base);
    // 0.75 / f places the track's three-quarter point within the bar itself. At f = 0.875 that is
    // about 0.857, and the end colour is halfway to the hot one.
    const OkLch a = to_oklch(base);
    const OkLch e = record.hot ? a : interp(a, to_oklch(record.hot_color), (f - 0.75F) * 4.0F);
    const Gradient stops = mix_oklch(0.75F / f, a, e);
    return HorizontalGradient{{stops.begin(), stops.end()}};
}

} // namespace gui_widget
