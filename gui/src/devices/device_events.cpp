/*
 * Turns events from device sessions into changes to the Devices maps, plus an app action, a task
 * or a message for one unit. handle_device_event dispatches on the event type: Attached records
 * the unit, Loaded opens a normal-mode or recovery-mode state for it, Detached removes it and
 * decides what the app is told. Other events mostly become messages to the unit's screen, by way
 * of forward_to_unit or to_recovery_unit. The serial links the maps: attached and recovery_units
 * are keyed by it, units by an identity built from serial and model.
 */
#include "gui/devices/device_events.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "gui/screen/normal_mode/open_normal_mode.h"
#include "gui/screen/normal_mode/update.h"
#include "gui/screen/recovery_mode/update.h"
#include "gui/vocabulary/message.h"
#include "log_target.h"

#include <QString>

namespace merovane::devices {
namespace {

namespace session = dsp_device::session;
namespace ev = session::event;
namespace nm = screen::normal_mode;
namespace rm = screen::recovery_mode;
using app::HandlerResult;

using base::Overloaded;

std::string serial_text(dsp_protocol::SerialNumber serial) {
    return dsp_protocol::format_serial_number(serial);
}

// A unit without an upgrade status counts as idle, and so does one whose status holds a state
// other than the four listed.
bool in_progress(const session::AttachedUnit& unit) {
    if (!unit.upgrade_status)
        return false;
    const auto s = unit.upgrade_status->state;
    return s == dsp_protocol::UpgradeState::Preparing ||
           s == dsp_protocol::UpgradeState::ReadyForData ||
           s == dsp_protocol::UpgradeState::Receiving ||
           s == dsp_protocol::UpgradeState::Committing;
}

// The normal-mode identity of an attached unit that has a normal-mode state.
std::optional<DeviceIdentity> normal_mode_identity(const Devices& d,
                                                   dsp_protocol::SerialNumber serial) {
    // A unit can be attached without an entry in units, while it is still loading or runs in
    // recovery mode, so both are checked.
    auto id = d.attached_identity(serial);
    if (id && d.units.contains(*id))
        return id;
    return std::nullopt;
}

// A normal-mode message for an attached unit (whether or not it has a
// normal-mode screen); logged and dropped for a serial not attached.
DeviceEventResult forward_to_unit(const Devices& d, dsp_protocol::SerialNumber serial,
                                  nm::NormalModeMessage message) {
    const auto id = d.attached_identity(serial);
    if (!id) {
        base::warn(target, "Device event for a device with no matching Attached event; ignoring",
                   base::field("serial_number", serial_text(serial)));
        return {};
    }
    return {{}, to_unit(*id, std::move(message))};
}

// A recovery-mode unit's message; none for a serial neither in recovery
// mode nor attached, which no unit could take.
DeviceEventResult to_recovery_unit(const Devices& d, dsp_protocol::SerialNumber serial,
                                   rm::RecoveryModeMessage message) {
    // The recovery entry is asked first, as it holds the model its screen was opened with; the
    // attached entry serves a unit that has no recovery state, for example one still loading.
    std::optional<dsp_protocol::Model> model;
    if (auto r = d.recovery_units.find(serial); r != d.recovery_units.end())
        model = r->second.model;
    else if (auto a = d.attached.find(serial); a != d.attached.end())
        model = a->second.capabilities.model;
    if (!model)
        return {};
    return {{}, to_unit(DeviceIdentity::physical(serial, *model), std::move(message))};
}

// Takes the unit out of the maps, then picks one outcome from what was removed: a written upgrade
// comes first, then an ordinary disconnect, then a unit that had no screen. The states are moved
// out before erasing because the outcome is worked out from them afterwards.
HandlerResult detached(Devices& d, dsp_protocol::SerialNumber serial) {
    std::optional<nm::DeviceState> unit;
    if (auto it = d.attached.find(serial); it != d.attached.end()) {
        // Built before the erase, which would leave the iterator and the model it leads to
        // invalid.
        const auto id = DeviceIdentity::physical(serial, it->second.capabilities.model);
        d.attached.erase(it);
        if (auto u = d.units.find(id); u != d.units.end()) {
            unit = std::move(u->second);
            d.units.erase(u);
        }
    }
    std::optional<rm::RecoveryModeState> recovery;
    if (auto r = d.recovery_units.find(serial); r != d.recovery_units.end()) {
        recovery = std::move(r->second);
        d.recovery_units.erase(r);
    }
    const bool written = (unit && unit->upgrade_written) || (recovery && recovery->upgrade_written);
    if (written) {
        base::info(target,
                   "Detached after a firmware upgrade was written; its next connect continues the "
                   "upgrade",
                   base::field("serial_number", serial_text(serial)));
        // loaded() takes this mark out again when the unit returns, and passes it on to
        // open_normal_mode.
        d.upgrade_reconnects.insert(serial);
        const auto model = unit ? unit->unit.capabilities.model : recovery->model;
        return {app::app_action::UnitRestartingForUpgrade{model, serial}, {}};
    }
    if (unit)
        return {app::app_action::UnitDisconnected{unit->unit.capabilities.model,
                                                  nm::interrupted_by_detach(*unit)},
                {}};
    if (recovery)
        return {app::app_action::UnitDisconnected{recovery->model,
                                                  rm::interrupted_by_detach(*recovery)},
                {}};
    // Neither map had a state, for example because the unit left before it finished loading. If it
    // is still marked as restarting for an upgrade, nothing is reported and the mark waits for the
    // next connect; otherwise the notice for this serial is closed.
    if (d.upgrade_reconnects.contains(serial))
        return {};
    return {app::app_action::UpgradeNoticeResolved{serial}, {}};
}

DeviceEventResult loaded(Devices& d, dsp_protocol::SerialNumber serial, const ev::Loaded& e) {
    auto it = d.attached.find(serial);
    // Checked before the upgrade mark is erased, so an ignored event does not use it up.
    if (it == d.attached.end() || !e.load) {
        base::warn(target, "Device loaded before (or without) an Attached event; ignoring",
                   base::field("serial_number", serial_text(serial)));
        return {};
    }
    const session::AttachedUnit& unit = it->second;
    // erase returns how many entries it removed: 1 for a serial marked at its detach, 0 for any
    // other. The mark is spent here in either mode, so a later connect starts as an ordinary one.
    const bool continue_upgrade = d.upgrade_reconnects.erase(serial) > 0;
    app::app_action::UnitConnected connected;
    connected.self_reset = app::app_action::self_reset_summary(unit.self_reset);
    connected.firmware = unit.firmware;
    if (const auto* normal = std::get_if<session::LoadedUnit>(e.load.get())) {
        nm::DeviceState state =
            nm::open_normal_mode(serial, unit, *normal, continue_upgrade,
                                 d.carried_firmware.kestavo8_sets, d.carried_firmware.recovery);
        // The identity and the deferred flag are read before the state is moved into the map.
        const DeviceIdentity id = state.unit.identity();
        const bool deferred = state.deferred_command.has_value();
        d.units.insert_or_assign(id, std::move(state));
        // One map at a time: a unit that loads in normal mode leaves
        // recovery mode, so the selector never lists it twice.
        d.recovery_units.erase(serial);
        connected.identity = id;
        DeviceEventResult r{{std::move(connected), {}}, std::nullopt};
        // The flush goes out as a message to the unit, whose state is already in units by now, so
        // the deferred command finds its screen in place.
        if (deferred)
            r.for_unit = to_unit(id, nm::NormalModeMessage(nm::message::FlushDeferredCommand{}));
        return r;
    }
    auto recovery =
        std::make_shared<const session::RecoveryLoad>(std::get<session::RecoveryLoad>(*e.load));
    rm::RecoveryModeState state = rm::open_recovery_mode(serial, unit, std::move(recovery),
                                                         unit.mode_byte, d.carried_firmware);
    const DeviceIdentity id = DeviceIdentity::physical(serial, state.model);
    d.recovery_units.insert_or_assign(serial, std::move(state));
    // The mirror of the normal-mode branch: an old normal-mode state would otherwise stay beside
    // the recovery one.
    d.units.erase(DeviceIdentity::physical(serial, unit.capabilities.model));
    connected.identity = id;
    return {{std::move(connected), {}}, std::nullopt};
}

// A command's answer waits behind the session events already queued with
// it: the unplug that cut a command off arrives just after its failed
// answer, and the unit is told as unplugged ("the device was disconnected")
// before the answer, which then finds it gone.
DeviceEventResult answer_after_queued(DeviceEventResult answer) {
    if (answer.for_unit)
        answer.result.task = app::Task::done(app::Message(std::move(*answer.for_unit)));
    // Moving from an optional's value leaves it engaged; without the reset the caller would find
    // an emptied message as well as the task.
    answer.for_unit.reset();
    return answer;
}

// The display text with its first character in upper case (full mapping).
std::string capitalised(const std::string& text) {
    if (text.empty())
        return text;
    const QString q = QString::fromStdString(text);
    // Length in UTF-16 units: a character outside the basic plane takes two, and splitting the
    // pair would corrupt it. The upper-case form may be longer, as "ß" becomes "SS".
    const int first = q.at(0).isHighSurrogate() && q.size() > 1 ? 2 : 1;
    return (q.left(first).toUpper() + q.mid(first)).toStdString();
}

} // namespace

// The event is taken by value and the handlers get it by mutable reference, so payloads such as
// profiles and telemetry frames can be moved on.
DeviceEventResult handle_device_event(Devices& d, dsp_protocol::SerialNumber serial,
                                      session::DeviceEvent event) {
    return std::visit(
        Overloaded{
            [&](ev::Attached& e) -> DeviceEventResult {
                const bool busy = in_progress(e.unit);
                d.attached.insert_or_assign(serial, std::move(e.unit));
                if (busy)
                    return {{app::app_action::UpdateInProgressAtAttach{serial}, {}}, std::nullopt};
                // A notice waiting for this unit closes once it is ready, not
                // while it is still loading.
                return {};
            },
            [&](ev::Reattached& e) -> DeviceEventResult {
                // The old identity has to be looked up while the previous attached entry is still
                // there, because the new one may name another model. The states of both modes go,
                // and the unit stays without one until its next Loaded event.
                if (auto id = d.attached_identity(serial))
                    d.units.erase(*id);
                d.recovery_units.erase(serial);
                d.attached.insert_or_assign(serial, std::move(e.unit));
                return {};
            },
            [&](ev::Detached&) -> DeviceEventResult {
                return {detached(d, serial), std::nullopt};
            },
            [&](ev::Loaded& e) { return loaded(d, serial, e); },
            [&](ev::ProfileRead& e) -> DeviceEventResult {
                // Asked here although forward_to_unit checks attachment too: a unit that is
                // attached but has no normal-mode state would pass that check.
                if (!normal_mode_identity(d, serial)) {
                    base::debug(
                        target,
                        "Profile read landed for a device which is no longer attached; "
                        "ignoring",
                        base::field("serial_number", serial_text(serial)),
                        base::field("profile_id", static_cast<std::int64_t>(e.slot.value())));
                    return {};
                }
                return forward_to_unit(d, serial,
                                       nm::message::ProfileRead{e.slot, std::move(e.profile)});
            },
            [&](ev::ProfileReadFailed& e) -> DeviceEventResult {
                std::string text = e.error.to_string();
                DeviceEventResult r =
                    forward_to_unit(d, serial, nm::message::ProfileReadFailed{e.slot, text});
                // Set on the result even when forward_to_unit dropped the message, so the refusal
                // is reported whether or not the unit is attached.
                if (std::holds_alternative<dsp_device::device::DeviceError::ReducedUsbSpeed>(
                        e.error.error))
                    r.result.action = app::app_action::ProfileReadsRefused{capitalised(text)};
                return r;
            },
            [&](ev::LoadFailed& e) -> DeviceEventResult {
                auto it = d.attached.find(serial);
                if (it == d.attached.end()) {
                    base::warn(target,
                               "Load failed for a device with no matching Attached event; ignoring",
                               base::field("serial_number", serial_text(serial)));
                    return {};
                }
                // The attached entry is kept, so a later Detached or Reattached still finds the
                // unit.
                return {
                    {app::app_action::UnitLoadFailed{std::move(e.error), serial, it->second.model},
                     {}},
                    std::nullopt};
            },
            [&](ev::Telemetry& e) {
                return forward_to_unit(
                    d, serial, nm::message::Telemetry{std::move(e.frame), std::move(e.response)});
            },
            [&](ev::AdspStatus& e) {
                return forward_to_unit(d, serial, nm::message::AdspStatus{e.status});
            },
            [&](ev::SettingsChanged& e) {
                return forward_to_unit(d, serial, nm::message::SettingsChanged{e.settings});
            },
            [&](ev::TelemetryPresence& e) {
                return forward_to_unit(d, serial, nm::message::TelemetryPresence{e.value});
            },
            [&](ev::UpgradeSettled& e) -> DeviceEventResult {
                // Only the stored record needs the unit to be attached; the notice is resolved for
                // any serial, so it cannot hang on a unit that has left.
                if (auto it = d.attached.find(serial); it != d.attached.end()) {
                    it->second.upgrade_status = e.status;
                    it->second.requires_restart = e.requires_restart;
                }
                return {{app::app_action::UpgradeNoticeResolved{serial}, {}}, std::nullopt};
            },
            [&](ev::UpgradeProgress& e) -> DeviceEventResult {
                auto id = normal_mode_identity(d, serial);
                if (!id) {
                    base::debug(target, "Upgrade phase for a device not in normal mode; not drawn",
                                base::field("serial_number", serial_text(serial)),
                                base::field("phase", dsp_device::capability::firmware::debug_text(
                                                         e.progress)));
                    return {};
                }
                return {{},
                        to_unit(*id, nm::NormalModeMessage(nm::message::UpgradePhase{e.progress}))};
            },
            [&](ev::CommandCompleted& e) -> DeviceEventResult {
                // Converted before the mode is known, since both screens take the same outcome;
                // only the normal-mode message carries the request along.
                nm::CommandOutcome outcome = nm::to_command_outcome(std::move(e.result));
                if (auto id = normal_mode_identity(d, serial))
                    return answer_after_queued(
                        {{},
                         to_unit(*id, nm::NormalModeMessage(nm::message::CommandResult{
                                          std::move(outcome), e.request}))});
                return answer_after_queued(
                    to_recovery_unit(d, serial, rm::message::CommandResult{std::move(outcome)}));
            },
            [&](ev::CommandRejected& e) -> DeviceEventResult {
                // Normal mode is tried first; to_recovery_unit covers the rest and yields an empty
                // result for an unknown serial, which answer_after_queued passes through
                // unchanged.
                if (auto id = normal_mode_identity(d, serial))
                    return answer_after_queued(
                        {{},
                         to_unit(*id, nm::NormalModeMessage(
                                          nm::message::CommandRejected{e.reason, e.request}))});
                return answer_after_queued(
                    to_recovery_unit(d, serial, rm::message::CommandRejected{e.reason}));
            },
        },
        event);
}

} // namespace merovane::devices
