/*
 * Takes a message addressed to one unit and turns it into a HandlerResult: an optional action for
 * the application and a task to run. handle_device_message picks the path by the message's kind.
 * On the normal-mode path, normal_mode looks the unit up, runs the screen's update on it,
 * addresses the resulting task back to the same unit, and hands a resulting action to
 * carry_out_unit_action. The filter editor's selection and the chart settings live in Devices,
 * shared by all units. The caller's file_dialog_open flag goes by reference through the paths that
 * open or end a file dialog.
 */
#include "gui/devices/routing.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "gui/devices/device_events.h"
#include "gui/devices/profile_files.h"
#include "gui/screen/editor/filter_edit.h"
#include "gui/screen/normal_mode/update.h"
#include "log_target.h"
#include "recovery_routing.h"

namespace merovane::devices {
namespace {

namespace nm = screen::normal_mode;
using app::HandlerResult;

using base::Overloaded;

// Every message of the screen's task comes back addressed to the unit.
app::Task addressed(const nm::Task& task, const DeviceIdentity& identity) {
    // An empty task stays empty, so there is nothing to map.
    if (task.is_none())
        return {};
    // The identity is captured by copy, since the mapping can run after the caller's reference has
    // gone.
    return task.map([identity](nm::NormalModeMessage m) {
        return app::Message(to_unit(identity, std::move(m)));
    });
}

// A filter pane's file dialog answer or import outcome.
bool ends_filter_file_dialog(const nm::NormalModeMessage& message) {
    // Two layers have to match: an Editor message, and inside it an Edit. A message of another
    // kind stops at the first test, another editor message at the second, and both give false.
    const auto* editor = std::get_if<nm::message::Editor>(&message);
    if (!editor)
        return false;
    const auto* edit = std::get_if<nm::profile_view::Edit>(&editor->message);
    return edit && screen::editor::ends_file_dialog(edit->edit);
}

// Any answer of a filter pane's file dialog, a chosen file included.
bool answers_filter_file_dialog(const nm::NormalModeMessage& message) {
    const auto* editor = std::get_if<nm::message::Editor>(&message);
    if (!editor)
        return false;
    const auto* edit = std::get_if<nm::profile_view::Edit>(&editor->message);
    return edit && screen::editor::answers_file_dialog(edit->edit);
}

// Only bit 0 counts: 1 and 3 read as set, 0 and 2 as clear.
std::uint8_t low_bit(std::uint8_t v) {
    return v & 1U;
}

// The chain switch is one setting for all charts, while the others go into the entry for the
// current editor type. The same action therefore changes a different entry once d.editor_type has
// changed.
HandlerResult set_chart_options(Devices& d, const nm::action::SetChartOptions& a) {
    d.chart_settings.show_chain = low_bit(a.show_chain) != 0;
    auto& entry = d.chart_settings.options(chart_editor_type(d.editor_type));
    entry.show_phase = low_bit(a.show_phase) != 0;
    entry.show_all_traces = low_bit(a.show_all_traces) != 0;
    entry.range = low_bit(a.frequency_range) != 0 ? config::FrequencyRange::Full
                                                  : config::FrequencyRange::Low;
    // Checked before the cast, so the stored enum never takes a value past Wide. A larger number
    // leaves the previous magnitude range standing while the other options still apply.
    if (a.magnitude_range <= static_cast<std::uint8_t>(config::MagnitudeRange::Wide))
        entry.magnitude = static_cast<config::MagnitudeRange>(a.magnitude_range);
    // The action carries a copy of the whole settings, not just the changed entry. The task is
    // left empty here; carry_out_unit_action fills in the screen's own.
    return {app::app_action::SaveChartOptions{d.chart_settings}, {}};
}

// Takes the action and task by value so that the branches can move texts, commands and the task
// out of them. Exactly one branch runs, so the task is moved at most once.
HandlerResult carry_out_unit_action(Devices& d, const DeviceIdentity& identity,
                                    nm::NormalModeAction action, app::Task task,
                                    bool& file_dialog_open) {
    return std::visit(
        Overloaded{
            [&](nm::action::AppMenu& a) -> HandlerResult {
                return {app::app_action::Menu{std::move(a.action)}, std::move(task)};
            },
            [&](nm::action::ExportProfile& a) -> HandlerResult {
                // The export brings a task of its own. Batching it with the screen's keeps both;
                // assigning one over the other would lose work.
                HandlerResult r = export_profile(d, identity, a.slot, file_dialog_open);
                r.task = app::Task::batch({std::move(r.task), std::move(task)});
                return r;
            },
            [&](nm::action::ProfileImported& a) -> HandlerResult {
                auto text = import_outcome_text(identity.model, a.slot, a.outcome, a.path);
                // No text means the outcome needs no notice, but the screen's task must still be
                // run.
                if (!text)
                    return {std::nullopt, std::move(task)};
                return {app::app_action::Notify{std::move(*text)}, std::move(task)};
            },
            [&](nm::action::ProfileCopied& a) -> HandlerResult {
                return {app::app_action::Notify{"Copied profile " + std::to_string(a.from.value()) +
                                                " to profile " + std::to_string(a.to.value())},
                        std::move(task)};
            },
            [&](nm::action::OpenFilterEditor& a) -> HandlerResult {
                // The selection is stored before ShowFilterEditor is returned, so the editor is
                // already pointed at the right type, side and channel when that action is handled.
                d.editor_type = static_cast<EditorType>(a.editor_type);
                d.editor_output = a.output;
                d.editor_channel = a.channel;
                return {app::app_action::ShowFilterEditor{}, {}};
            },
            [&](nm::action::SetChartOptions& a) -> HandlerResult {
                HandlerResult r = set_chart_options(d, a);
                r.task = std::move(task);
                return r;
            },
            [&](nm::action::OpenTelemetry&) -> HandlerResult {
                return {app::app_action::ShowTelemetry{}, {}};
            },
            [&](nm::action::Notify& a) -> HandlerResult {
                return {app::app_action::Notify{std::move(a.text)}, std::move(task)};
            },
            [&](app::UnitCommand& c) -> HandlerResult {
                return {std::move(c), std::move(task)};
            },
        },
        action);
}

// The flag is settled before the lookup, because an early return for a missing unit would
// otherwise leave it set. These checks also have to precede the update, which moves the message
// away.
HandlerResult normal_mode(Devices& d, const DeviceIdentity& identity, nm::NormalModeMessage message,
                          bool& file_dialog_open, nm::Instant now) {
    // An import's outcome ends its file dialog even when the unit has gone.
    if (std::holds_alternative<nm::message::ProfileImported>(message) ||
        ends_filter_file_dialog(message))
        file_dialog_open = false;
    nm::DeviceState* unit = find_unit(d.units, identity);
    if (!unit) {
        // A file chosen for a unit that has gone starts no read, so nothing
        // else would end its dialog.
        if (answers_filter_file_dialog(message))
            file_dialog_open = false;
        // A task can finish after its unit has left, so this is logged at debug level and is not
        // treated as an error.
        base::debug(target, "A message for a unit that is not here; dropped",
                    base::field("device", debug_text(identity)));
        return {};
    }
    nm::UpdateResult r = nm::normal_mode_update(*unit, std::move(message), file_dialog_open, now);
    // Addressed before the action is looked at, so the task carries the unit's identity on both
    // ways out.
    app::Task task = addressed(r.task, identity);
    if (!r.action)
        return {std::nullopt, std::move(task)};
    return carry_out_unit_action(d, identity, std::move(*r.action), std::move(task),
                                 file_dialog_open);
}

// Each kind checks its number before storing it. An accepted value returns from inside the switch;
// a rejected one breaks out to the log line below, leaving the selection as it was.
HandlerResult filter_editor_selection(Devices& d, const device_message::FilterEditorSelection& s) {
    using Kind = device_message::FilterEditorSelection::Kind;
    switch (s.kind) {
    case Kind::SetEditorType:
        // Crossover is the highest number accepted. The check has to come before the cast, which
        // would take any number.
        if (s.value > static_cast<std::uint8_t>(EditorType::Crossover))
            break;
        d.editor_type = static_cast<EditorType>(s.value);
        // Crossovers exist on outputs only.
        if (d.editor_type == EditorType::Crossover)
            d.editor_output = true;
        return {};
    case Kind::SetOutput:
        // The input side has two channels, so an output channel such as 5 falls back to 0 on the
        // way to the inputs, while 0 and 1 are kept.
        if (s.value == 0 && d.editor_channel > 1)
            d.editor_channel = 0;
        d.editor_output = s.value != 0;
        return {};
    case Kind::SetChannel:
        // The widest side of any unit: eight outputs.
        if (s.channel >= (d.editor_output ? 8U : 2U))
            break;
        d.editor_channel = s.channel;
        return {};
    }
    base::debug(target, "Filter editor selection out of range; ignoring",
                base::field("kind", static_cast<std::int64_t>(s.kind)),
                base::field("value", static_cast<std::int64_t>(s.value)),
                base::field("channel", static_cast<std::int64_t>(s.channel)));
    return {};
}

} // namespace

// Commands are known by serial but units by identity, so the serial is translated first. A serial
// that is not attached, or one without a normal-mode unit, is passed over silently.
void note_command_request(Devices& d, dsp_protocol::SerialNumber serial, std::uint64_t request) {
    const auto id = d.attached_identity(serial);
    if (!id)
        return;
    if (auto* unit = find_unit(d.units, *id))
        nm::note_command_request(*unit, request);
}

// Builds one tick for each unit that has something moving, and an empty list when all are still.
// Nothing is changed here; the ticks are messages addressed to their units.
std::vector<app::ForDevice> animation_ticks(const Devices& d,
                                            std::chrono::steady_clock::time_point now) {
    std::vector<app::ForDevice> ticks;
    for (const auto& [identity, unit] : d.units)
        if (nm::is_animating(unit))
            ticks.push_back(to_unit(identity, nm::NormalModeMessage(nm::message::AnimationTick{})));
    // Recovery units are keyed by serial alone, so the identity is rebuilt from the serial and
    // model. Their tick carries the time, which the normal-mode tick does not.
    for (const auto& [serial, unit] : d.recovery_units)
        if (unit.busy())
            ticks.push_back(to_unit(DeviceIdentity::physical(serial, unit.model),
                                    screen::recovery_mode::RecoveryModeMessage(
                                        screen::recovery_mode::message::AnimationTick{now})));
    return ticks;
}

// Stops at the first animating unit. Busy recovery units are not counted, so false does not mean
// that animation_ticks would return an empty list.
bool any_normal_unit_animating(const Devices& d) {
    for (const auto& [identity, unit] : d.units)
        if (nm::is_animating(unit))
            return true;
    return false;
}

// Gives null when no unit has this identity; the callers here test for that before use.
nm::DeviceState* find_unit(nm::DeviceMap& units, const DeviceIdentity& identity) {
    return nm::device_map_get(units, identity);
}

// The message is owned here, so its contents can be moved on to the chosen handler.
HandlerResult handle_device_message(Devices& d, const DeviceIdentity& unit, DeviceMessage message,
                                    bool& file_dialog_open,
                                    std::chrono::steady_clock::time_point now) {
    // The one table: the message's kind picks the screen, the address the
    // unit within it.
    return std::visit(
        Overloaded{
            [&](nm::NormalModeMessage& m) {
                return normal_mode(d, unit, std::move(m), file_dialog_open, now);
            },
            [&](screen::recovery_mode::RecoveryModeMessage& m) {
                // Only the serial is passed on, as recovery units are looked up by it.
                return recovery_mode_message(d, unit.serial, std::move(m), file_dialog_open, now);
            },
            [&](device_message::FilterEditorSelection& m) { return filter_editor_selection(d, m); },
            [&](device_message::ProfileSavedToDisk& m) -> HandlerResult {
                // The save's outcome can yield an action, but there is no further work, so the
                // task is empty.
                return {
                    profile_saved_to_disk(d, m.outcome, unit, m.slot, m.snapshot, file_dialog_open),
                    {}};
            },
        },
        message.value);
}

} // namespace merovane::devices
