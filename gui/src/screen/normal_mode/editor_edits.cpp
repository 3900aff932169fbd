// The profile views' messages: the shown tab, a repair, and the field edits
// of a loaded slot (applied to its editor, linked channels mirrored there).
#include "gui/screen/editor/filter_edit.h"
#include "gui/screen/editor/profile_edit.h"
#include "gui/screen/editor/profile_slot.h"
#include "update_internal.h"

namespace merovane::screen::normal_mode::detail {
namespace {

// Turns the request into an action after checking the channel. Channels count from 0, so the count
// itself is already out of range; the number of outputs depends on the model, while the number of
// inputs is fixed.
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

// The answers of a pane's own work come back as edits of the same slot.
Task to_slot(const ui::Task<editor::ProfileEdit>& task, dsp_protocol::ProfileId slot) {
    // An empty task will never answer, so there is nothing to wrap with the slot.
    if (task.is_none())
        return {};
    return task.map([slot](editor::ProfileEdit edit) {
        return NormalModeMessage(message::Editor{profile_view::Edit{slot, std::move(edit)}});
    });
}

UpdateResult filter_edit(DeviceState& s, profile_view::Edit& e, slot::Loaded& loaded,
                         bool& file_dialog_open) {
    // A save's end rebuilds the slot from what was written, so an edit taken
    // meanwhile would vanish without a word: none is taken.
    if (filter_editor_inert(s)) {
        // The edit is dropped, but the file dialog it answers has closed all the same. Without
        // this the flag would stay set.
        if (editor::answers_file_dialog(e.edit))
            file_dialog_open = false;
        base::debug(target, "Filter edit while the unit is busy; ignoring", device_field(s));
        return {};
    }
    editor::FilterEditContext context{file_dialog_open, s.profiles.per_channel_enable};
    // The limits depend on the profile's sample rate as well as on model and firmware, so they are
    // worked out anew for each edit.
    const auto limits =
        editor::firmware_limits(s.profiles.model, s.profiles.firmware, loaded.editor.sample_rate);
    context.input_fir_taps = editor::channel_fir_taps(limits, false);
    context.output_fir_taps = editor::channel_fir_taps(limits, true);
    // The edit is moved away here and must not be read afterwards; e.slot is still valid and is
    // used below.
    editor::FilterEditResult r =
        editor::apply_filter_edit(loaded.editor, std::move(e.edit), context);
    UpdateResult result;
    result.task = to_slot(r.task, e.slot);
    // Chart options are not part of the profile, so they leave as an action, with each option
    // narrowed to a byte.
    if (r.chart_options) {
        const auto& o = *r.chart_options;
        result.action = action::SetChartOptions{
            static_cast<std::uint8_t>(o.show_chain), static_cast<std::uint8_t>(o.show_phase),
            static_cast<std::uint8_t>(o.show_all_traces), static_cast<std::uint8_t>(o.range),
            static_cast<std::uint8_t>(o.magnitude)};
    }
    return result;
}

// Applies one edit to its slot. Filter edits take their own path; the rest change the editor
// first, and the returned ask says what is left to do outside it: nothing, a save or opening the
// filter editor.
UpdateResult edit(DeviceState& s, profile_view::Edit& e, bool& file_dialog_open, Instant now) {
    auto* loaded = std::get_if<slot::Loaded>(&s.profiles.at(e.slot));
    if (!loaded) {
        // With no loaded profile the edit has no target, but an answer from the file dialog still
        // has to clear the flag.
        if (editor::answers_file_dialog(e.edit))
            file_dialog_open = false;
        return {};
    }
    if (editor::is_filter_edit(e.edit))
        return filter_edit(s, e, *loaded, file_dialog_open);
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

// Entry point for messages from the profile views. The flag belongs to the caller and is passed by
// reference down to the edit handlers, which clear it when an edit answers the file dialog.
UpdateResult editor_message(DeviceState& s, EditorMessage& m, bool& file_dialog_open, Instant now) {
    return std::visit(
        Overloaded{
            [&](profile_view::SelectSlot& e) -> UpdateResult {
                // Only the view changes; nothing is read from or sent to the unit.
                s.profiles.shown_slot = e.slot;
                return {};
            },
            [&](profile_view::RepairProfile& e) { return start_repair(s, e.slot, now); },
            [&](profile_view::Edit& e) { return edit(s, e, file_dialog_open, now); },
        },
        m);
}

} // namespace merovane::screen::normal_mode::detail
