/*
 * Builds the parameter controls for the selected filter type and turns each user edit into a
 * FilterTypeMessage. The per-type views produce elements with their own smaller message type, and
 * lift wraps those messages at the variant position of the type, which is how the update code
 * later finds the right parameter block. The views only read the parameters they are given;
 * changes travel out as messages. The Peak, notch-style, Linkwitz and all-pass controls are laid
 * out here, while the shelf and custom ones come from other views.
 */
#include "gui/filter_editor/filter_type_view.h"

#include "gui/filter_editor/custom_view.h"
#include "gui/filter_editor/parameter_rows.h"
#include "gui/filter_editor/shelf_views.h"
#include "gui/filter_editor/styled_button.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"

#include <chrono>

namespace merovane::filter_editor {

namespace {

using FE = ui::Elements<FilterTypeMessage>;

// Ties a stored value to its field tag: spin_box_edit_of is given the field, so the edit message
// says which box it came from. The range argument is text for the tooltip and limits nothing here.
template <class Msg, class Field>
ui::Element<Msg> spin_row(const char* label, const SpinBoxValue& value, Field field,
                          const char* range) {
    return labelled_row<Msg>(
        label, range_tooltip_spin_box<Msg>(value, spin_box_edit_of<Msg>(field), range));
}

// Lifts a type's element into the row's message, tagged as `Index`.
template <std::size_t Index, class Msg>
ui::Element<FilterTypeMessage> lift(ui::Element<Msg> element) {
    // The index is given explicitly because one message type can stand at more than one position:
    // frequency_q_view is lifted to both 1 and 9. Choosing the alternative by type would be
    // ambiguous there.
    return element.map(
        [](Msg m) { return FilterTypeMessage(std::in_place_index<Index>, std::move(m)); });
}

ui::Element<PeqMessage> peq_view(const PeqParams& p) {
    using E = ui::Elements<PeqMessage>;
    return E::column({spin_row<PeqMessage>(frequency_label, p.frequency, PeqField::Frequency,
                                           frequency_range_text),
                      spin_row<PeqMessage>(gain_label, p.gain, PeqField::Gain, gain_range_text),
                      spin_row<PeqMessage>(q_label, p.q, PeqField::Q, q_range_text)})
        .spacing(parameter_row_spacing)
        .width(ui::Length::fill());
}

// Takes the two values and not a parameter struct, so that the notch and the all-pass with Q,
// which are kept in separate alternatives, can both use it. Its messages say nothing of which one
// it was; lift adds that.
ui::Element<NotchMessage> frequency_q_view(const SpinBoxValue& frequency, const SpinBoxValue& q) {
    using E = ui::Elements<NotchMessage>;
    return E::column({spin_row<NotchMessage>(frequency_label, frequency, NotchField::Frequency,
                                             frequency_range_text),
                      spin_row<NotchMessage>(q_label, q, NotchField::Q, q_range_text)})
        .spacing(parameter_row_spacing)
        .width(ui::Length::fill());
}

// A Linkwitz Transform row: the label with its "?" explanation, then the
// spin box.
ui::Element<LinkwitzTransformMessage> linkwitz_row(const char* label, const char* explanation,
                                                   const SpinBoxValue& value, LinkwitzField field,
                                                   const char* range) {
    using Msg = LinkwitzTransformMessage;
    using E = ui::Elements<Msg>;
    // The marker is a button only in looks and cursor. No press message is set on it here; it is
    // there to carry the explanation as a tooltip.
    StyledButton marker;
    marker.label = "?";
    marker.look = ButtonLook::Marker;
    marker.hover_cursor = ui::CursorShape::Pointer;
    // A local copy of the shared tooltip settings, so the longer list of changes below affects
    // this hint alone: it waits half a second and sits 4 units from the marker.
    gui_widget::TooltipConfig hint = control_tooltip_config();
    hint.delay = std::chrono::milliseconds(500);
    hint.gap = 4;
    auto label_part =
        E::container(E::row({E::text(label),
                             control_tooltip<Msg>(styled_button<Msg>(marker), explanation, hint)})
                         .spacing(4)
                         .align_y(ui::Align::Center)
                         .width(ui::Length::fill()))
            .width(ui::Length::fill());
    // Both the label part and the row ask to fill the width, which pushes the spin boxes of the
    // four rows to the same side.
    return E::row({label_part,
                   range_tooltip_spin_box<Msg>(value, spin_box_edit_of<Msg>(field), range)})
        .align_y(ui::Align::Center)
        .width(ui::Length::fill());
}

ui::Element<LinkwitzTransformMessage> linkwitz_view(const LinkwitzTransformParams& p) {
    using E = ui::Elements<LinkwitzTransformMessage>;
    // Each row pairs its label and explanation with one field tag. Value and tag have to name the
    // same parameter, or an edit would land in a different box from the one shown.
    return E::column({linkwitz_row("F0 (Hz):", "Frequency of the filter's zero.", p.f0,
                                   LinkwitzField::F0, frequency_range_text),
                      linkwitz_row("Q0:", "Q factor of the filter's zero.", p.q0, LinkwitzField::Q0,
                                   q_range_text),
                      linkwitz_row("FP (Hz):", "Frequency of the filter's pole.", p.fp,
                                   LinkwitzField::FP, frequency_range_text),
                      linkwitz_row("QP:", "Q factor of the filter's pole.", p.qp, LinkwitzField::QP,
                                   q_range_text)})
        .spacing(parameter_row_spacing)
        .width(ui::Length::fill());
}

} // namespace

// Shows frequency and order first, then the coefficients of the chosen order only. The undo and
// apply row appears once one of the shown coefficients is modified.
ui::Element<AllPassMessage> all_pass_params_view(const AllPassParams& p) {
    using Msg = AllPassMessage;
    using E = ui::Elements<Msg>;
    // The pick list record is type-erased, so the choice is stored in std::any as a complete Msg.
    // std::any_cast matches the exact type, and a bare SelectOrder inside would not be found as a
    // Msg.
    gui_widget::PickListRecord orders = gui_widget::make_pick_list<FilterOrder>(
        {FilterOrder::First, FilterOrder::Second}, p.order,
        [](FilterOrder o) { return std::string(filter_order_text(o)); },
        [](FilterOrder o) { return std::any(Msg(all_pass::SelectOrder{o})); });
    orders.width = ui::Length::fill();
    auto frequency = labelled_row<Msg>(
        frequency_label,
        range_tooltip_spin_box<Msg>(
            p.frequency, [](SpinBoxChange c) { return Msg(all_pass::Frequency{std::move(c)}); },
            frequency_range_text));
    auto order = E::row({E::text(order_label).width(ui::Length::fill()),
                         gui_widget::placed_widget<gui_widget::PickListCore, Msg>(std::move(orders))
                             .width(ui::Length::fill())})
                     .align_y(ui::Align::Center)
                     .width(ui::Length::fill());
    auto settings =
        E::column({frequency, order}).spacing(parameter_row_spacing).width(ui::Length::fill());

    // Decides which coefficients are shown and is also copied into the undo and apply messages, so
    // the update acts on the same set the user was looking at.
    const bool second = p.order == FilterOrder::Second;
    auto coefficients = E::column().spacing(parameter_row_spacing).width(ui::Length::fill());
    // Both flags are gathered from the shown order only; drafts left in the other order's fields
    // neither bring up the button row nor block apply.
    bool modified = false;
    bool valid = true;
    if (second) {
        // The number in EditSecondOrder picks the coefficient in update_all_pass: 0 for b1, 1 for
        // a1.
        coefficients.push(coefficient_row<Msg>(
            "b1:", coefficient_field<Msg>(p.second_order_b1, [](std::string t) {
                       return Msg(all_pass::EditSecondOrder{std::move(t), 0});
                   }).key("b1")));
        coefficients.push(coefficient_row<Msg>(
            "a1:", coefficient_field<Msg>(p.second_order_a1, [](std::string t) {
                       return Msg(all_pass::EditSecondOrder{std::move(t), 1});
                   }).key("a1-second")));
        modified = p.second_order_b1.modified || p.second_order_a1.modified;
        valid = p.second_order_b1.valid && p.second_order_a1.valid;
    } else {
        // The first-order a1 has the same label as the second-order one but is a separate stored
        // coefficient, which is why their keys differ.
        coefficients.push(
            coefficient_row<Msg>("a1:", coefficient_field<Msg>(p.first_order_a1, [](std::string t) {
                                            return Msg(all_pass::EditFirstOrder{std::move(t)});
                                        }).key("a1-first")));
        modified = p.first_order_a1.modified;
        valid = p.first_order_a1.valid;
    }
    if (modified) {
        // Left empty while a shown coefficient is invalid, so undo stays available without an
        // apply message. If b1 is modified but invalid and a1 is untouched, modified is true and
        // valid is false, and only undo can be sent.
        std::optional<Msg> apply;
        if (valid)
            apply = Msg(all_pass::ApplyChanges{second});
        coefficients.push(undo_apply_row<Msg>(Msg(all_pass::UndoChanges{second}), apply));
    }
    return E::column({settings, coefficients}).spacing(12).width(ui::Length::fill());
}

// Each case repeats its index in both std::get and lift. Those two numbers must agree with each
// other and with the cases in update_filter_type, or edits would be applied to another filter
// type.
ui::Element<FilterTypeMessage> filter_type_view(const FilterTypeParams& params) {
    switch (params.index()) {
    case 0:
        return lift<0>(peq_view(std::get<0>(params)));
    // The two values are passed on separately because the shared view knows nothing of the struct
    // they come from. Index 9 below does the same.
    case 1: {
        const auto& p = std::get<1>(params);
        return lift<1>(frequency_q_view(p.frequency, p.q));
    }
    case 2:
        return lift<2>(shelf_params_view(std::get<2>(params)));
    case 3:
        return lift<3>(shelf_params_view(std::get<3>(params)));
    case 4:
        return lift<4>(shelf_rbj_params_view(std::get<4>(params)));
    case 5:
        return lift<5>(shelf_rbj_params_view(std::get<5>(params)));
    case 6:
        return lift<6>(shelf_q_params_view(std::get<6>(params)));
    case 7:
        return lift<7>(shelf_q_params_view(std::get<7>(params)));
    case 8:
        return lift<8>(all_pass_params_view(std::get<8>(params)));
    case 9: {
        const auto& p = std::get<9>(params);
        return lift<9>(frequency_q_view(p.frequency, p.q));
    }
    case 10:
        return lift<10>(linkwitz_view(std::get<10>(params)));
    case 11:
        return lift<11>(custom_params_view(std::get<11>(params)));
    default:
        // Reached when the variant holds none of the listed alternatives, as when it is valueless;
        // an empty column keeps the result a usable element.
        return FE::column();
    }
}

// Lets callers that hold the parameters of all types show one of them: the parameters for the
// given type are picked out first, then drawn by the overload above.
ui::Element<FilterTypeMessage> filter_type_view(const EqFilterParams& params, EqFilterType type) {
    return filter_type_view(eq_filter_row_type_params(params, type));
}

} // namespace merovane::filter_editor
