// What the telemetry pages hand to their views: texts with their role and
// labelled rows, free of any toolkit so the pages can be tested as data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::screen::telemetry {

// The colour role of a text; the theme decides the colours.
enum class TextRole : std::uint8_t {
    Default, // the theme's text colour
    Muted,   // labels, notes and stale values: text colour at 70 % opacity
    Warning, // the palette's warning colour
    Danger,  // errors and values outside their limits
};

struct TelemetryText {
    std::string text;
    TextRole role = TextRole::Default;
    friend bool operator==(const TelemetryText&, const TelemetryText&) = default;
};

// One labelled row: the label (drawn with ":" in the muted role) and its
// value, one text or several stacked in a column (or side by side).
struct TelemetryRow {
    std::string label;
    std::vector<TelemetryText> value;
    // The value texts sit in a row, 12 apart, instead of a column.
    bool side_by_side = false;
    friend bool operator==(const TelemetryRow&, const TelemetryRow&) = default;
};

[[nodiscard]] inline TelemetryRow text_row(std::string label, std::string text,
                                           TextRole role = TextRole::Default) {
    return TelemetryRow{std::move(label), {TelemetryText{std::move(text), role}}, false};
}

// "Yes" or "No".
[[nodiscard]] inline std::string_view yes_no(bool value) {
    return value ? "Yes" : "No";
}

} // namespace merovane::screen::telemetry
