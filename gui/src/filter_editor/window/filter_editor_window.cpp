/*
 * Builds the view of the filter editor window: a top bar with the channel selector and the save
 * button, the editor of the chosen channel below it, and a covering layer while the unit shows one
 * of its save dialogs. The device state is only read here; what the user does comes back as a
 * DeviceMessage. Each editor pane speaks its own message type, and the mapping helpers wrap that
 * in an edit naming the slot and channel the pane was built for. The save button's label, state
 * and hint are worked out separately in save_cell, from the same unit state.
 */
#include "gui/filter_editor/window/filter_editor_window.h"

#include "gui/dialogs/dialog_look.h"
#include "gui/filter_editor/crossover_view.h"
#include "gui/filter_editor/editor_chart.h"
#include "gui/filter_editor/eq_filters_view.h"
#include "gui/filter_editor/filter_card.h"
#include "gui/filter_editor/fir_view.h"
#include "gui/screen/editor/profile_conversion.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui_widget/style.h"
#include "ui/style.h"

namespace merovane::filter_editor {
namespace {

using devices::DeviceMessage;
using WindowElements = ui::Elements<DeviceMessage>;
namespace nm = screen::normal_mode;
namespace ed = screen::editor;
namespace fe = ed::field_edit;
using devices::EditorType;

// The device message of an edit of the shown slot.
DeviceMessage edit_message(dsp_protocol::ProfileId slot, ed::ProfileEdit edit) {
    return nm::NormalModeMessage(
        nm::message::Editor{nm::profile_view::Edit{slot, std::move(edit)}});
}

// Slot and channel are captured by value when the view is built, so a message lands on the channel
// the user was looking at even if the selection has moved on by the time it is handled. Field
// names the input edit that the pane's message is wrapped in, and has to be given by the caller.
template <class Pane, class Field>
ui::Element<DeviceMessage> as_input_edit(ui::Element<Pane> pane, dsp_protocol::ProfileId slot,
                                         std::size_t channel) {
    return pane.map([slot, channel](Pane m) {
        return edit_message(slot, ed::profile_edit::Input{channel, Field{std::move(m)}});
    });
}

// The counterpart for outputs. It differs in the edit it wraps with, so using the wrong one would
// send the edit to the input of the same number.
template <class Pane, class Field>
ui::Element<DeviceMessage> as_output_edit(ui::Element<Pane> pane, dsp_protocol::ProfileId slot,
                                          std::size_t channel) {
    return pane.map([slot, channel](Pane m) {
        return edit_message(slot, ed::profile_edit::Output{channel, Field{std::move(m)}});
    });
}

// The model holds the stability report of one kind of editor at a time. When it holds another
// kind, a default report is returned, so the cards can be drawn without waiting for a matching
// one.
template <class Report>
Report report_of(const chart::ChartModel& model) {
    if (const auto* r = std::get_if<Report>(&model.stability))
        return *r;
    return Report{};
}

ui::Element<CrossoverMessage> crossover_panel(const ed::OutputChannelEditor& out,
                                              bool supports_disabled_filters,
                                              chart::ChartModel& model,
                                              const chart::ChartOptions& options) {
    using X = ui::Elements<CrossoverMessage>;
    // One chart serves both crossover sides, but its messages have to carry a side. HighPass is
    // filled in for both the options and the view change.
    auto chart = chart::editor_chart<CrossoverMessage>(
        model.store, options, chart::EditorType::Crossover,
        [](chart::ChartOptions o) {
            return CrossoverMessage{CrossoverSide::HighPass, crossover::ChartOptions{o}};
        },
        CrossoverMessage{CrossoverSide::HighPass, crossover::ChartViewChanged{}});
    return X::column({chart, crossover_cards(out.high_pass, out.low_pass, supports_disabled_filters,
                                             report_of<chart::CrossoverStabilityReport>(model))})
        .spacing(24)
        .align_x(ui::Align::Center)
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

std::optional<ui::Element<DeviceMessage>> editor_area(const devices::Devices& d,
                                                      const nm::DeviceState& unit,
                                                      const ed::ProfileEditor& profile,
                                                      chart::ChartModel& model,
                                                      const std::optional<EqCardsShown>& eq_cards) {
    const bool supports = unit.profiles.per_channel_enable;
    const auto slot = unit.profiles.shown_slot;
    const std::size_t c = d.editor_channel;
    const auto options = d.chart_settings.chart_options(devices::chart_editor_type(d.editor_type));
    const auto firmware = std::optional<dsp_protocol::FwVersion>(unit.profiles.firmware);
    const dsp_protocol::Model model_kind = unit.profiles.model;
    // When the caller passes ready cards they are used as given, and the flag for disabled filters
    // is not needed. Without them the view gets that flag instead. The limit is an argument
    // because inputs and outputs allow different numbers of filters.
    const auto eq_view = [&](const EqFiltersEditor& eq, std::size_t maximum) {
        const auto report = report_of<chart::EqStabilityReport>(model);
        return eq_cards
                   ? eq_filters_editor_view(eq, maximum, model.store, options, report, *eq_cards)
                   : eq_filters_editor_view(eq, supports, maximum, model.store, options, report);
    };
    // A selection left past the shown lists (another unit, another slot)
    // shows no editor rather than someone else's channel.
    if (!d.editor_output) {
        // The bound is checked on the list of the chosen direction, before it is indexed. Channel
        // 3 may exist among the outputs and not among the inputs.
        if (c >= profile.inputs.size())
            return std::nullopt;
        const auto& in = profile.inputs[c];
        switch (d.editor_type) {
        case EditorType::EqFilters:
            return as_input_edit<EqFiltersMessage, fe::EqFilters>(
                eq_view(in.eq_filters, input_biquad_limit), slot, c);
        case EditorType::Fir:
            return as_input_edit<FirEditorMessage, fe::Fir>(
                fir_editor_view(in.fir, supports,
                                fir_tap_limit(model_kind, firmware, profile.sample_rate, false),
                                model.store, options),
                slot, c);
        // Inputs have no crossover, so this choice gives no editor, and the window shows an empty
        // area in its place.
        case EditorType::Crossover:
            return std::nullopt;
        }
        return std::nullopt;
    }
    if (c >= profile.outputs.size())
        return std::nullopt;
    const auto& out = profile.outputs[c];
    switch (d.editor_type) {
    case EditorType::EqFilters:
        return as_output_edit<EqFiltersMessage, fe::EqFilters>(
            eq_view(out.eq_filters, output_biquad_limit), slot, c);
    case EditorType::Fir:
        return as_output_edit<FirEditorMessage, fe::Fir>(
            fir_editor_view(out.fir, supports,
                            fir_tap_limit(model_kind, firmware, profile.sample_rate, true),
                            model.store, options),
            slot, c);
    case EditorType::Crossover:
        return as_output_edit<CrossoverMessage, fe::Crossover>(
            crossover_panel(out, supports, model, options), slot, c);
    }
    return std::nullopt;
}

ui::Element<DeviceMessage> save_button(const SaveCell& cell) {
    auto button = WindowElements::button(cell.label)
                      .padding(ui::Padding::xy(5, 10))
                      .style(ui::primary_button);
    // The press message is attached only to an enabled cell; otherwise a press sends nothing.
    if (cell.enabled)
        button = button.on_press(DeviceMessage(nm::NormalModeMessage(nm::message::SaveChanges{})));
    ui::Element<DeviceMessage> content = button;
    // The violations that disable the button are also its hint, so the user can read why saving is
    // refused.
    if (!cell.violations.empty())
        content = hint_tooltip<DeviceMessage>(std::move(content), cell.violations, HintSide::Left);
    return WindowElements::container(std::move(content)).width(ui::Length::fixed(148));
}

// Gives null unless the shown slot is loaded. The pointer refers into the unit's own state, so it
// must not be kept beyond the building of the view.
const ed::ProfileEditor* shown_profile(const nm::DeviceState& unit) {
    const auto* loaded = std::get_if<nm::slot::Loaded>(&unit.profiles.at(unit.profiles.shown_slot));
    return loaded ? &loaded->editor : nullptr;
}

} // namespace

std::size_t fir_tap_limit(dsp_protocol::Model model,
                          std::optional<dsp_protocol::FwVersion> firmware, dsp::SampleRate rate,
                          bool output) {
    return ed::channel_fir_taps(ed::firmware_limits(model, firmware, rate), output);
}

// Decides what the save button says and whether it can be pressed. A demo unit exports its profile
// and needs no changes for that, while a real unit needs something to save. Exceeded limits block
// both.
SaveCell save_cell(const nm::DeviceState& unit) {
    SaveCell cell;
    const bool exports = unit.unit.is_demo();
    cell.label = exports ? "Export Profile" : "Save Changes";
    const ed::ProfileEditor* profile = shown_profile(unit);
    // Stays false while no profile is loaded, which keeps the button of a real unit disabled.
    bool has_changes = false;
    if (profile) {
        has_changes = nm::profile_has_changes_to_save(*profile);
        for (const std::string& text : ed::channel_usage_texts(unit.limit_errors)) {
            // The line break goes in front of each text but the first, so two texts make two lines
            // with no empty line at the end.
            if (!cell.violations.empty())
                cell.violations += '\n';
            cell.violations += text;
        }
    }
    cell.enabled = cell.violations.empty() && (exports || has_changes);
    return cell;
}

// Names the modals this window draws over itself. Any other modal of the unit leaves the window
// uncovered and usable.
bool shows_unit_dialog(const nm::NormalModeModal& dialog) {
    return std::holds_alternative<nm::dialog::SavingProfile>(dialog) ||
           std::holds_alternative<nm::dialog::UnstableFilters>(dialog) ||
           std::holds_alternative<nm::dialog::UnappliedChanges>(dialog) ||
           std::holds_alternative<nm::dialog::ProfileTooLarge>(dialog);
}

ui::Element<DeviceMessage>
filter_editor_window_view(const devices::Devices& d, const devices::DeviceIdentity& identity,
                          chart::ChartModel& chart, const std::optional<EqCardsShown>& eq_cards,
                          std::optional<ui::Element<DeviceMessage>> dialog) {
    // Every text of the window in the theme's text colour, on the dark
    // window; the buttons Qt draws keep their own label colour.
    ui::ContainerStyle window_text;
    window_text.text = gui_widget::Theme::dark().base().text;
    // Tested before the unit is looked up, so the notice appears even when the unit has no entry
    // in d.units. A demo identity is left out because the check goes by serial.
    if (!identity.is_demo() && d.recovery_units.contains(identity.serial))
        return WindowElements::container(WindowElements::text(recovery_notice_text))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .align_x(ui::Align::Center)
            .align_y(ui::Align::Center)
            .style(window_text);
    const nm::DeviceState* unit = nm::device_map_get(d.units, identity);
    if (!unit)
        return WindowElements::space();
    const ed::ProfileEditor* profile = shown_profile(*unit);
    const FilterEditorChoice choice{d.editor_type, d.editor_output, d.editor_channel};
    // The selector is built even without a loaded profile and then receives a null pointer, so the
    // top bar keeps its shape while a slot is not loaded.
    auto selector =
        channel_selector(choice, profile).map([](SelectorMessage m) { return DeviceMessage(m); });
    auto top_bar = WindowElements::row({selector, WindowElements::horizontal_space(),
                                        save_button(save_cell(*unit))})
                       .spacing(12)
                       .align_y(ui::Align::Center)
                       .width(ui::Length::fill());
    // Remains empty both when no profile is loaded and when editor_area refuses the selection.
    // Either way a blank space fills the area and the top bar stays in place.
    std::optional<ui::Element<DeviceMessage>> area;
    if (profile)
        area = editor_area(d, *unit, *profile, chart, eq_cards);
    auto content = WindowElements::column(
                       {top_bar, WindowElements::container(area ? *area : WindowElements::space())
                                     .width(ui::Length::fill())
                                     .height(ui::Length::fill())
                                     .align_x(ui::Align::Center)
                                     .align_y(ui::Align::Center)})
                       .spacing(24)
                       .padding(ui::Padding::all(16))
                       .width(ui::Length::fill())
                       .height(ui::Length::fill())
                       .style(window_text);
    // A window smaller than its content at a large zoom scrolls, both ways,
    // rather than hiding the controls past its edges.
    content = WindowElements::scrollable(content)
                  .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
                  .width(ui::Length::fill())
                  .height(ui::Length::fill())
                  .key("filter-editor-page");
    // From here on the window is covered. All other cases return the plain page.
    if (!unit->modal || !shows_unit_dialog(*unit->modal))
        return content;
    // The layer takes every press, so nothing under it is edited while the
    // unit saves or asks.
    ui::ContainerStyle cover;
    cover.background = ui::Color{0, 0, 0, 0.4F};
    cover.radius = 5;
    // The layer is drawn even if the caller passed no dialog: the unit's modal alone decides that
    // the window is blocked, and the dialog argument only supplies what stands in the middle.
    auto layer =
        WindowElements::opaque(WindowElements::container(dialog ? *dialog : WindowElements::space())
                                   .width(ui::Length::fill())
                                   .height(ui::Length::fill())
                                   .align_x(ui::Align::Center)
                                   .align_y(ui::Align::Center)
                                   .style(cover));
    return WindowElements::stack({content, layer})
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace merovane::filter_editor
