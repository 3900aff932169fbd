// The level meter's Qt-free core: a thin bar from -60 dBFS (empty) to
// 0 dBFS (full) over a faint track, with a white peak-hold marker. A rising
// level shows at once; a falling one drops at a quarter of full scale per
// second, the marker after holding for 1.5 s. Above 75 % of full scale the
// bar blends towards its hot colour.
#pragma once

#include "gui_widget/paint_list.h"
#include "gui_widget/widget_core.h"

#include <cstdint>

namespace gui_widget {

struct PeakMeterRecord {
    ui::Color color{0, 1, 0, 171.0F / 255.0F};
    ui::Color hot_color{1, 0, 0, 1};
    // A new key starts the meter afresh.
    std::uint64_t reset_key = 0;
    float level = -INFINITY; // dBFS; NaN shows as empty
    bool hot = false;        // the whole bar in hot_color
    bool immediate = false;  // the bar at its target, without falling
    friend bool operator==(const PeakMeterRecord&, const PeakMeterRecord&) = default;
};

inline constexpr double peak_meter_height = 8;

// A linear fall from `from` to 0 over 4 x `from` seconds after `delay`,
// evaluated in whole milliseconds. An idle fall is 0 and complete.
struct MeterFall {
    bool idle = true;
    float from = 0;
    ui::TimePoint start{};
    float delay_ms = 0;
    float duration_ms = 0;

    [[nodiscard]] float value(ui::TimePoint t) const;
    [[nodiscard]] bool complete(ui::TimePoint t) const;
    [[nodiscard]] static MeterFall bar(ui::TimePoint now, float from);
    [[nodiscard]] static MeterFall peak(ui::TimePoint now, float from); // 1.5 s hold first
};

struct PeakMeterState {
    MeterFall bar;
    MeterFall peak;
    std::uint64_t reset_key = 0;
    float target = 0;     // the level as a fraction of full scale, set by layout
    float bar_value = 0;  // shown bar fraction
    float peak_value = 0; // shown marker fraction
    // Both values sit at the target: later frames would change nothing, so
    // none are asked for until the target moves.
    bool resting = false;
};

[[nodiscard]] inline PeakMeterState peak_meter_state(const PeakMeterRecord& record) {
    PeakMeterState s;
    s.reset_key = record.reset_key;
    return s;
}

// A changed reset key starts the state afresh.
void peak_meter_diff(PeakMeterState& state, const PeakMeterRecord& record);

// The level as a fraction of full scale: -60 dBFS and below (and NaN) 0,
// -30 dBFS 0.5, 0 dBFS and above 1.
[[nodiscard]] float peak_meter_fraction(float level_dbfs);

// Lays the meter out `width` wide: sets the target.
void peak_meter_layout(PeakMeterState& state, const PeakMeterRecord& record, double width);

// Advances the shown values to `now`; true while anything still moves.
[[nodiscard]] bool peak_meter_tick(PeakMeterState& state, ui::TimePoint now);

// Only frames over a meter with an area tick it; while it moves it asks for
// the next frame. Never publishes or captures.
[[nodiscard]] Reaction peak_meter_update(PeakMeterState& state, const CoreEvent& event,
                                         const Box& bounds);

// The bar's fill for a shown fraction f: one flat colour up to 75 %, above it
// an eight-stop OkLCh gradient from the 75 % point to the bar's end.
[[nodiscard]] Background peak_meter_bar_fill(const PeakMeterRecord& record, float f);

// Track, bar (when it has a length) and marker.
[[nodiscard]] PaintList peak_meter_paint(const PeakMeterState& state, const PeakMeterRecord& record,
                                         const Box& bounds);

} // namespace gui_widget
