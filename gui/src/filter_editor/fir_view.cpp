/*
 * Builds the FIR pane: a chart above a card that holds the coefficient text, the tap count, the
 * enabled switch and the action buttons, with toasts around the whole. The functions read the
 * editor and change nothing; user actions come back as FirEditorMessage values for
 * fir_editor_update. The parse result in working decides between a tap count, a length warning and
 * an error line. Predicates such as fir_can_apply decide which actions are offered.
 */
#include "gui/filter_editor/fir_view.h"

#include "gui/dialogs/dialog_look.h"
#include "gui/filter_editor/coefficient_text_editor.h"
#include "gui/filter_editor/editor_chart.h"
#include "gui/filter_editor/filter_card.h"
#include "gui/filter_editor/pane_toasts.h"
#include "gui/screen/telemetry/text_formats.h"
#include "gui_widget/style.h"
#include "ui/style.h"

namespace merovane::filter_editor {
namespace {

using FirElements = ui::Elements<FirEditorMessage>;

// The window is dark: texts take the dark theme's text colour.
const ui::Color text_colour = gui_widget::Theme::dark().base().text;

// Text that does not parse is never too long, so the length warning and the error line do not
// appear together.
bool too_long(const FirEditor& editor, std::size_t max_taps) {
    const auto* list = std::get_if<std::vector<double>>(&editor.working);
    return list && list->size() > max_taps;
}

ui::Element<FirEditorMessage> warning_glyph() {
    return FirElements::text("\u26A0").font("icons").size(12).color(warning_colour);
}

ui::Element<FirEditorMessage> button(std::string label, std::optional<FirEditorMessage> message) {
    // The toolkit's own button, as on the EQ pane: the platform's light
    // default would stand out on the dark card.
    auto b = FirElements::button(std::move(label))
                 .padding(ui::Padding::xy(5, 10))
                 .width(ui::Length::fill())
                 .style(ui::primary_button);
    // Without a message on_press is not set, so a press has nothing to send.
    if (message)
        b = b.on_press(std::move(*message));
    return b;
}

} // namespace

// Counts the typed list and not the committed one, so the number follows the typing. Twelve values
// with a limit of 512 read "12 out of 512 taps used", and text that does not parse shows a dash.
std::string fir_taps_text(const FirEditor& editor, std::size_t max_taps) {
    const auto* list = std::get_if<std::vector<double>>(&editor.working);
    const std::string used = list ? screen::telemetry::format_thousands(list->size()) : "-";
    return used + " out of " + screen::telemetry::format_thousands(max_taps) + " taps used";
}

ui::Element<FirEditorMessage>
fir_editor_card(const FirEditor& editor, bool supports_disabled_filters, std::size_t max_taps) {
    const auto* error = std::get_if<FirErrorLine>(&editor.working);
    // Either problem marks the text area; the lines below it tell the user which one it is.
    const bool warn = error != nullptr || too_long(editor, max_taps);
    // Each edit sends the whole text, which fir_editor_update then parses again.
    ui::Element<FirEditorMessage> text = coefficient_text_editor<FirEditorMessage>(
        editor.text, warn, [](std::string t) { return FirEditorMessage(fir::Edit{std::move(t)}); });
    // A filling layer is stacked over the text to dim it while the filter is off. Units that
    // cannot disable a filter never get this layer, whatever the switch holds.
    if (supports_disabled_filters && !editor.committed_enabled)
        text = FirElements::stack(
            {text,
             FirElements::container(FirElements::space(ui::Length::fill(), ui::Length::fill()))
                 .width(ui::Length::fill())
                 .height(ui::Length::fill())
                 .style(dimmed_style())});
    auto count = FirElements::row({}).spacing(6).align_y(ui::Align::Center);
    if (too_long(editor, max_taps))
        count = count.push(warning_glyph());
    count =
        count.push(FirElements::text(fir_taps_text(editor, max_taps)).size(12).color(text_colour));
    auto left = FirElements::column({text, count}).spacing(6).width(ui::Length::fill());
    // The line number comes from the failed parse. The tap count above shows a dash at the same
    // time.
    if (error)
        left = left.push(
            FirElements::row(
                {warning_glyph(), FirElements::text("Error on line " + std::to_string(error->line))
                                      .size(12)
                                      .color(text_colour)})
                .spacing(6)
                .align_y(ui::Align::Center));

    // The fixed width leaves the rest to the text column: 400 for the card, less 32 of padding, 32
    // of spacing and 135 here, gives 201.
    auto right = FirElements::column({})
                     .spacing(10)
                     .width(ui::Length::fixed(135))
                     .height(ui::Length::fill());
    // The switch shows the committed state, and toggling it takes effect without Apply.
    if (supports_disabled_filters)
        right = right.push(
            FirElements::checkbox("Enabled", editor.committed_enabled).on_toggle([](bool on) {
                return FirEditorMessage(fir::SetEnabled{on});
            }));
    // Takes up the free height, which pushes the buttons to the bottom of the card.
    right = right.push(FirElements::vertical_space());
    auto actions = FirElements::column({}).spacing(10).width(ui::Length::fill());
    // Undo is left out altogether when there is nothing to revert, whereas Clear and Apply stay in
    // place without a message.
    if (fir_can_undo(editor))
        actions = actions.push(hint_tooltip<FirEditorMessage>(
            button("Undo Changes", FirEditorMessage(fir::UndoChanges{})),
            "Revert back to the original filter which is currently stored on the DSP.",
            HintSide::Right));
    // Depends on the committed taps: typed text over an empty committed filter does not enable
    // Clear.
    actions = actions.push(hint_tooltip<FirEditorMessage>(
        button("Clear Filter", editor.committed->empty()
                                   ? std::nullopt
                                   : std::optional<FirEditorMessage>(fir::Clear{})),
        "Remove the current filter from this channel.", HintSide::Right));
    // Carries a message at all times, because fir_editor_update ignores it while another import is
    // running.
    actions = actions.push(button("Import...", FirEditorMessage(fir::Import{})));
    // Apply needs a list that parsed, fits the limit and differs from the committed taps. The
    // style set here replaces the one from button().
    auto apply = button("Apply", fir_can_apply(editor, max_taps)
                                     ? std::optional<FirEditorMessage>(fir::Apply{})
                                     : std::nullopt)
                     .style(screen::modal::confirm_button_style);
    right = right.push(FirElements::column(
                           {actions, horizontal_rule<FirEditorMessage>(),
                            hint_tooltip<FirEditorMessage>(apply,
                                                           "Apply the current coefficients to this "
                                                           "channel.",
                                                           HintSide::Right)})
                           .spacing(16)
                           .width(ui::Length::fill()));

    // The size is fixed, so the card does not jump when the error line or the Undo button comes
    // and goes.
    return FirElements::container(FirElements::row({left, right})
                                      .spacing(32)
                                      .padding(ui::Padding::all(16))
                                      .width(ui::Length::fixed(400))
                                      .height(ui::Length::fixed(350)))
        .style(card_style());
}

ui::Element<FirEditorMessage> fir_editor_view(const FirEditor& editor,
                                              bool supports_disabled_filters, std::size_t max_taps,
                                              const std::shared_ptr<chart::ChartStore>& chart,
                                              const chart::ChartOptions& options) {
    // Changed options travel as a message too, and fir_editor_update passes them to its caller in
    // the result. A view change is sent as well but alters no editor state.
    auto chart_area = chart::editor_chart<FirEditorMessage>(
        chart, options, chart::EditorType::Fir,
        [](chart::ChartOptions o) { return FirEditorMessage(fir::ChartOptions{o}); },
        FirEditorMessage(fir::ChartViewChanged{}));
    auto pane = FirElements::column(
                    {chart_area, fir_editor_card(editor, supports_disabled_filters, max_taps)})
                    .spacing(24)
                    .align_x(ui::Align::Center)
                    .width(ui::Length::fill())
                    .height(ui::Length::fill());
    // The toasts wrap the complete pane rather than the card. Dismissing one sends its id, so the
    // right toast goes even if others came or went meanwhile.
    return with_toasts<FirEditorMessage>(
        std::move(pane), editor.toasts,
        [](const app::ToastId& id) { return FirEditorMessage(fir::DismissToast{id}); });
}

} // namespace merovane::filter_editor
