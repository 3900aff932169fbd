/*
 * Builds the EQ editor's view: a chart above a strip that holds the new-filter card, a dividing
 * rule and one card per row, with the import notice and the toasts layered on top. The functions
 * read the editor and never change it; what the user does comes back as an EqFiltersMessage for
 * eq_filters_editor_update. Cards speak their own smaller message types, which are wrapped on the
 * way up, with the row index added for row cards. Row cards are drawn from an EqCardsShown, which
 * callers may pass in, or which the overloads without it build from the editor.
 */
#include "gui/filter_editor/eq_filters_view.h"

#include "gui/dialogs/dialog_look.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/filter_editor/editor_chart.h"
#include "gui/filter_editor/eq_filter_row_view.h"
#include "gui/filter_editor/filter_card.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/filter_editor/filter_type_view.h"
#include "gui/filter_editor/pane_toasts.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/style.h"
#include "ui/style.h"

#include <fmt/format.h>
#include <memory>

namespace merovane::filter_editor {
namespace {

using EqFiltersElements = ui::Elements<EqFiltersMessage>;

constexpr ui::Color add_colour{0.0941176F, 1.0F, 0.0901961F, 0.8F};
// The same green at half the opacity, 0.4 against 0.8, for an Add button that cannot be pressed.
constexpr ui::Color add_colour_disabled{0.0941176F, 1.0F, 0.0901961F, 0.4F};

// Works for any message type M, so select decides what a choice means. An empty selected leaves
// the list without a current choice, as on the card that has no type yet.
template <class M, class Select>
ui::Element<M> type_pick_list(std::optional<EqFilterType> selected, Select select, bool fill) {
    // The result of select is converted to M before it goes into the std::any, because an any can
    // only be read back as the exact type it holds.
    auto record = gui_widget::make_pick_list<EqFilterType>(
        {eq_filter_types_listed.begin(), eq_filter_types_listed.end()}, selected,
        [](EqFilterType t) { return std::string(eq_filter_type_text(t)); },
        [select](EqFilterType t) { return std::any(M(select(t))); });
    record.padding = ui::Padding::xy(5, 10);
    if (fill)
        record.width = ui::Length::fill();
    // The fill width is set on the record and again on the element around it, so the widget and
    // its place in the row agree.
    auto element = gui_widget::placed_widget<gui_widget::PickListCore, M>(std::move(record));
    return fill ? element.width(ui::Length::fill()) : element;
}

// A notice in the dialog frame and header every dialog of the application
// shares, with its "Ok".
ui::Element<EqFiltersMessage> ok_dialog(std::string_view title, ui::Element<EqFiltersMessage> body,
                                        float width) {
    // The header and the "Ok" button get the same message. The update answers it by clearing
    // import_notice, and the next view then has no dialog.
    const EqFiltersMessage dismiss = eq_filters::DismissImportReport{};
    auto ok = EqFiltersElements::button("Ok")
                  .padding(ui::Padding::xy(5, 10))
                  .style(ui::primary_button)
                  .on_press(dismiss);
    auto column = screen::modal::modal_header<EqFiltersMessage>(
        EqFiltersElements::column({}).spacing(16), title, dismiss);
    column = column.push(std::move(body));
    column = column.push(std::move(ok));
    return screen::modal::modal_frame<EqFiltersMessage>(std::move(column), width);
}

// Only the cards in view are built and realised, so a list of hundreds
// lands and edits as fast as a short one.
ui::Element<EqFiltersMessage> card_strip(const EqCardsShown& shown) {
    // The pointer to the cards is copied into the lambda instead of referring to shown, since
    // cards that scroll into view are built after this function has returned.
    const auto card_at = [cards = shown.cards](std::size_t i) {
        // Each card is built from what it shows alone, so an edit of one
        // card of a long list builds and visits that card only. The card's
        // place is part of what it is built from, so its messages are lifted
        // inside: a card out of view costs one element, not a chain of them.
        const EqCardShown& card = *(*cards)[i];
        // The key must stay the one eq_card_key makes, because eq_filters_task scrolls to a card
        // by that text.
        return EqFiltersElements::lazy(
                   card,
                   [](const EqCardShown& c) {
                       // Take everything from c. A value captured from outside would not be part
                       // of what lazy compares, so a change to it would leave the old card on
                       // screen.
                       return eq_filter_row_view(c.face, c.index, c.supports_disabled_filters,
                                                 c.finding)
                           .map([i = c.index](FilterMessage m) {
                               return EqFiltersMessage(eq_filters::Filter{i, std::move(m)});
                           });
                   })
            .key(eq_card_key(card.index));
    };
    // The list takes the rest of the strip, scrolling only once its cards
    // are wider than that; its 10 px bar lies 10 px below them.
    return EqFiltersElements::strip(filter_card_width, shown.cards->size(), card_at)
        .spacing(12)
        .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
        .key("eq_filters_scrollable")
        .width(ui::Length::fill())
        .height(ui::Length::fixed(filter_card_height + 20));
}

} // namespace

// Counts the sections the channel would have with the draft added. With 9 in the rows, a draft of
// 2 and a maximum of 10, proposed is 11 and over is true. Without a draft, proposed is just the
// rows' own total.
BiquadCheck new_filter_biquad_check(const EqFiltersEditor& editor, std::size_t maximum) {
    BiquadCheck check;
    check.proposed = eq_filters_editor_section_count(editor);
    if (editor.new_filter_type) {
        // The section count takes a row, so the draft is copied into a temporary one and the
        // editor stays as it is.
        EqFilterRow row;
        row.params = editor.new_filter;
        row.filter_type = *editor.new_filter_type;
        check.proposed += eq_filter_row_section_count(row);
    }
    // Reaching the maximum exactly is allowed; 10 of 10 is not over.
    check.over = check.proposed > maximum;
    return check;
}

// True while the draft has coefficient fields still marked modified, which keeps new_filter_card
// from offering Add. Custom and AllPass are the types checked for this; the others report false.
bool new_filter_has_pending_coefficients(const EqFiltersEditor& editor) {
    if (!editor.new_filter_type)
        return false;
    const auto& p = editor.new_filter;
    switch (*editor.new_filter_type) {
    case EqFilterType::Custom:
        return custom_sections_modified(p.custom.sections);
    case EqFilterType::AllPass:
        // Only the fields of the chosen order count, so an edit left behind in a second-order
        // field does not block a first-order filter.
        return p.all_pass.order == FilterOrder::First
                   ? p.all_pass.first_order_a1.modified
                   : p.all_pass.second_order_a1.modified || p.all_pass.second_order_b1.modified;
    default:
        return false;
    }
}

// For 11 proposed and a maximum of 10 the hint reads "Max number of biquads exceeded (proposed:
// 11; max : 10)".
std::string add_filter_hint(const BiquadCheck& check, std::size_t maximum) {
    if (!check.over)
        return "Add filter";
    return fmt::format("Max number of biquads exceeded (proposed: {}; max : {})", check.proposed,
                       maximum);
}

// The card has two faces, chosen by whether the draft has a type. Without one it offers the type
// list and the import button; with one it shows the header buttons, the type and its parameters.
ui::Element<NewFilterMessage>
new_filter_card(const EqFiltersEditor& editor, std::size_t maximum,
                const std::optional<chart::EqStabilityReport>& report) {
    using M = NewFilterMessage;
    using F = ui::Elements<M>;
    const auto select = [](EqFilterType t) { return M(new_filter::SelectType{t}); };
    FilterHeader<M> header;
    header.title = "New Filter";
    ui::Element<M> content = F::column({});
    if (!editor.new_filter_type) {
        // Picking a type sends SelectType, which sets the draft's type, so the next view takes the
        // other branch.
        auto choice =
            F::column({F::column({F::text("Design a new filter:"),
                                  type_pick_list<M>(std::nullopt, select, false)})
                           .spacing(10)
                           .align_x(ui::Align::Center),
                       F::container(F::text("\u2014 or \u2014")).padding(ui::Padding::xy(5, 0)),
                       F::button("Import...")
                           .padding(ui::Padding::xy(5, 10))
                           .style(ui::primary_button)
                           .on_press(M(new_filter::Import{}))})
                .spacing(32)
                .align_x(ui::Align::Center);
        // The container fills the space below the header so that the choice can be centred in it.
        content = F::column({filter_header<M>(std::move(header)), F::container(choice)
                                                                      .width(ui::Length::fill())
                                                                      .height(ui::Length::fill())
                                                                      .align_x(ui::Align::Center)
                                                                      .align_y(ui::Align::Center)})
                      .spacing(12)
                      .width(ui::Length::fill());
    } else {
        const auto check = new_filter_biquad_check(editor, maximum);
        // Both conditions must hold: the channel has room for the draft's sections, and no
        // coefficient is still pending.
        const bool can_add = !check.over && !new_filter_has_pending_coefficients(editor);
        // The report is optional, so it has to be tested before its new_filter entry is read.
        if (report && has_stability_warning(report->new_filter))
            header.trailing.push_back(stability_icon<M>(report->new_filter));
        header.trailing.push_back(hint_tooltip<M>(
            icon_button<M>("\u2715", remove_glyph_colour, 21, M(new_filter::Cancel{})),
            "Cancel filter"));
        // Colour and message both follow can_add. When it is false the button gets no message, so
        // a press cannot send Add.
        header.trailing.push_back(hint_tooltip<M>(
            icon_button<M>("+", can_add ? add_colour : add_colour_disabled, 20,
                           can_add ? std::optional<M>(new_filter::Add{}) : std::nullopt),
            add_filter_hint(check, maximum)));
        // The same select is used here as on the empty card, so a type change keeps the draft's
        // other values and swaps the parameters shown.
        auto type_row = F::row({F::text("Type:").width(ui::Length::fill()),
                                type_pick_list<M>(editor.new_filter_type, select, true)})
                            .align_y(ui::Align::Center)
                            .width(ui::Length::fill());
        // Parameter edits are wrapped as Parameters messages, which new_filter_update applies to
        // the draft and not to any row.
        auto parameters =
            filter_type_view(editor.new_filter, *editor.new_filter_type)
                .map([](FilterTypeMessage m) { return M(new_filter::Parameters{std::move(m)}); });
        content = F::column({filter_header<M>(std::move(header)), type_row, parameters})
                      .spacing(14)
                      .width(ui::Length::fill());
    }
    auto card =
        filter_card<M>(std::move(content), filter_card_width, filter_card_height, 12, false);
    // The mouse area surrounds the whole card, so moving between its fields stays inside. Entering
    // marks the new filter as hovered and leaving clears the mark.
    return F::mouse_area(card)
        .on_enter(M(new_filter::Hover{true}))
        .on_exit(M(new_filter::Hover{false}));
}

ui::Element<EqFiltersMessage> eq_filter_cards(const EqCardsShown& shown) {
    // The pointer is tested before the list it points to, so a missing list and an empty one both
    // give the "No filters" box.
    if (!shown.cards || shown.cards->empty())
        return EqFiltersElements::container(EqFiltersElements::text("No filters")
                                                .color(gui_widget::Theme::dark().base().text))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .align_x(ui::Align::Center)
            .align_y(ui::Align::Center)
            .style(ui::ContainerStyle{
                .border_color = ui::Color{1, 1, 1, 0.2F}, .border_width = 1, .radius = 4});
    // A view that leaves the list as it was (most of those an edit brings)
    // costs one comparison of the kept list, however many cards there are.
    return EqFiltersElements::lazy(shown, [](const EqCardsShown& s) { return card_strip(s); });
}

// Builds the card list anew on each call. A caller that keeps an EqCardsShown between views should
// use the overload above, which can then compare the kept list.
ui::Element<EqFiltersMessage>
eq_filter_cards(const EqFiltersEditor& editor, bool supports_disabled_filters,
                const std::optional<chart::EqStabilityReport>& report) {
    return eq_filter_cards(eq_cards_shown(editor, supports_disabled_filters, report));
}

// Returns nothing when the notice is neither an error nor a report, which is the state after the
// dialog was dismissed, and the view then shows no dialog.
std::optional<ui::Element<EqFiltersMessage>>
import_notice_dialog(const filter_import::ImportNotice& notice) {
    if (const auto* error = std::get_if<filter_import::notice::Error>(&notice))
        return ok_dialog("Import Error", EqFiltersElements::text(error->text).wrap(), 350.0F);
    if (const auto* report = std::get_if<filter_import::ImportReport>(&notice)) {
        auto lines = EqFiltersElements::column({}).spacing(4);
        // push hands back the extended column, so its result has to be assigned or the line would
        // be lost.
        for (const auto& line : report->lines)
            lines = lines.push(EqFiltersElements::text(line).wrap());
        // The box takes the lines' height up to 450 px; a longer list
        // scrolls inside it.
        auto list = EqFiltersElements::scrollable(lines.width(ui::Length::fill()))
                        .vertical()
                        .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
                        .width(ui::Length::fill())
                        .key("import-report-lines");
        // The summary sits outside the scrolling box, so it stays in view while a long list of
        // lines is scrolled.
        auto body =
            EqFiltersElements::column(
                {EqFiltersElements::text(report->summary).wrap(),
                 EqFiltersElements::container(list)
                     .width(ui::Length::fill())
                     .max_height(450)
                     .padding(ui::Padding::all(10))
                     .style(ui::ContainerStyle{
                         .border_color = ui::Color{1, 1, 1, 1}, .border_width = 1, .radius = 4})})
                .spacing(12);
        return ok_dialog("Warning", std::move(body), 450.0F);
    }
    return std::nullopt;
}

ui::Element<EqFiltersMessage>
eq_filters_strip(const EqFiltersEditor& editor, std::size_t maximum,
                 const std::optional<chart::EqStabilityReport>& report, const EqCardsShown& cards) {
    // Lifts the card's messages into the editor's type, so that eq_filters_editor_update can route
    // them to new_filter_update.
    auto card = new_filter_card(editor, maximum, report).map([](NewFilterMessage m) {
        return EqFiltersMessage(eq_filters::NewFilter{std::move(m)});
    });
    auto rule = EqFiltersElements::container(
                    EqFiltersElements::space(ui::Length::fixed(2), ui::Length::fill()))
                    .width(ui::Length::fixed(2))
                    .height(ui::Length::fill())
                    .style(ui::ContainerStyle{.background = ui::Color{1, 1, 1, 0.2F}});
    // The row has the same height as the list in card_strip, the card plus 20 px for the gap and
    // the scroll bar. Change both together, or the bar is cut off or leaves a gap.
    return EqFiltersElements::container(EqFiltersElements::row({card, rule, eq_filter_cards(cards)})
                                            .spacing(20)
                                            .width(ui::Length::fill())
                                            .height(ui::Length::fixed(filter_card_height + 20)))
        .width(ui::Length::fill());
}

// For callers without a kept card list; the cards are worked out from the editor and the report
// first.
ui::Element<EqFiltersMessage>
eq_filters_strip(const EqFiltersEditor& editor, bool supports_disabled_filters, std::size_t maximum,
                 const std::optional<chart::EqStabilityReport>& report) {
    return eq_filters_strip(editor, maximum, report,
                            eq_cards_shown(editor, supports_disabled_filters, report));
}

// Layers the view from the inside out: chart and strip, then the import dialog, then the toasts.
// As the toasts wrap the dialog too, they can still be shown while it is open.
ui::Element<EqFiltersMessage> eq_filters_editor_view(
    const EqFiltersEditor& editor, std::size_t maximum,
    const std::shared_ptr<chart::ChartStore>& chart, const chart::ChartOptions& options,
    const std::optional<chart::EqStabilityReport>& report, const EqCardsShown& cards) {
    // The chart reports changed options and a changed view as separate messages. The first leads
    // to an action for the caller, the second changes nothing in the editor.
    auto chart_area = chart::editor_chart<EqFiltersMessage>(
        chart, options, chart::EditorType::Eq,
        [](chart::ChartOptions o) { return EqFiltersMessage(eq_filters::ChartOptions{o}); },
        EqFiltersMessage(eq_filters::ChartViewChanged{}));
    auto content =
        EqFiltersElements::column({chart_area, eq_filters_strip(editor, maximum, report, cards)})
            .spacing(24)
            .align_x(ui::Align::Center)
            .width(ui::Length::fill())
            .height(ui::Length::fill());
    // An empty optional from import_notice_dialog leaves the content without a dialog over it.
    auto with_notice =
        EqFiltersElements::modal(std::move(content), import_notice_dialog(editor.import_notice))
            .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
            .width(ui::Length::fill())
            .height(ui::Length::fill());
    // Each toast carries its own id into DismissToast, so closing one leaves the others in place.
    return with_toasts<EqFiltersMessage>(
        std::move(with_notice), editor.toasts,
        [](const app::ToastId& id) { return EqFiltersMessage(eq_filters::DismissToast{id}); });
}

ui::Element<EqFiltersMessage>
eq_filters_editor_view(const EqFiltersEditor& editor, bool supports_disabled_filters,
                       std::size_t maximum, const std::shared_ptr<chart::ChartStore>& chart,
                       const chart::ChartOptions& options,
                       const std::optional<chart::EqStabilityReport>& report) {
    return eq_filters_editor_view(editor, maximum, chart, options, report,
                                  eq_cards_shown(editor, supports_disabled_filters, report));
}

} // namespace merovane::filter_editor
