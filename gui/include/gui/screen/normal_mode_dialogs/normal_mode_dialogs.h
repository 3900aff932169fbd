// The dialogs of a unit in normal mode as element trees: the progress and
// standby notices, the firmware dialogs, Copy Profile, the save checks,
// Device Settings and the Signal Generator, and the view that picks the
// open dialog's builder. Pure functions of the dialog and the unit's state;
// their messages act only while their own dialog is still the open one.
#pragma once

#include "gui/screen/normal_mode/device_state.h"
#include "gui/screen/normal_mode/message.h"
#include "ui/element.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::screen::modal {

namespace nm = normal_mode;
using NormalModeElement = ui::Element<nm::NormalModeModalMessage>;

// A paragraph of a dialog's body: wrapped, in the dialogs' text colour, the
// body's full width.
[[nodiscard]] NormalModeElement dialog_body_text(std::string text);

// The open dialog's element in its frame; `now` is the instant the progress
// bars are drawn at.
[[nodiscard]] NormalModeElement normal_mode_modal_view(const nm::NormalModeModal& dialog,
                                                       const nm::DeviceState& unit,
                                                       nm::Instant now);

// Progress and notices (no controls).
[[nodiscard]] NormalModeElement saving_dialog(const nm::DeviceState& unit, nm::Instant now);
[[nodiscard]] NormalModeElement repairing_dialog(const nm::DeviceState& unit, nm::Instant now);
[[nodiscard]] NormalModeElement upgrade_dialog(const nm::DeviceState& unit, nm::Instant now);
[[nodiscard]] NormalModeElement standby_dialog();

// The remaining-time line of a time-based bar at `now`.
[[nodiscard]] std::string remaining_time_text(const nm::TimedProgress& progress, nm::Instant now);
// The percent of a streamed image: 100 when `total` is 0, else
// floor(min(1, done / total) * 100).
[[nodiscard]] unsigned upgrade_percent(std::uint32_t done, std::uint32_t total);
// The status line of an upgrade step the unit reports; `finishing` when the
// step finishes an update an earlier run left unfinished.
[[nodiscard]] std::string
upgrade_status_text(const std::optional<dsp_device::capability::firmware::UpgradePhase>& phase,
                    bool finishing);

// The Firmware dialog and its confirmation.
[[nodiscard]] NormalModeElement firmware_dialog(const nm::DeviceState& unit);
[[nodiscard]] NormalModeElement confirm_upgrade_dialog(const nm::dialog::ConfirmUpgrade& dialog);
// The recommended upgrade of a physical unit, if any.
[[nodiscard]] std::optional<dsp_protocol::FwVersion>
recommended_upgrade(const nm::DeviceState& unit);
// The other carried versions offered beside the recommendation, in the
// carried order; `carried` is the model's carried list.
[[nodiscard]] std::vector<dsp_protocol::FwVersion>
other_carried_versions(const nm::DeviceState& unit,
                       std::span<const dsp_protocol::FwVersion> carried,
                       std::optional<dsp_protocol::FwVersion> recommended);

[[nodiscard]] NormalModeElement copy_profile_dialog(const nm::dialog::CopyProfile& dialog);

// The save checks.
[[nodiscard]] NormalModeElement unapplied_changes_dialog();
[[nodiscard]] NormalModeElement unstable_filters_dialog(const nm::dialog::UnstableFilters& dialog);
[[nodiscard]] NormalModeElement profile_too_large_dialog(const nm::dialog::ProfileTooLarge& dialog);
// "Input 1 filter 3, section 2  (|pole| = 1.0000000)".
[[nodiscard]] std::string unstable_section_line(const dsp::UnstableSection& section);
// How many section lines the Unstable Filters dialog lists before "and N more".
inline constexpr std::size_t unstable_lines_shown = 12;
// "This profile needs 150% of the processing ..." and the engine's advice.
[[nodiscard]] std::string profile_too_large_text(const sharc_cycles::LoadOverrun& overrun);
[[nodiscard]] std::string_view profile_too_large_advice(std::string_view engine);

// Device Settings.
[[nodiscard]] NormalModeElement device_settings_dialog(const nm::dialog::DeviceSettings& dialog,
                                                       const nm::UnitSettings& settings);
// Brightness: stop s is level 3 s; labels "Min", "2" .. "5", "Max".
[[nodiscard]] std::uint8_t brightness_stop(std::uint8_t level);
[[nodiscard]] std::string_view brightness_label(std::uint8_t level);
// Timeout: stops 0..3 are the device values 1, 2, 3, 0 ("30s" .. "Never").
[[nodiscard]] std::uint8_t timeout_stop(std::uint8_t value);
[[nodiscard]] std::uint8_t timeout_value(std::uint8_t stop);
[[nodiscard]] std::string_view timeout_label(std::uint8_t value);
// "2.00/4.0V" .. "2.50/5.0V".
[[nodiscard]] std::string full_scale_voltage_label(std::uint8_t value);

// Signal Generator.
[[nodiscard]] NormalModeElement signal_generator_dialog(const nm::dialog::SignalGenerator& dialog);
// The amplitude label of level 0, which has no level in decibels.
inline constexpr std::string_view silent_level_text = "Silent";
// "-60.0 dBFS" for a level of 2^30 full scale, one decimal rounded to
// nearest ("0.0", never "-0.0", for a level that rounds to full scale);
// `silent_level_text` for 0.
[[nodiscard]] std::string generator_level_text(std::uint32_t level);
// "No status yet", or the reported flags and level.
[[nodiscard]] std::string
generator_status_line(const std::optional<dsp_device::capability::SiggenState>& reported);
// The levels the amplitude list offers, loudest first.
[[nodiscard]] std::vector<std::uint32_t> generator_levels(bool wider_generator);

} // namespace merovane::screen::modal
