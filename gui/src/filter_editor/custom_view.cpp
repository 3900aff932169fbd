/*
 * Builds the editor for a filter made of custom second-order sections: a row of numbered tabs on
 * top of a panel with the selected section's coefficients, followed by an undo/apply row while
 * edits are outstanding. The view keeps no state; it reads CustomParams and describes each
 * possible change as a CustomMessage attached to a button or field. params.current links the
 * parts, since it chooses both the highlighted tab and the section whose fields are shown. When it
 * lies past the end, no tab is highlighted, the panel has no fields and the delete button has no
 * action.
 */
#include "gui/filter_editor/custom_view.h"

#include <array>
#include <string>
#include <vector>

namespace merovane::filter_editor {

namespace {

using CustomElements = ui::Elements<CustomMessage>;

// The labels are paired with a section's coefficients by position, so this order must match the
// one used when sections are filled and when they are turned back into dsp sections.
constexpr std::array<const char*, 5> coefficient_labels{"b0:", "b1:", "b2:", "a1:", "a2:"};

StyledButton tab(std::string label, ButtonLook look) {
    StyledButton b;
    b.label = std::move(label);
    b.width = 20;
    b.padding = ui::Padding::all(4);
    b.look = look;
    return b;
}

ui::Element<CustomMessage> section_selector(const filter_import::CustomParams& params) {
    const std::size_t count = params.sections.size();
    const bool current_exists = params.current < count;
    std::vector<ui::Element<CustomMessage>> tabs;
    // A filter may hold more sections than max_custom_sections; the extra ones get no tab here but
    // stay in the data.
    for (std::size_t i = 0; i < count && i < max_custom_sections; ++i) {
        StyledButton b =
            tab(std::to_string(i + 1),
                i == params.current ? ButtonLook::SelectedTab : ButtonLook::UnselectedTab);
        b.on_press = std::any(CustomMessage(custom::SelectSection{static_cast<std::uint8_t>(i)}));
        tabs.push_back(styled_button<CustomMessage>(std::move(b)).key("tab-" + std::to_string(i)));
    }
    if (count < max_custom_sections) {
        StyledButton add = tab("+", ButtonLook::UnselectedTab);
        add.on_press = std::any(CustomMessage(custom::AddSection{}));
        tabs.push_back(control_tooltip<CustomMessage>(styled_button<CustomMessage>(std::move(add)),
                                                      "Add a new second order section")
                           .key("add-section"));
    }
    // The last remaining section cannot be deleted from here. With one section and current 0 the
    // count test fails; with three sections and current 3 the existence test fails.
    const bool deletable = count >= 2 && current_exists;
    StyledButton del = tab("×", deletable ? ButtonLook::SelectedTab : ButtonLook::UnselectedTab);
    del.height = 23;
    if (deletable)
        del.on_press = std::any(CustomMessage(custom::DeleteSection{params.current}));
    tabs.push_back(control_tooltip<CustomMessage>(styled_button<CustomMessage>(std::move(del)),
                                                  "Delete current section")
                       .key("delete-section"));
    return CustomElements::container(CustomElements::row(std::move(tabs)).spacing(0))
        .width(ui::Length::fill())
        .align_x(ui::Align::End);
}

ui::Element<CustomMessage> coefficient_panel(const filter_import::CustomParams& params) {
    auto rows = CustomElements::column().spacing(4);
    if (params.current < params.sections.size()) {
        const auto& section = params.sections[params.current];
        const ui::Color text =
            button_colors(ButtonLook::SelectedTab, gui_widget::Theme::dark(), false, false).text;
        for (std::size_t c = 0; c < section.coefficients.size(); ++c) {
            // The callback outlives this loop iteration, so it captures the section and
            // coefficient numbers by value. An edit is then addressed to the section the field was
            // built for.
            const auto s = params.current;
            const auto index = static_cast<std::uint8_t>(c);
            auto field = coefficient_field<CustomMessage>(
                section.coefficients[c], [s, index](std::string text) {
                    return CustomMessage(custom::EditCoefficient{s, index, std::move(text)});
                });
            rows.push(CustomElements::row(
                          {CustomElements::text(coefficient_labels[c])
                               .color(text)
                               .width(ui::Length::portion(1)),
                           CustomElements::container(field.key("coefficient-" + std::to_string(c)))
                               .width(ui::Length::portion(2))})
                          .align_y(ui::Align::Center)
                          .width(ui::Length::fill()));
        }
    }
    return CustomElements::container(rows.width(ui::Length::fill()))
        .padding(ui::Padding::xy(10, 12))
        .style(coefficient_panel_style())
        .width(ui::Length::fill());
}

} // namespace

ui::ContainerStyle coefficient_panel_style() {
    ui::ContainerStyle s;
    s.background = ui::Color{1.0F, 1.0F, 1.0F, 0.1F};
    s.radius = 4;
    return s;
}

ui::Element<CustomMessage> custom_params_view(const filter_import::CustomParams& params) {
    // The tabs sit on the panel: no gap between them.
    auto column = CustomElements::column(
        {CustomElements::column({section_selector(params), coefficient_panel(params)})
             .width(ui::Length::fill())});
    if (custom_sections_modified(params.sections)) {
        // Undo is offered for any modification, but apply stays empty until every section is
        // valid, so invalid input can be reverted but not applied.
        std::optional<CustomMessage> apply;
        if (custom_sections_valid(params.sections))
            apply = CustomMessage(custom::ApplyChanges{});
        column.push(undo_apply_row<CustomMessage>(CustomMessage(custom::UndoChanges{}), apply));
    } else {
        // An empty full-width container takes the place of the undo/apply row, so the column has
        // two children in both cases.
        column.push(CustomElements::container(CustomElements::space()).width(ui::Length::fill()));
    }
    return column.spacing(7).width(ui::Length::fill());
}

} // namespace merovane::filter_editor
