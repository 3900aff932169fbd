/*
 * Creates, closes and selects units that stand in for hardware. A demo unit sits in the same map
 * as the connected ones, under an identity made from its model alone, so there is at most one per
 * model. request_close_demo asks first when a profile has changes and otherwise goes straight to
 * close_demo_device, which also repairs the selection. Selection goes through show_device, which
 * keeps the editor channel within the range of the chosen model.
 */
#include "gui/app/demo_units.h"

#include "dsp_device/capability/capabilities.h"
#include "gui/app/device_selector.h"
#include "gui/app/telemetry_window_view.h"
#include "gui/devices/devices.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "gui/vocabulary/app_action.h"
#include "ui/effects.h"

#include <fmt/format.h>

namespace merovane::app {
namespace {

namespace nm = screen::normal_mode;
using devices::DeviceIdentity;
using dsp_protocol::Model;

nm::DeviceState demo_state(Model model) {
    // Both models take their capabilities from version 1.9, even though the Kestavo-4 profiles
    // below are given firmware 1.0. The two version fields are then set explicitly, so they read
    // 1.9 whatever the lookup filled in.
    auto caps = dsp_device::capability::capabilities_for(model, {1, 9});
    caps.major = 1;
    caps.minor = 9;
    nm::ProfileSet profiles;
    for (auto id : dsp_protocol::ProfileId::iter())
        profiles.at(id) = nm::slot::Loaded{screen::editor::new_profile_editor(id, model)};
    profiles.model = model;
    // A demo Kestavo-4 edits profiles as its oldest firmware does.
    profiles.firmware =
        model == Model::Kestavo8 ? dsp_protocol::FwVersion{1, 9} : dsp_protocol::FwVersion{1, 0};
    profiles.demo = true;
    profiles.per_channel_enable = true;
    dsp_protocol::GlobalSettings settings;
    settings.muted = false;
    settings.volume = 0;
    settings.volume_mode = 0;
    settings.restart_required = false;
    settings.in_standby = false;
    settings.audio_source = 0;
    // The active profile is the first one in iteration order; the loop above has already loaded
    // every profile, so it has an editor.
    settings.active_profile = dsp_protocol::ProfileId::iter()[0];
    settings.display_timeout = 3;
    settings.full_scale_voltage = 10;
    settings.display_brightness = 12;
    nm::DeviceState state =
        nm::new_device_state(nm::UnitInfo{std::nullopt, caps, {}, 0}, std::move(profiles), settings,
                             0, std::nullopt, {1, 8}, std::nullopt);
    // A demo unit has its own notice ("Demo Kestavo-8 created"), never the
    // connect notice.
    state.announced = true;
    return state;
}

bool has_unsaved_edits(const nm::DeviceState& unit) {
    for (const auto& slot : unit.profiles.slots)
        if (const auto* loaded = std::get_if<nm::slot::Loaded>(&slot))
            if (nm::profile_has_unapplied_changes(loaded->editor))
                return true;
    return false;
}

} // namespace

// Creating a demo unit that already exists replaces it with a fresh one, and the edits made in the
// old one are dropped.
void create_demo_device(AppState& state, const AppContext& context, Model model) {
    const auto id = DeviceIdentity::demo(model);
    state.devices->units.insert_or_assign(id, demo_state(model));
    show_device(state, id);
    (void)push_toast(state.toasts, fmt::format("Demo {} created", dsp_protocol::to_string(model)),
                     context.new_toast_id, ToastKind::Unit);
}

// When no such unit exists the lookup gives null and the close goes ahead. When the dialog is
// raised, the unit stays in the map until the user has answered.
ui::Task<Message> request_close_demo(AppState& state, const AppContext& context, Model model) {
    if (const auto* unit = nm::device_map_get(state.devices->units, DeviceIdentity::demo(model)))
        if (has_unsaved_edits(*unit)) {
            state.modal = modal::DeviceModified{model};
            return {};
        }
    return close_demo_device(state, context, model);
}

ui::Task<Message> close_demo_device(AppState& state, const AppContext& context, Model model) {
    const auto id = DeviceIdentity::demo(model);
    // Erased before the keys are sorted again below, so the closed unit cannot be picked as the
    // next selection. Erasing an identity that is not there does nothing.
    state.devices->units.erase(id);
    (void)push_toast(state.toasts, fmt::format("Demo {} closed", dsp_protocol::to_string(model)),
                     context.new_toast_id, ToastKind::Unit);
    // The selection moves only if the closed unit was the selected one; it then goes to the first
    // entry of the selector, or to nothing.
    if (state.selected_device == id) {
        const auto keys = sorted_device_keys(state);
        if (keys.empty())
            state.selected_device.reset();
        else
            show_device(state, keys.front());
    }
    // With no unit selected the filter editor has nothing to edit, so its window is closed too.
    if (!state.selected_device && state.filter_editor_window)
        return ui::Task<Message>::fire(ui::effect::CloseWindow{*state.filter_editor_window});
    return {};
}

// Channels count from 0, so the last one is 7 on a Kestavo-8 and 3 otherwise. Going from channel 6
// on a Kestavo-8 to a Kestavo-4 gives channel 3, while channel 2 is kept.
void show_device(AppState& state, const DeviceIdentity& identity) {
    auto& d = *state.devices;
    const std::uint64_t limit = identity.model == Model::Kestavo8 ? 7 : 3;
    if (d.editor_channel > limit)
        d.editor_channel = limit;
    state.selected_device = identity;
}

// The selection is set first because follow_telemetry_unit is given nothing but the state to work
// from.
void select_device(AppState& state, const DeviceIdentity& identity) {
    show_device(state, identity);
    follow_telemetry_unit(state);
}

} // namespace merovane::app
