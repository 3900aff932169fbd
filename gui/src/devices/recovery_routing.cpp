/*
 * Delivers messages to units in recovery mode and turns what the recovery screen asks for into app
 * actions and tasks. recovery_mode_message finds the unit by serial, runs recovery_mode_update on
 * its state, then translates the result: the action through to_app_action, an export job through
 * export_task, and a reveal request into a scroll. The file dialog flag is shared with the caller
 * and has to be cleared when an export's outcome comes back.
 */
#include "recovery_routing.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "gui/devices/device_message.h"
#include "gui/devices/profile_files.h"
#include "gui/devices/routing.h"
#include "gui/screen/recovery_mode/update.h"
#include "log_target.h"
#include "ui/effects.h"

namespace merovane::devices {
namespace {

namespace rm = screen::recovery_mode;

using base::Overloaded;

// Takes the action by value so that commands and texts can be moved out of it.
app::AppAction to_app_action(rm::RecoveryAction action) {
    return std::visit(
        Overloaded{
            [](app::UnitCommand& c) -> app::AppAction { return std::move(c); },
            [](rm::action::Menu& a) -> app::AppAction { return app::app_action::Menu{a.action}; },
            [](rm::action::CopySupportAddress&) -> app::AppAction {
                return app::app_action::CopySupportAddress{};
            },
            [](rm::action::Notify& a) -> app::AppAction {
                return app::app_action::Notify{std::move(a.text)};
            },
        },
        action);
}

// The save dialog and the write; the outcome returns to the same unit.
app::Task export_task(rm::ExportJob job) {
    // Copied out first, because the job's image and stem are moved into the task below; the
    // callback keeps these copies to address the outcome.
    const auto unit = DeviceIdentity::physical(job.serial, job.model);
    const auto slot = job.slot;
    return app::Task::perform(
        ExportProfileFile{job.model, std::move(job.image), std::move(job.stem)},
        [unit, slot](file_ops::ExportOutcome outcome) {
            return app::Message(
                to_unit(unit, rm::RecoveryModeMessage(
                                  rm::message::ProfileSavedToDisk{std::move(outcome), slot})));
        });
}

} // namespace

app::HandlerResult recovery_mode_message(Devices& d, dsp_protocol::SerialNumber serial,
                                         rm::RecoveryModeMessage message, bool& file_dialog_open,
                                         std::chrono::steady_clock::time_point now) {
    // Cleared first: the unit may have left recovery mode meanwhile, and a
    // flag left set would ignore every later import and export.
    if (std::holds_alternative<rm::message::ProfileSavedToDisk>(message))
        file_dialog_open = false;
    // A message can arrive after its unit has left, so a miss is logged at debug level only.
    auto it = d.recovery_units.find(serial);
    if (it == d.recovery_units.end()) {
        base::debug(target, "A message for a unit that is not here; dropped",
                    base::field("serial_number", dsp_protocol::format_serial_number(serial)));
        return {};
    }
    // May bring an action, an export job and a reveal at once; the reveal is batched with the
    // export task so that neither replaces the other.
    rm::RecoveryUpdateResult r =
        rm::recovery_mode_update(it->second, std::move(message), now, file_dialog_open);
    app::HandlerResult out;
    if (r.action)
        out.action = to_app_action(std::move(*r.action));
    if (r.export_job)
        out.task = export_task(std::move(*r.export_job));
    // In the main window, where the recovery screen is.
    if (r.reveal)
        out.task = app::Task::batch(
            {std::move(out.task), app::Task::fire(ui::effect::ScrollTo{std::nullopt, *r.reveal})});
    return out;
}

// Stops at the first busy unit; with no recovery units the answer is false.
bool any_recovery_unit_busy(const Devices& d) {
    for (const auto& [serial, unit] : d.recovery_units)
        if (unit.busy())
            return true;
    return false;
}

} // namespace merovane::devices
