/*
 * Turns a control message from the unit bar into the matching message of that unit's normal-mode
 * screen and hands it over. The unit is looked up first, then the control is translated, and only
 * a valid translation goes on; otherwise an empty task is returned and nothing is sent.
 */
#include "gui/app/unit_controls.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "gui/app/unit_messages.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/normal_mode/update.h"
#include "log_target.h"

namespace merovane::app {
namespace {

namespace nm = screen::normal_mode;

using base::Overloaded;

} // namespace

Task handle_unit_control(AppState& state, const AppContext& context, const UnitControl& message) {
    // The message carries an identity, not a pointer, so the unit may have left the map by the
    // time it is handled.
    if (!nm::device_map_get(state.devices->units, message.identity)) {
        base::debug(target, "A unit control for a unit that has gone; ignoring");
        return {};
    }
    // The unit's screen sends the change, so a change made while a profile
    // is being written waits for the write like any other.
    auto screen_message = std::visit(
        Overloaded{
            [](const unit_control::SetVolume& c) -> std::optional<nm::NormalModeMessage> {
                return nm::message::SetVolume{c.level};
            },
            [](const unit_control::ResendVolume&) -> std::optional<nm::NormalModeMessage> {
                return nm::message::ResendVolume{};
            },
            [](const unit_control::ToggleMute&) -> std::optional<nm::NormalModeMessage> {
                return nm::message::ToggleMute{};
            },
            [](const unit_control::SetActiveProfile& c) -> std::optional<nm::NormalModeMessage> {
                // The profile arrives as a raw byte; one that from_byte rejects yields no message.
                const auto id = dsp_protocol::ProfileId::from_byte(c.profile);
                if (!id)
                    return std::nullopt;
                return nm::message::SetActiveProfile{*id};
            },
            [](const unit_control::SetAudioSource& c) -> std::optional<nm::NormalModeMessage> {
                // Sources 0 to 2 pass; 3 and above are dropped here, before reaching the screen.
                if (c.source > 2)
                    return std::nullopt;
                return nm::message::SetAudioSource{c.source};
            },
        },
        message.control);
    // Empty only for a rejected profile or source, which is dropped without a log line.
    if (!screen_message)
        return {};
    // Handed to the unit in this same pass.
    return hand_to_unit(state, context,
                        devices::to_unit(message.identity, std::move(*screen_message)));
}

} // namespace merovane::app
