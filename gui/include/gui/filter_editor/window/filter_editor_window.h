// The filter-editor window: the breadcrumb and the save cell above the
// chosen editor (EQ pane, FIR pane or crossover panel) of one channel of the
// profile the main window shows for a unit. Built from the application's
// records on every redraw; every edit leaves as the unit's device message.
#pragma once

#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/eq_cards_shown.h"
#include "gui/filter_editor/window/channel_selector.h"
#include "gui/widget/chart/chart_model.h"
#include "ui/element.h"

#include <cstddef>
#include <optional>
#include <string>

namespace merovane::filter_editor {

inline constexpr const char* recovery_notice_text = "Filter editing not available in Recovery Mode";

// The most taps the FIR pane of the channel may apply on `unit` at `rate`.
[[nodiscard]] std::size_t fir_tap_limit(dsp_protocol::Model model,
                                        std::optional<dsp_protocol::FwVersion> firmware,
                                        dsp::SampleRate rate, bool output);

// The save cell's button.
struct SaveCell {
    std::string label; // "Save Changes" or "Export Profile"
    bool enabled = false;
    std::string violations; // one text per line; empty when within the limits
};
[[nodiscard]] SaveCell save_cell(const screen::normal_mode::DeviceState& unit);

// The dialogs of the unit that the window shows over its content as well.
[[nodiscard]] bool shows_unit_dialog(const screen::normal_mode::NormalModeModal& dialog);

// `dialog` is the unit's dialog as the main window draws it, laid over the
// content when `shows_unit_dialog` holds; without one the content is still
// covered, so nothing is edited meanwhile. `eq_cards`, when given, is what
// the open EQ editor's cards show, kept by the application; without it the
// cards are gathered from the rows.
[[nodiscard]] ui::Element<devices::DeviceMessage>
filter_editor_window_view(const devices::Devices& devices, const devices::DeviceIdentity& identity,
                          chart::ChartModel& chart,
                          const std::optional<EqCardsShown>& eq_cards = std::nullopt,
                          std::optional<ui::Element<devices::DeviceMessage>> dialog = std::nullopt);

} // namespace merovane::filter_editor
