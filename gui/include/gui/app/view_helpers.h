// Helpers the screens' views share: addressing a unit screen's element to
// that unit, and the main window's theme and rules.
#pragma once

#include "gui/app/styles.h"
#include "gui/screen/normal_mode/message.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/unit/device_identity.h"
#include "gui/vocabulary/message.h"
#include "ui/element.h"

namespace merovane::app {

// Every message of a unit screen's element becomes ForDevice for the unit.
[[nodiscard]] ui::Element<Message>
map_element_with_key(const ui::Element<screen::normal_mode::NormalModeMessage>& element,
                     const devices::DeviceIdentity& identity);
[[nodiscard]] ui::Element<Message>
map_element_with_key(const ui::Element<screen::recovery_mode::RecoveryModeMessage>& element,
                     const devices::DeviceIdentity& identity);

// The dark theme the main window and its unit bar are drawn in.
[[nodiscard]] const style::Theme& main_window_theme();

// Plain text on the main window's background.
[[nodiscard]] ui::Color main_window_text_color();

// A grey line 1 px thick across the space it is given (down it when not
// horizontal), between the bars of the main window.
[[nodiscard]] ui::Element<Message> rule(bool horizontal = true);

} // namespace merovane::app
