// The profile views' messages: the shown tab, a repair, and the field edits
// of a loaded slot (applied to its editor, linked channels mirrored there).
#include "gui/screen/editor/profile_edit.h"
#include "gui/screen/normal_mode/profile_slot.h"
#include "update_internal.h"

namespace merovane::screen::normal_mode::detail {
namespace {

UpdateResult open_filter_editor(const DeviceState& s, const editor::edit_ask::OpenFilterEditor& a) {
    const std::size_t count = a.output ? dsp_protocol::output_channel_count(s.profiles.model)
                                       : dsp_protocol::input_channel_count;
    if (a.channel >= count) {
        base::debug(target, "Filter editor asked for a channel the unit does not have; ignoring",
                    device_field(s), base::field("channel", static_cast<std::int64_t>(a.channel)));
        return {};
    }
    return {action::OpenFilterEditor{static_cast<std::uint8_t>(a.kind), a.output, a.channel}, {}};
}

UpdateResult edit(DeviceState& s, const profile_view::Edit& e, Instant now) {
    auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(e.slot));
    if (!loaded)
        return {};
    const auto ask = editor::apply_profile_edit(loaded->editor, e.edit);
    return std::visit(
        Overloaded{
            [](const editor::edit_ask::Nothing&) -> UpdateResult { return {}; },
            [&](const editor::edit_ask::Save&) -> UpdateResult {
                return persist_profile(s, e.slot, now);
            },
            [&](const editor::edit_ask::OpenFilterEditor& a) { return open_filter_editor(s, a); },
        },
        ask);
}

} // namespace

UpdateResult editor_message(DeviceState& s, EditorMessage& m, Instant now) {
    return std::visit(
        Overloaded{
            [&](profile_view::SelectSlot& e) -> UpdateResult {
                s.profiles.shown_slot = e.slot;
                return {};
            },
            [&](profile_view::RepairProfile& e) { return start_repair(s, e.slot, now); },
            [&](profile_view::Edit& e) { return edit(s, e, now); },
        },
        m);
}

} // namespace merovane::screen::normal_mode::detail
