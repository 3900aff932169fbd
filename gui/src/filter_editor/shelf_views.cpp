/*
 * Builds the parameter forms for three variants of shelf filter. All of them start with the
 * frequency and gain rows from frequency_and_gain; one form adds a slope list and another a Q row.
 * The views read the parameters and report edits as messages that name the edited field, so the
 * values themselves change elsewhere.
 */
#include "gui/filter_editor/shelf_views.h"

#include "gui/filter_editor/parameter_rows.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"

#include <fmt/format.h>
#include <vector>

namespace merovane::filter_editor {

// Slope codes count from zero in steps of 6 dB: code 0 gives "6dB/Oct" and code 3 gives
// "24dB/Oct". The sum is done in int, so a large code does not wrap.
std::string shelf_slope_text(std::uint8_t slope) {
    return fmt::format("{}dB/Oct", 6 * (static_cast<int>(slope) + 1));
}

namespace {

// The field type is a parameter because the forms use different enums. spin_box_edit_of ties each
// field to the form's own message type, which lets the forms share these rows.
template <class Msg, class Field>
ui::Element<Msg> frequency_and_gain(const SpinBoxValue& frequency, const SpinBoxValue& gain,
                                    Field frequency_field, Field gain_field) {
    using E = ui::Elements<Msg>;
    return E::column({labelled_row<Msg>(frequency_label,
                                        range_tooltip_spin_box<Msg>(
                                            frequency, spin_box_edit_of<Msg>(frequency_field),
                                            frequency_range_text)),
                      labelled_row<Msg>(gain_label, range_tooltip_spin_box<Msg>(
                                                        gain, spin_box_edit_of<Msg>(gain_field),
                                                        gain_range_text))})
        .spacing(parameter_row_spacing)
        .width(ui::Length::fill());
}

} // namespace

ui::Element<ShelfMessage> shelf_params_view(const ShelfParams& params) {
    using E = ui::Elements<ShelfMessage>;
    auto column = frequency_and_gain<ShelfMessage>(params.frequency, params.gain,
                                                   ShelfField::Frequency, ShelfField::Gain);
    // The list record is not typed by message, so the choice is boxed in std::any. The
    // ShelfMessage built here and the one named in placed_widget below have to stay the same type.
    gui_widget::PickListRecord slopes = gui_widget::make_pick_list<std::uint8_t>(
        {shelf_slopes_listed.begin(), shelf_slopes_listed.end()}, params.slope, shelf_slope_text,
        [](std::uint8_t code) { return std::any(ShelfMessage(ShelfSlope{code})); });
    slopes.width = ui::Length::fill();
    slopes.padding = ui::Padding::xy(5, 10);
    // Label and list both fill, so they share the row's width equally.
    column.push(
        E::row({E::text("Slope:").width(ui::Length::fill()),
                gui_widget::placed_widget<gui_widget::PickListCore, ShelfMessage>(std::move(slopes))
                    .width(ui::Length::fill())})
            .align_y(ui::Align::Center)
            .width(ui::Length::fill()));
    return column;
}

ui::Element<ShelfRbjMessage> shelf_rbj_params_view(const ShelfRbjParams& params) {
    // Uses the same field names as the slope form, but the edits arrive as ShelfRbjMessage.
    return frequency_and_gain<ShelfRbjMessage>(params.frequency, params.gain, ShelfField::Frequency,
                                               ShelfField::Gain);
}

ui::Element<ShelfQMessage> shelf_q_params_view(const ShelfQParams& params) {
    using Msg = ShelfQMessage;
    // This form has its own field enum, because it needs an entry for Q beside frequency and gain.
    auto column = frequency_and_gain<Msg>(params.frequency, params.gain, ShelfQField::Frequency,
                                          ShelfQField::Gain);
    column.push(labelled_row<Msg>(
        q_label, range_tooltip_spin_box<Msg>(params.q, spin_box_edit_of<Msg>(ShelfQField::Q),
                                             q_range_text)));
    return column;
}

} // namespace merovane::filter_editor
