// The unit bar at the foot of the main window: the device selector with its
// pop-up, and the selected unit's controls (volume and mute, active
// profile, audio source, the USB audio format).
#pragma once

#include "gui/app/state.h"
#include "gui/vocabulary/message.h"
#include "ui/element.h"

#include <cstdint>
#include <string>
#include <vector>

namespace merovane::screen::normal_mode {
struct DeviceState;
}

namespace merovane::app {

inline constexpr double unit_bar_height = 50;

// The selector's label of each listed unit: the model, with " (n)" when two
// or more physical units of that model are listed; "Demo " and the model
// for a demo unit.
[[nodiscard]] std::vector<std::string>
selector_labels(const std::vector<devices::DeviceIdentity>& keys);
// The selector button: the selected unit's label, " Connected" after a
// physical unit; "Select Device..." with none.
[[nodiscard]] std::string selector_button_text(const AppState& state,
                                               const std::vector<devices::DeviceIdentity>& keys);

// "Muted", or "-" with the attenuation in dB to one decimal and "dB"
// ("-0.0dB" for none, as the unit shows full scale).
[[nodiscard]] std::string volume_text(std::uint8_t level, bool muted);
// A fixed or digital output's volume: "Mute", else "-0.0dB".
[[nodiscard]] std::string fixed_volume_text(bool muted);
[[nodiscard]] std::string sample_rate_text(std::uint8_t code);
[[nodiscard]] std::string bit_depth_text(std::uint8_t code);
// The audio source's label: 0 "USB Audio", 1 "S/PDIF Coaxial", 2 "S/PDIF Optical".
[[nodiscard]] std::string audio_source_text(std::uint8_t source);

// The unit's controls are shown: the unit takes global-setting writes.
[[nodiscard]] bool unit_has_controls(const screen::normal_mode::DeviceState& unit);
// An operation or a blocking dialog covers the controls.
[[nodiscard]] bool unit_controls_busy(const screen::normal_mode::DeviceState& unit);

[[nodiscard]] ui::Element<Message>
device_selector(const AppState& state, const std::vector<devices::DeviceIdentity>& keys);
// The window width (logical pixels at zoom 1) below which the selector and
// the controls with their labels no longer fit in the bar side by side
// (measured with the application's font and the longest selector text).
inline constexpr double unit_bar_labelled_width = 1160;
// Likewise for the controls without their labels.
inline constexpr double unit_bar_one_line_width = 760;
// Likewise for the selector and the format box on one line.
inline constexpr double unit_bar_two_lines_width = 260;

// How the bar holds a unit's controls in a view this wide: on one line
// beside the selector, with their labels or without them; or, narrower, on
// a line of their own under the selector, without labels, the format box
// beside the selector; or, narrower still, the selector alone on its line
// and the format box first among the controls under it.
enum class UnitBarForm : std::uint8_t { Labelled, OneLine, TwoLines, SelectorAlone };
[[nodiscard]] UnitBarForm unit_bar_form(double view_width);
// The controls' own line under the selector's: a pick list and the bar
// that scrolls the line sideways.
inline constexpr double unit_bar_controls_line_height = 46;
// The bar's height in each form, view pixels.
[[nodiscard]] double unit_bar_view_height(UnitBarForm form);

// With `labelled` unset the controls stand without their labels, each
// label shown as the control's tooltip.
[[nodiscard]] ui::Element<Message> unit_controls(const screen::normal_mode::DeviceState& unit,
                                                 bool labelled = true);

// The bar at the foot of the main window: a rule above the selector and,
// with `unit` (a unit that takes setting writes), its controls in `form`;
// as high as `unit_bar_view_height` of that form (one line without a unit).
[[nodiscard]] ui::Element<Message> unit_bar(const AppState& state,
                                            const std::vector<devices::DeviceIdentity>& keys,
                                            const screen::normal_mode::DeviceState* unit,
                                            UnitBarForm form);

} // namespace merovane::app
