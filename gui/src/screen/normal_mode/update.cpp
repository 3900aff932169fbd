#include "gui/screen/normal_mode/update.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "gui/screen/editor/saved_baseline.h"
#include "gui/screen/telemetry/telemetry_record.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <type_traits>

namespace merovane::screen::normal_mode {
namespace {

constexpr std::string_view target = "merovane::screen::normal_mode";

namespace session = dsp_device::session;

using base::Overloaded;

void mirror_settings(DeviceState& s, const dsp_protocol::GlobalSettings& g) {
    s.muted = g.muted;
    s.volume = g.volume;
    s.audio_source = g.audio_source;
    s.active_profile = g.active_profile;
    s.settings.volume_mode = g.volume_mode;
    s.settings.display_timeout = g.display_timeout;
    s.settings.full_scale_voltage = g.full_scale_voltage;
    s.settings.display_brightness = g.display_brightness;
}

// Present: code 2 or more, but not 4 or 5.
bool telemetry_present(std::uint8_t code) {
    return code >= 2 && code != 4 && code != 5;
}

std::string device_field(const DeviceState& s) {
    return devices::debug_text(s.unit.identity());
}

bool channel_in_range(const DeviceState& s, bool output, std::uint64_t channel) {
    const std::size_t count = output ? dsp_protocol::output_channel_count(s.profiles.model)
                                     : dsp_protocol::input_channel_count;
    return channel < count;
}

UpdateResult profile_read(DeviceState& s, message::ProfileRead& m) {
    if (!m.profile)
        return {};
    auto& slot = s.profiles.at(m.slot);
    if (!std::holds_alternative<slot::Reading>(slot)) {
        // A read the unit was not asked for (or one that lost a race with a
        // later answer) never replaces what the user may be editing.
        base::debug(target, "Profile read for a slot that is not being read; ignoring",
                    base::field("device", device_field(s)),
                    base::field("profile_id", static_cast<std::int64_t>(m.slot.value())));
        return {};
    }
    slot = profile_editor_from(m.slot, *m.profile);
    return {};
}

UpdateResult telemetry_presence(DeviceState& s, std::uint8_t code) {
    s.telemetry_presence = code;
    if (!telemetry_present(code) || !s.unit.capabilities.telemetry_poll)
        s.meters.reset();
    else if (!s.meters)
        s.meters = Meters{};
    return {};
}

UpdateResult set_volume(DeviceState& s, std::uint8_t level) {
    s.volume = level;
    return send_command(
        s, session::command::Set{dsp_device::capability::setting::Volume{s.muted, level}});
}

UpdateResult rename_profile(DeviceState& s, const message::RenameProfile& m) {
    auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(m.slot));
    if (!loaded)
        return {};
    // A name the 14-byte field cannot hold is refused whole, never cut.
    if (!editor::name_text_fits(m.name, dsp_protocol::ProfileName::size))
        return {};
    loaded->editor.name_text = m.name;
    return {};
}

UpdateResult save_profile(DeviceState& s, dsp_protocol::ProfileId slot_id) {
    if (s.profiles.demo)
        return {action::ExportProfile{slot_id}, {}};
    auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(slot_id));
    if (!loaded)
        return {};
    editor::commit_profile_spin_boxes(loaded->editor);
    auto profile =
        editor::profile_from_editor(loaded->editor, s.profiles.model, s.profiles.firmware);
    if (!profile) {
        const auto texts = editor::channel_usage_texts(profile.error());
        const std::string joined = fmt::format("{}", fmt::join(texts, "; "));
        base::warn(target, "Failed to persist profile due to a validation error",
                   base::field("errors", joined));
        return {action::Notify{"Failed to persist profile: " + joined}, {}};
    }
    return send_command(s, session::command::WriteProfile{std::move(profile).value(), slot_id});
}

UpdateResult open_filter_editor(const DeviceState& s, const message::OpenFilterEditor& m) {
    if (m.editor_type > 2 || !channel_in_range(s, m.output, m.channel)) {
        base::debug(target, "Filter editor asked for a channel the unit does not have; ignoring",
                    base::field("device", device_field(s)),
                    base::field("channel", static_cast<std::int64_t>(m.channel)));
        return {};
    }
    return {action::OpenFilterEditor{m.editor_type, m.output, m.channel}, {}};
}

UpdateResult profile_imported(DeviceState& s, message::ProfileImported& m) {
    if (auto* imported = std::get_if<file_ops::Imported>(&m.outcome)) {
        auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(m.slot));
        if (!loaded) {
            if (s.profiles.demo) {
                s.profiles.at(m.slot) = profile_editor_from(m.slot, imported->profile);
            } else {
                // Reporting success would claim a profile the slot never took.
                return {action::Notify{"Failed to import profile to " +
                                       dsp_protocol::to_string(m.slot) +
                                       " as it has not been read from the device"},
                        {}};
            }
        } else {
            load_profile_as_edits(loaded->editor, imported->profile);
        }
    }
    return {action::ProfileImported{m.slot, std::move(m.outcome), std::move(m.path)}, {}};
}

} // namespace

bool may_change_profile(const NormalModeMessage& message) {
    return std::holds_alternative<message::ProfileRead>(message) ||
           std::holds_alternative<message::ProfileReadFailed>(message) ||
           std::holds_alternative<message::CommandResult>(message) ||
           std::holds_alternative<message::RenameProfile>(message) ||
           std::holds_alternative<message::ProfileImported>(message);
}

UpdateResult send_command(const DeviceState& state, session::Command command) {
    if (!state.unit.is_demo())
        return {action::SendCommand{*state.unit.serial, std::move(command)}, {}};
    const bool setting = std::holds_alternative<session::command::Set>(command);
    CommandOutcome answer =
        setting ? CommandOutcome(outcome::Done{})
                : CommandOutcome(outcome::Failed{std::string(demo_unsupported_text)});
    return {std::nullopt, Task::done(message::CommandResult{std::move(answer)})};
}

UpdateResult normal_mode_update(DeviceState& state, NormalModeMessage message,
                                bool& /*file_dialog_open*/) {
    return std::visit(
        Overloaded{
            [&](message::ProfileRead& m) { return profile_read(state, m); },
            [&](message::ProfileReadFailed& m) -> UpdateResult {
                auto& slot = state.profiles.at(m.slot);
                std::optional<dsp_protocol::ProfileName> announced;
                if (const auto* reading = std::get_if<slot::Reading>(&slot))
                    announced = reading->name;
                slot = slot::Unreadable{std::move(m.error), announced};
                return {};
            },
            [&](message::Telemetry& m) -> UpdateResult {
                state.telemetry = std::move(m.frame);
                if (m.response)
                    state.telemetry_record = std::make_shared<const telemetry::TelemetryRecord>(
                        telemetry::telemetry_record_from(*m.response));
                return {};
            },
            [&](message::AdspStatus& m) -> UpdateResult {
                state.adsp_status = m.status;
                return {};
            },
            [&](message::SettingsChanged& m) -> UpdateResult {
                mirror_settings(state, m.settings);
                return {};
            },
            [&](message::TelemetryPresence& m) { return telemetry_presence(state, m.value); },
            [&](message::UpgradePhase&) -> UpdateResult { return {}; },
            [&](message::CommandResult& m) -> UpdateResult {
                ++state.outcomes_received;
                if (auto* applied = std::get_if<outcome::SettingsApplied>(&m.outcome))
                    mirror_settings(state, applied->settings);
                return {};
            },
            [&](message::CommandRejected& m) -> UpdateResult {
                ++state.outcomes_received;
                base::debug(
                    target, "Command rejected", base::field("device", device_field(state)),
                    base::field("reason", std::string(session::command_rejection_text(m.reason))));
                return {};
            },
            [&](message::FlushDeferredCommand&) -> UpdateResult {
                if (!state.deferred_command)
                    return {};
                auto image = *state.deferred_command;
                state.deferred_command.reset();
                return send_command(state, session::command::Rebase{image});
            },
            [&](message::SetVolume& m) { return set_volume(state, m.level); },
            [&](message::RenameProfile& m) { return rename_profile(state, m); },
            [&](message::SaveProfile& m) { return save_profile(state, m.slot); },
            [&](message::OpenFilterEditor& m) { return open_filter_editor(state, m); },
            [&](message::ProfileImported& m) { return profile_imported(state, m); },
        },
        message);
}

} // namespace merovane::screen::normal_mode
