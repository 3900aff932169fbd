// The main-window screen of one unit in normal mode: the menu bar, the four
// profile tabs and the panel of the shown slot (a notice, or the profile's
// settings, input and output panels side by side), with the unit's dialog
// laid over the tabs and panel. Pure functions of the unit's state; they
// only emit the screen's messages.
#pragma once

#include "gui/screen/editor/channel_views.h"
#include "gui/screen/normal_mode/device_state.h"
#include "gui/screen/normal_mode/message.h"
#include "gui_widget/menu.h"
#include "ui/element.h"

#include <array>
#include <optional>
#include <string>

namespace merovane::screen::normal_mode {

// "Profile 2 (Bass)", or "Profile 2" while the slot has no name to show.
[[nodiscard]] std::string profile_tab_label(dsp_protocol::ProfileId id, const ProfileSlot& slot);
// The tab's " *": a loaded slot with unapplied changes.
[[nodiscard]] bool profile_tab_marked(const ProfileSlot& slot);

// Whether the editor's edited values are those of a freshly reset profile
// (192 kHz and "XLR" on a demo unit, 96 kHz and "RCA" on a physical one).
[[nodiscard]] bool profile_is_default(const editor::ProfileEditor& editor, bool demo);

// The unit is busy: its menu bar is covered and cannot be opened.
[[nodiscard]] bool menu_bar_busy(const DeviceState& unit);

// The menus "File", ("Device",) "View" and "Help"; an item without a message
// is shown disabled.
[[nodiscard]] gui_widget::MenuRecord normal_mode_menus(const DeviceState& unit, float zoom);
[[nodiscard]] ui::Element<NormalModeMessage> normal_mode_menu_bar(const DeviceState& unit,
                                                                  float zoom);

// The meters of the shown slot: none without levels, silent while the unit
// plays another slot, else the unit's levels (outputs, then the two inputs).
struct SlotMeters {
    std::array<editor::ChannelMeter, 8> outputs{};
    std::array<editor::ChannelMeter, 2> inputs{};
};
[[nodiscard]] SlotMeters slot_meters(const DeviceState& unit);

// How far down the screen's menu bar and profile tabs reach, in the view's
// pixels.
[[nodiscard]] double normal_mode_head_height();
// The least the profile's editor is given below the tabs, in the view's
// pixels: its tallest control (91 px) and the slim bar under it. A window
// shorter than the head, the unit bar and this scrolls the screen below its
// menu bar.
inline constexpr double profile_editor_least_height = 104;
// The least height of the tabs and the panel under the menu bar.
[[nodiscard]] double normal_mode_body_least_height();

// The tabs and the panel; `dialog` is the unit's open dialog, laid over
// them.
[[nodiscard]] ui::Element<NormalModeMessage>
normal_mode_body(const DeviceState& unit,
                 std::optional<ui::Element<NormalModeMessage>> dialog = std::nullopt);

// The whole screen: the menu bar over the body.
[[nodiscard]] ui::Element<NormalModeMessage>
normal_mode_view(const DeviceState& unit, float zoom,
                 std::optional<ui::Element<NormalModeMessage>> dialog = std::nullopt);

} // namespace merovane::screen::normal_mode
