/*
 * Passes a message to the unit it names and carries out what the unit's handler asks for.
 * hand_to_unit runs the handler, gives its result to carry_out_handler_result, and then, with the
 * state already changed, announces a unit that has just become ready and brings the telemetry
 * window in line.
 */
#include "gui/app/unit_messages.h"

#include "gui/app/app_action.h"
#include "gui/app/telemetry_window_view.h"
#include "gui/devices/devices.h"
#include "gui/devices/routing.h"

namespace merovane::app {

Task carry_out_handler_result(AppState& state, const AppContext& context, HandlerResult result) {
    if (!result.action)
        return std::move(result.task);
    // Read before the action is moved away. A UnitCommand keeps the handler's task beside its own;
    // the task of another action replaces it.
    const bool sends = std::holds_alternative<UnitCommand>(*result.action);
    std::optional<Task> replaced = perform_app_action(state, context, std::move(*result.action));
    if (!replaced)
        return std::move(result.task);
    if (sends)
        return Task::batch({std::move(*replaced), std::move(result.task)});
    return std::move(*replaced);
}

Task hand_to_unit(AppState& state, const AppContext& context, const ForDevice& m) {
    if (!m.message)
        return {};
    // Copied out, so the message stays as it was and can be replayed.
    HandlerResult r = devices::handle_device_message(*state.devices, m.identity, *m.message,
                                                     state.file_dialog_open, context.now());
    Task task = carry_out_handler_result(state, context, std::move(r));
    if (const auto* unit = screen::normal_mode::device_map_get(state.devices->units, m.identity);
        unit && !unit->announced && !unit->unit.is_demo() && unit_is_ready(state, m.identity))
        on_unit_ready(state, context, m.identity);
    follow_telemetry_unit(state);
    return task;
}

} // namespace merovane::app
