// The recovery-mode screen and its dialogs as element trees: why the unit
// is here, what its flash dump and load report say, the four recovery
// actions, and the open dialog over them. Views only read the state; their
// messages are RecoveryModeMessage (the dialogs' RecoveryModalMessage).
#pragma once

#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "ui/element.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::screen::recovery_mode {

// The screen, with the open dialog laid over it. `zoom` enables the
// menu's zoom entries; `support_address` is the notice's link.
[[nodiscard]] ui::Element<RecoveryModeMessage>
recovery_mode_view(const RecoveryModeState& state, float zoom, std::string_view support_address);

// The open dialog's element; its messages carry the dialog's index.
[[nodiscard]] ui::Element<RecoveryModalMessage> recovery_modal_view(const RecoveryModal& modal,
                                                                    const RecoveryModeState& state);

// The factory-reset dialog (index 1).
[[nodiscard]] ui::Element<RecoveryModalMessage>
factory_reset_view(const dialog::FactoryReset& dialog, const RecoveryModeState& state);

// What the screen shows of the unit, as label and value rows; the views
// lay these out, the tests read them.
struct InfoRow {
    std::string label;
    std::string value;
};
[[nodiscard]] std::vector<InfoRow> hardware_rows(const RecoveryModeState& state);
// The settings section: a notice (possibly empty) and the rows (possibly
// none), by the reported settings or the boot-meta state of the dump.
struct SettingsSection {
    std::string notice;
    std::vector<InfoRow> rows;
};
[[nodiscard]] SettingsSection settings_section(const RecoveryModeState& state);
[[nodiscard]] std::vector<InfoRow> profile_rows(const RecoveryModeState& state);
// Empty without boot information.
[[nodiscard]] std::vector<InfoRow> adsp_boot_rows(const RecoveryModeState& state);

// What the screen says of a restart: while one is on its way, why the other
// actions wait; once the unit accepted one and stayed, that it did not
// restart. None otherwise.
[[nodiscard]] std::optional<std::string> restart_status_text(const RecoveryModeState& state);
// The key of that text on the screen, under the "Restart Device..." button.
inline constexpr std::string_view restart_status_key = "recovery-restart-status";

// "Step 3 of 5: Clearing Profile 2".
[[nodiscard]] std::string factory_reset_step_text(std::size_t step);

} // namespace merovane::screen::recovery_mode
