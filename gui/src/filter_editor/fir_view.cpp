#include "gui/filter_editor/fir_view.h"

#include "gui/filter_editor/coefficient_text_editor.h"
#include "gui/filter_editor/editor_chart.h"
#include "gui/filter_editor/filter_card.h"
#include "gui/filter_editor/pane_toasts.h"
#include "gui/screen/telemetry/text_formats.h"
#include "ui/style.h"

namespace merovane::filter_editor {
namespace {

using Msg = FirEditorMessage;
using E = ui::Elements<Msg>;

bool too_long(const FirEditor& editor, std::size_t max_taps) {
    const auto* list = std::get_if<std::vector<double>>(&editor.working);
    return list && list->size() > max_taps;
}

ui::Element<Msg> warning_glyph() {
    return E::text("\u26A0").font("icons").size(12).color(warning_colour);
}

ui::Element<Msg> button(std::string label, std::optional<Msg> message) {
    auto b = E::button(std::move(label)).padding(ui::Padding::xy(5, 10)).width(ui::Length::fill());
    if (message)
        b = b.on_press(std::move(*message));
    return b;
}

} // namespace

std::string fir_taps_text(const FirEditor& editor, std::size_t max_taps) {
    const auto* list = std::get_if<std::vector<double>>(&editor.working);
    const std::string used = list ? screen::telemetry::format_thousands(list->size()) : "-";
    return used + " out of " + screen::telemetry::format_thousands(max_taps) + " taps used";
}

ui::Element<Msg> fir_editor_card(const FirEditor& editor, bool supports_disabled_filters,
                                 std::size_t max_taps) {
    const auto* error = std::get_if<FirErrorLine>(&editor.working);
    const bool warn = error != nullptr || too_long(editor, max_taps);
    ui::Element<Msg> text = coefficient_text_editor<Msg>(
        editor.text, warn, [](std::string t) { return Msg(fir::Edit{std::move(t)}); });
    if (supports_disabled_filters && !editor.committed_enabled)
        text = E::stack({text, E::container(E::space(ui::Length::fill(), ui::Length::fill()))
                                   .width(ui::Length::fill())
                                   .height(ui::Length::fill())
                                   .style(dimmed_style())});
    auto count = E::row({}).spacing(6).align_y(ui::Align::Center);
    if (too_long(editor, max_taps))
        count = count.push(warning_glyph());
    count = count.push(E::text(fir_taps_text(editor, max_taps)).size(12));
    auto left = E::column({text, count}).spacing(6).width(ui::Length::fill());
    if (error)
        left = left.push(E::row({warning_glyph(),
                                 E::text("Error on line " + std::to_string(error->line)).size(12)})
                             .spacing(6)
                             .align_y(ui::Align::Center));

    auto right = E::column({}).spacing(10).width(ui::Length::fixed(135)).height(ui::Length::fill());
    if (supports_disabled_filters)
        right = right.push(E::checkbox("Enabled", editor.committed_enabled).on_toggle([](bool on) {
            return Msg(fir::SetEnabled{on});
        }));
    right = right.push(E::vertical_space());
    auto actions = E::column({}).spacing(10).width(ui::Length::fill());
    if (fir_can_undo(editor))
        actions = actions.push(hint_tooltip<Msg>(
            button("Undo Changes", Msg(fir::UndoChanges{})),
            "Revert back to the original filter which is currently stored on the DSP.",
            HintSide::Right));
    actions = actions.push(hint_tooltip<Msg>(
        button("Clear Filter",
               editor.committed->empty() ? std::nullopt : std::optional<Msg>(fir::Clear{})),
        "Remove the current filter from this channel.", HintSide::Right));
    actions = actions.push(button("Import...", Msg(fir::Import{})));
    auto apply = button("Apply", fir_can_apply(editor, max_taps) ? std::optional<Msg>(fir::Apply{})
                                                                 : std::nullopt)
                     .style(ui::primary_button);
    right = right.push(E::column({actions, horizontal_rule<Msg>(),
                                  hint_tooltip<Msg>(apply,
                                                    "Apply the current coefficients to this "
                                                    "channel.",
                                                    HintSide::Right)})
                           .spacing(16)
                           .width(ui::Length::fill()));

    return E::container(E::row({left, right})
                            .spacing(32)
                            .padding(ui::Padding::all(16))
                            .width(ui::Length::fixed(400))
                            .height(ui::Length::fixed(350)))
        .style(card_style());
}

ui::Element<Msg> fir_editor_view(const FirEditor& editor, bool supports_disabled_filters,
                                 std::size_t max_taps, chart::ChartStore& chart,
                                 const chart::ChartOptions& options) {
    auto chart_area = chart::editor_chart<Msg>(
        chart, options, chart::EditorType::Fir,
        [](chart::ChartOptions o) { return Msg(fir::ChartOptions{o}); },
        Msg(fir::ChartViewChanged{}));
    auto pane =
        E::column({chart_area, fir_editor_card(editor, supports_disabled_filters, max_taps)})
            .spacing(24)
            .align_x(ui::Align::Center)
            .width(ui::Length::fill())
            .height(ui::Length::fill());
    return with_toasts<Msg>(std::move(pane), editor.toasts,
                            [](const app::ToastId& id) { return Msg(fir::DismissToast{id}); });
}

} // namespace merovane::filter_editor
