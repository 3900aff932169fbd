/*
 * Applies EQ, FIR and crossover edits to a ProfileEditor and returns the follow-up task and chart
 * options for the caller. An edit is routed by side, then by kind, to the matching filter editor's
 * update, which also receives the linked partner channel if there is one. Tasks have their
 * messages wrapped again with the side and channel, so the answers come back through the same
 * route. The predicates classify an edit without applying it.
 */
#include "gui/screen/editor/filter_edit.h"

#include "base/overloaded.h"
#include "gui/filter_editor/eq_filters_editor.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/screen/editor/profile_slot.h"

namespace merovane::screen::editor {
namespace {

namespace fed = filter_editor;
using base::Overloaded;

// Inputs are linked in fixed pairs: flipping the lowest bit pairs 0 with 1 and 2 with 3. With
// three inputs, channel 2 would pair with 3, which is out of range, so the result is null. `c`
// itself must already be in range.
InputChannelEditor* input_partner(ProfileEditor& e, std::size_t c) {
    const std::size_t p = c ^ 1U;
    return e.inputs[c].linked && p < e.inputs.size() ? &e.inputs[p] : nullptr;
}

// Outputs name their partner explicitly. No link, a link to itself or one past the end gives null;
// the self test keeps one channel from being passed as both sides of a pair. `c` must be in range.
OutputChannelEditor* output_partner(ProfileEditor& e, std::size_t c) {
    const auto& link = e.outputs[c].link;
    if (!link || *link == c || *link >= e.outputs.size())
        return nullptr;
    return &e.outputs[*link];
}

// The pane's task with its messages sent back to the same channel.
template <class Msg, class Wrap>
ui::Task<ProfileEdit> back_to_channel(const ui::Task<Msg>& task, Wrap wrap) {
    // An empty task stays empty instead of becoming a mapping over nothing.
    if (task.is_none())
        return {};
    return task.map([wrap](Msg m) { return ProfileEdit(wrap(std::move(m))); });
}

// The parts of one channel that an edit works on, with those of its partner. They refer into the
// ProfileEditor's channel vectors, so they must not outlive the call or a resize of those vectors.
struct ChannelPanes {
    fed::EqFiltersEditor& eq;
    // Null when the channel has no valid partner; `fir_partner` follows the same rule.
    fed::EqFiltersEditor* eq_partner;
    fed::FirEditor& fir;
    fed::FirEditor* fir_partner;
    // Selects the output limits for biquads and taps instead of the input ones.
    bool output;
};

template <class Wrap>
FilterEditResult eq_edit(const ChannelPanes& panes, fed::EqFiltersMessage message,
                         FilterEditContext& context, Wrap wrap, OutputChannelEditor* output,
                         OutputChannelEditor* output_partner = nullptr) {
    fed::EqFiltersContext c{panes.eq_partner,
                            context.file_dialog_open,
                            context.supports_disabled_filters,
                            panes.output,
                            context.new_toast_id,
                            panes.output ? fed::output_biquad_limit : fed::input_biquad_limit};
    // The update changes the rows in place and reports what is left to do as a task and an action,
    // handled separately below.
    const fed::EqFiltersUpdate u = fed::eq_filters_editor_update(panes.eq, std::move(message), c);
    FilterEditResult r;
    // The row count is read after the update, so the task is built for the list as the message
    // left it.
    r.task = back_to_channel(
        fed::eq_filters_task(u.task, panes.eq.rows.size()),
        [wrap](fed::EqFiltersMessage m) { return wrap(field_edit::EqFilters{std::move(m)}); });
    std::visit(
        Overloaded{
            [](std::monostate) {},
            [&](const fed::eq_action::ChartOptionsChanged& a) { r.chart_options = a.options; },
            [&](const fed::eq_action::CrossoversImported& a) {
                // Input channels pass null here, so crossovers found in an imported file are
                // dropped for them.
                if (!output)
                    return;
                // The pair keeps one crossover, as it keeps one set of rows.
                for (OutputChannelEditor* side : {output, output_partner}) {
                    // The partner is null for an unlinked output, and then just the edited side is
                    // set.
                    if (!side)
                        continue;
                    normal_mode::set_crossover_editor(side->high_pass, a.high_pass);
                    normal_mode::set_crossover_editor(side->low_pass, a.low_pass);
                }
            },
        },
        u.action);
    return r;
}

template <class Wrap>
FilterEditResult fir_edit(const ChannelPanes& panes, fed::FirEditorMessage message,
                          FilterEditContext& context, Wrap wrap) {
    // Tap limits come from the caller's context, while the biquad limits in eq_edit are fixed
    // constants.
    fed::FirEditorContext c{panes.fir_partner, context.file_dialog_open, context.new_toast_id,
                            panes.output ? context.output_fir_taps : context.input_fir_taps};
    const fed::FirEditorUpdate u = fed::fir_editor_update(panes.fir, std::move(message), c);
    FilterEditResult r;
    r.task = back_to_channel(fed::fir_editor_task(u.task), [wrap](fed::FirEditorMessage m) {
        return wrap(field_edit::Fir{std::move(m)});
    });
    // FIR updates report chart options directly, with no action to visit.
    r.chart_options = u.chart_options;
    return r;
}

FilterEditResult input_edit(ProfileEditor& e, std::size_t c, InputFieldEdit edit,
                            FilterEditContext& context) {
    // The channel number arrives inside the message, so it is checked before any indexing; an edit
    // for a channel out of range changes nothing.
    if (c >= e.inputs.size())
        return {};
    auto& in = e.inputs[c];
    InputChannelEditor* partner = input_partner(e, c);
    const ChannelPanes panes{in.eq_filters, partner ? &partner->eq_filters : nullptr, in.fir,
                             partner ? &partner->fir : nullptr, false};
    // The channel is captured by value because the wrapper is stored in a task that can run after
    // this function has returned.
    auto wrap = [c](InputFieldEdit f) { return profile_edit::Input{c, std::move(f)}; };
    if (auto* m = std::get_if<field_edit::EqFilters>(&edit))
        return eq_edit(panes, std::move(m->message), context, wrap, nullptr);
    if (auto* m = std::get_if<field_edit::Fir>(&edit))
        return fir_edit(panes, std::move(m->message), context, wrap);
    // Gain, mute and the other plain field edits end here with an empty result and no change.
    return {};
}

FilterEditResult output_edit(ProfileEditor& e, std::size_t c, OutputFieldEdit edit,
                             FilterEditContext& context) {
    if (c >= e.outputs.size())
        return {};
    auto& out = e.outputs[c];
    OutputChannelEditor* partner = output_partner(e, c);
    const ChannelPanes panes{out.eq_filters, partner ? &partner->eq_filters : nullptr, out.fir,
                             partner ? &partner->fir : nullptr, true};
    auto wrap = [c](OutputFieldEdit f) { return profile_edit::Output{c, std::move(f)}; };
    // Passing both outputs lets an EQ import set the crossovers of the linked pair together.
    if (auto* m = std::get_if<field_edit::EqFilters>(&edit))
        return eq_edit(panes, std::move(m->message), context, wrap, &out, partner);
    if (auto* m = std::get_if<field_edit::Fir>(&edit))
        return fir_edit(panes, std::move(m->message), context, wrap);
    if (auto* m = std::get_if<field_edit::Crossover>(&edit)) {
        // Stays empty without a partner, so the update then works on this output's two sides
        // alone.
        std::optional<fed::PartnerSides> sides;
        if (partner)
            sides.emplace(fed::PartnerSides{partner->high_pass, partner->low_pass});
        // The hovered crossover belongs to the editor, not to the channel, so all outputs share
        // one. This update yields chart options but no task.
        const fed::CrossoverUpdate u = fed::crossover_update(
            fed::CrossoverSides{out.high_pass, out.low_pass, e.hovered_crossover}, m->message,
            sides);
        FilterEditResult r;
        r.chart_options = u.chart_options;
        return r;
    }
    return {};
}

} // namespace

// The kinds listed must match those handled by input_edit and output_edit: a filter edit accepted
// here but not there would be dropped with an empty result.
bool is_filter_edit(const ProfileEdit& edit) {
    if (const auto* in = std::get_if<profile_edit::Input>(&edit))
        return std::holds_alternative<field_edit::EqFilters>(in->edit) ||
               std::holds_alternative<field_edit::Fir>(in->edit);
    if (const auto* out = std::get_if<profile_edit::Output>(&edit))
        return std::holds_alternative<field_edit::EqFilters>(out->edit) ||
               std::holds_alternative<field_edit::Fir>(out->edit) ||
               std::holds_alternative<field_edit::Crossover>(out->edit);
    return false;
}

bool ends_file_dialog(const ProfileEdit& edit) {
    // The generic lambda serves both the input and the output field variants; the filter editors
    // decide which of their own messages end a dialog. Crossover edits fall through to false.
    auto ends = [](const auto& field) {
        if (const auto* eq = std::get_if<field_edit::EqFilters>(&field))
            return fed::ends_file_dialog(eq->message);
        if (const auto* fir = std::get_if<field_edit::Fir>(&field))
            return fed::ends_file_dialog(fir->message);
        return false;
    };
    if (const auto* in = std::get_if<profile_edit::Input>(&edit))
        return ends(in->edit);
    if (const auto* out = std::get_if<profile_edit::Output>(&edit))
        return ends(out->edit);
    return false;
}

bool answers_file_dialog(const ProfileEdit& edit) {
    auto answers = [](const auto& field) {
        if (const auto* eq = std::get_if<field_edit::EqFilters>(&field)) {
            // EQ dialog answers are nested one level deeper, inside the NewFilter message, whereas
            // FIR messages hold them directly.
            const auto* card = std::get_if<fed::eq_filters::NewFilter>(&eq->message);
            return card && (std::holds_alternative<fed::new_filter::FilePicked>(card->message) ||
                            std::holds_alternative<fed::new_filter::Imported>(card->message));
        }
        if (const auto* fir = std::get_if<field_edit::Fir>(&field))
            return std::holds_alternative<fed::fir::FilePicked>(fir->message) ||
                   std::holds_alternative<fed::fir::Imported>(fir->message);
        return false;
    };
    if (const auto* in = std::get_if<profile_edit::Input>(&edit))
        return answers(in->edit);
    if (const auto* out = std::get_if<profile_edit::Output>(&edit))
        return answers(out->edit);
    return false;
}

// True for hovering, dismissed notices and chart display changes. Messages not listed give false,
// so a newly added one counts as a change of content until it is entered here.
bool changes_only_the_look(const ProfileEdit& edit) {
    auto look = [](const auto& field) {
        if (const auto* eq = std::get_if<field_edit::EqFilters>(&field)) {
            // Row messages are decided here: hovering counts as look, any other row message does
            // not.
            if (const auto* row = std::get_if<fed::eq_filters::Filter>(&eq->message))
                return std::holds_alternative<fed::filter_row::Hover>(row->message);
            return std::holds_alternative<fed::eq_filters::DismissToast>(eq->message) ||
                   std::holds_alternative<fed::eq_filters::DismissImportReport>(eq->message) ||
                   std::holds_alternative<fed::eq_filters::ChartOptions>(eq->message) ||
                   std::holds_alternative<fed::eq_filters::ChartViewChanged>(eq->message);
        }
        if (const auto* fir = std::get_if<field_edit::Fir>(&field))
            return std::holds_alternative<fed::fir::DismissToast>(fir->message) ||
                   std::holds_alternative<fed::fir::ChartOptions>(fir->message) ||
                   std::holds_alternative<fed::fir::ChartViewChanged>(fir->message);
        return false;
    };
    if (const auto* in = std::get_if<profile_edit::Input>(&edit))
        return look(in->edit);
    const auto* out = std::get_if<profile_edit::Output>(&edit);
    if (!out)
        return false;
    // Crossover edits are tested for outputs alone, before the shared lambda, which would answer
    // false for them.
    if (const auto* crossover = std::get_if<field_edit::Crossover>(&out->edit)) {
        const auto& payload = crossover->message.payload;
        return std::holds_alternative<fed::crossover::Hover>(payload) ||
               std::holds_alternative<fed::crossover::ChartOptions>(payload) ||
               std::holds_alternative<fed::crossover::ChartViewChanged>(payload);
    }
    return look(out->edit);
}

FilterEditResult apply_filter_edit(ProfileEditor& editor, ProfileEdit edit,
                                   FilterEditContext& context) {
    if (auto* in = std::get_if<profile_edit::Input>(&edit))
        return input_edit(editor, in->channel, std::move(in->edit), context);
    if (auto* out = std::get_if<profile_edit::Output>(&edit))
        return output_edit(editor, out->channel, std::move(out->edit), context);
    // An edit that is neither for an input nor an output leaves the editor untouched.
    return {};
}

} // namespace merovane::screen::editor
