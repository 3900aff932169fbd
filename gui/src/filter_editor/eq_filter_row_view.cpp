/*
 * Builds the card for one equalizer filter: a header with title, optional stability icon and
 * remove button, then the type list, then the parameters of the selected type. An editor row is
 * first reduced to an EqFilterCardFace, and the second overload draws from that alone. User
 * actions come out as filter_row messages that carry no row index, so the receiver has to know
 * which card they came from.
 */
#include "gui/filter_editor/eq_filter_row_view.h"

#include "gui/filter_editor/filter_card.h"
#include "gui/filter_editor/filter_type_view.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"

#include <fmt/format.h>

namespace merovane::filter_editor {

// Copies only the selected type's parameters, so the card can be drawn or kept without referring
// back to the row.
EqFilterCardFace eq_filter_card_face(const EqFilterRow& row) {
    return {eq_filter_row_type_params(row.params, row.filter_type), row.filter_type, row.enabled};
}

ui::Element<FilterMessage> eq_filter_row_view(const EqFilterRow& row, std::size_t index,
                                              bool supports_disabled_filters,
                                              const chart::StabilityEntry& stability) {
    return eq_filter_row_view(eq_filter_card_face(row), index, supports_disabled_filters,
                              stability);
}

ui::Element<FilterMessage> eq_filter_row_view(const EqFilterCardFace& row, std::size_t index,
                                              bool supports_disabled_filters,
                                              const chart::StabilityEntry& stability) {
    using Msg = FilterMessage;
    using E = ui::Elements<Msg>;
    // A row counts as switched off only where disabled filters are supported. Elsewhere a row with
    // enabled false is drawn like an active one, including its stability warning.
    const bool dimmed = supports_disabled_filters && !row.enabled;

    FilterHeader<Msg> header;
    header.swatch = index;
    // The index starts at 0 and the title at 1, so index 0 reads "Filter 1". The swatch uses the
    // index unchanged.
    header.title = fmt::format("Filter {}", index + 1);
    if (has_stability_warning(stability) && !dimmed)
        header.trailing.push_back(stability_icon<Msg>(stability));
    header.trailing.push_back(hint_tooltip<Msg>(
        icon_button<Msg>("\u2715", remove_glyph_colour, 21, Msg(filter_row::Remove{})),
        "Remove filter"));
    header.on_toggle = [](bool on) { return Msg(filter_row::SetEnabled{on}); };
    // Without support for disabled filters, toggled keeps its default and the row's enabled state
    // is not passed to the header.
    if (supports_disabled_filters)
        header.toggled = row.enabled;

    auto types = gui_widget::make_pick_list<EqFilterType>(
        {eq_filter_types_listed.begin(), eq_filter_types_listed.end()}, row.filter_type,
        [](EqFilterType t) { return std::string(eq_filter_type_text(t)); },
        [](EqFilterType t) { return std::any(Msg(filter_row::SetType{t})); });
    types.width = ui::Length::fill();
    types.padding = ui::Padding::xy(5, 10);
    auto type_row =
        E::row({E::text("Type:").width(ui::Length::fill()),
                gui_widget::placed_widget<gui_widget::PickListCore, Msg>(std::move(types))
                    .width(ui::Length::fill())})
            .align_y(ui::Align::Center)
            .width(ui::Length::fill());

    // The parameter view speaks FilterTypeMessage, so each of its messages is wrapped to fit the
    // card's own message type.
    auto parameters = filter_type_view(row.params).map([](FilterTypeMessage m) {
        return Msg(filter_row::Parameters{std::move(m)});
    });
    auto content = E::column({filter_header<Msg>(std::move(header)), type_row, parameters})
                       .spacing(14)
                       .width(ui::Length::fill());
    auto card =
        filter_card<Msg>(std::move(content), filter_card_width, filter_card_height, 12, dimmed);
    // A dimmed card is returned without the mouse area and therefore reports no hovering.
    if (dimmed)
        return card;
    return E::mouse_area(card)
        .on_enter(Msg(filter_row::Hover{true}))
        .on_exit(Msg(filter_row::Hover{false}));
}

} // namespace merovane::filter_editor
