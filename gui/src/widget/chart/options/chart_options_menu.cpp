/*
 * Builds a chart's option controls: a reset-view button, a gear chip whose pop-up holds toggles,
 * and two chips for choosing the frequency and magnitude range. Nothing here changes options in
 * place. chart_options_menu copies the current ChartOptions, alters one field and puts the copy
 * into the event a press emits, while a frequency range goes out as an event of its own. The
 * events are fixed when the tree is built, so it must be built anew from the changed options
 * before the next press. The style functions at the end turn widget status into colours.
 */
#include "gui/widget/chart/options/chart_options_menu.h"

#include "gui_widget/overlay_button_widget.h"
#include "gui_widget/tooltip.h"

#include <cmath>
#include <vector>

namespace merovane::chart {

namespace {

ui::ContainerStyle box_style(ui::Color background, std::optional<ui::Color> border = std::nullopt,
                             double border_width = 0, double radius = 0) {
    ui::ContainerStyle style;
    style.background = background;
    style.border_color = border;
    style.border_width = border_width;
    style.radius = radius;
    return style;
}

using E = ui::Elements<ChartOptionsEvent>;

const ui::Color text_colour = ui::Color::rgb8(255, 255, 255);
const ui::Color weak_background = ui::Color::rgb8(70, 70, 70);
const char* const icons = "icons";

// Multiplies the alpha the colour already has rather than setting it, so a translucent colour
// becomes fainter still. The colour is taken by value, which leaves shared constants such as
// text_colour unchanged.
ui::Color scaled_alpha(ui::Color c, float k) {
    c.a *= k;
    return c;
}

// The shared tip box below the element after 500 ms. The toolkit's own
// tooltip layer, so the overlay buttons inside stay in this control's tree.
OptionsElement with_tooltip(OptionsElement element, std::string text) {
    gui_widget::TooltipConfig below;
    below.delay = std::chrono::milliseconds(500);
    below.gap = 4;
    below.position = gui_widget::TooltipPosition::Bottom;
    return gui_widget::tooltip<ChartOptionsEvent>(std::move(element), std::move(text), below);
}

ui::ButtonStyle menu_item_style(const ui::Theme&, ui::WidgetStatus status) {
    ui::ButtonStyle s;
    s.text = text_colour;
    if (status == ui::WidgetStatus::Hovered || status == ui::WidgetStatus::Pressed)
        s.background = weak_background;
    s.radius = 4;
    return s;
}

// Common look of the gear and the two range chips. Callers adjust the returned record afterwards:
// the gear sets its font and text size, the range chips set close_on_content_click.
gui_widget::OverlayButtonRecord chip(std::string label, std::vector<std::string> labels,
                                     bool chevron) {
    gui_widget::OverlayButtonRecord r;
    r.label = std::move(label);
    r.width_labels = std::move(labels);
    // The divider in chart_options_menu is 19.5 high to match this line height; change both
    // together.
    r.text_line_height = gui_widget::LineHeightSpec::absolute(19.5);
    r.padding = {5, 8, 5, 8};
    r.spacing = 6;
    r.popup_gap = 4;
    r.show_chevron = chevron;
    r.popup_side = gui_widget::PopupSide::Below;
    r.popup_align = gui_widget::PopupAlign::Start;
    r.style = chip_style;
    return r;
}

// One choice of a chip's pop-up: a check column and the label.
OptionsElement choice_button(const std::string& label, bool checked, ChartOptionsEvent event) {
    // The column keeps its fixed width of 12 even when the mark is empty, so checked and unchecked
    // labels start at the same place.
    auto check = E::text(checked ? "\u2713" : "").font(icons).size(12).width(ui::Length::fixed(12));
    auto row = E::row({check, E::text(label)}).spacing(8).align_y(ui::Align::Center);
    return E::button(row)
        .on_press(event)
        .style(menu_item_style)
        .padding({6, 12, 6, 12})
        .width(ui::Length::fill())
        .key(label);
}

OptionsElement choice_list(std::string id, const std::vector<OptionsElement>& buttons) {
    auto column = E::column();
    for (const OptionsElement& b : buttons)
        column.push(b);
    return E::container(column.width(ui::Length::fill()))
        .padding({6, 1, 6, 1})
        .width(ui::Length::fixed(150))
        .style(options_popup_style())
        .key(std::move(id));
}

} // namespace

// Compares with a relative tolerance of one part in 100000, because bounds that have gone through
// log, exp and float seldom come back exactly equal. For a home.hi of 48000 the view may differ by
// about 0.48. A NaN bound fails the comparison and counts as away from home, which leaves the
// reset button usable.
bool view_at_home(FrequencyRange range, bool rate_flag, float view_lo, float view_hi) {
    const Bounds home = frequency_range_bounds(range, rate_flag);
    return std::fabs(view_lo - home.lo) <= home.lo * 0.00001F &&
           std::fabs(view_hi - home.hi) <= home.hi * 0.00001F;
}

// emit is the complete option set as it should be after the toggle, with the flip already made by
// the caller. The row and its checkbox send the same event, and the checkbox's own bool is
// therefore ignored. checked must be the state before the flip, or the box would show the wrong
// value.
OptionsElement chart_option_item(std::string label, bool checked, ChartOptions emit) {
    const ChartOptionsEvent event = ChartOptionsEvent::options_changed(emit);
    auto row = E::row({E::text(label).width(ui::Length::fill()),
                       E::checkbox("", checked).on_toggle([event](bool) { return event; })})
                   .spacing(8)
                   .align_y(ui::Align::Center)
                   .width(ui::Length::fill());
    return E::mouse_area(row).on_press(event).key(std::move(label));
}

// Lays out reset button, gear, divider, frequency chip and magnitude chip in one row. view_lo and
// view_hi serve only to decide whether the view is at home; rate_flag affects that test and the
// frequency labels.
OptionsElement chart_options_menu(const ChartOptions& options, EditorType editor, bool rate_flag,
                                  float view_lo, float view_hi) {
    // Reset view: hidden but keeping its place while the view is at home.
    const bool home = view_at_home(options.range, rate_flag, view_lo, view_hi);
    auto reset = E::button("\u2302")
                     .font(icons)
                     .size(16)
                     .padding({5, 8, 5, 8})
                     .style(reset_view_button_style);
    // Without a press handler the button counts as disabled, and reset_view_button_style then
    // draws its glyph with zero alpha. That hides it while its size still holds the place in the
    // row.
    if (!home)
        reset.on_press(ChartOptionsEvent::reset_view());
    OptionsElement reset_view = E::container(reset).key("chart-reset-view");
    // The tip is left off at home, so that no text pops up over a button that can't be seen.
    if (!home)
        reset_view = with_tooltip(reset_view, "Reset view (or double-click the chart)");

    // The options pop-up.
    ChartOptions chain = options;
    chain.show_chain = !options.show_chain;
    const ChartOptionsEvent chain_event = ChartOptionsEvent::options_changed(chain);
    auto help =
        with_tooltip(E::mouse_area(E::container(E::text("?").size(12)).padding({0, 3, 3, 3})),
                     "Display the complete signal chain with all DSP applied for this channel");
    // The label, the space beside it and the checkbox all send chain_event, so nearly the whole
    // row toggles. The question mark stands outside those press areas and only shows its tip.
    auto chain_row =
        E::row({E::row({E::mouse_area(E::text("Signal chain")).on_press(chain_event), help}),
                E::mouse_area(E::row({E::horizontal_space(),
                                      E::checkbox("", options.show_chain)
                                          .on_toggle([chain_event](bool) { return chain_event; })})
                                  .spacing(12)
                                  .align_y(ui::Align::Center)
                                  .width(ui::Length::fill()))
                    .on_press(chain_event)})
            .align_y(ui::Align::Center)
            .width(ui::Length::fill())
            .key("Signal chain");
    ChartOptions phase = options;
    phase.show_phase = !options.show_phase;
    auto toggles =
        E::column({chain_row, chart_option_item("Show phase", options.show_phase, phase)})
            .spacing(10)
            .width(ui::Length::fill());
    // A Fir editor gets no such toggle, but show_all_traces still travels unchanged in the copies
    // that the other controls emit.
    if (editor != EditorType::Fir) {
        ChartOptions all = options;
        all.show_all_traces = !options.show_all_traces;
        toggles.push(chart_option_item("Show all filter traces", options.show_all_traces, all));
    }
    // Of the current choices only show_chain is passed on to default_chart_options; the rest play
    // no part in the new set.
    auto defaults = E::button("Reset to defaults")
                        .on_press(ChartOptionsEvent::reset_to_defaults(
                            default_chart_options(editor, options.show_chain)))
                        .style(menu_item_style)
                        .padding({6, 12, 6, 12})
                        .width(ui::Length::fill());
    // The rule lies beside the toggles' padded container, not in it, so their padding does not
    // shorten the line.
    auto rule = E::container(E::space(ui::Length::fill(), ui::Length::fixed(1)))
                    .style(box_style(ui::Color::rgb8(102, 102, 102)))
                    .width(ui::Length::fill());
    auto popup =
        E::container(
            E::column({E::container(toggles).padding({0, 12, 0, 12}).width(ui::Length::fill()),
                       rule, defaults})
                .spacing(6)
                .width(ui::Length::fill()))
            .padding({12, 1, 6, 1})
            .width(ui::Length::fixed(210))
            .style(options_popup_style())
            .key("chart-options-menu");
    gui_widget::OverlayButtonRecord gear = chip("\u2699", {}, false);
    gear.font_family = icons;
    gear.text_size = 16;
    auto options_button =
        with_tooltip(E::container(gui_widget::overlay_button<ChartOptionsEvent>(gear, popup))
                         .key("chart-options-button"),
                     "Chart options");

    // Divider: a rule of one pixel the height of a chip's line. The padded
    // box sizes to its content: a container would take the rule's width.
    auto divider =
        E::container(E::container(E::space(ui::Length::fixed(1), ui::Length::fixed(19.5)))
                         .style(divider_style(text_colour)))
            .padding({0, 6, 0, 6})
            .width(ui::Length::shrink())
            .height(ui::Length::shrink());

    // Frequency range.
    std::vector<OptionsElement> ranges;
    // The same strings label the buttons and go to chip() as width_labels, so the chip knows each
    // text it may have to show.
    std::vector<std::string> range_labels;
    for (const FrequencyRange r : {FrequencyRange::Low, FrequencyRange::Full}) {
        range_labels.push_back(frequency_range_label(r, rate_flag));
        // This event carries just the range, not a full ChartOptions, so the receiver has to merge
        // it with the options it holds.
        ranges.push_back(choice_button(range_labels.back(), r == options.range,
                                       ChartOptionsEvent::range_changed(r)));
    }
    gui_widget::OverlayButtonRecord range_chip =
        chip(frequency_range_label(options.range, rate_flag), range_labels, true);
    // A range is a single choice, so one click in the list finishes the job and closes the pop-up.
    // The gear does not request this, as several toggles may be wanted in one visit.
    range_chip.close_on_content_click = true;
    auto range = with_tooltip(E::container(gui_widget::overlay_button<ChartOptionsEvent>(
                                               range_chip, choice_list("chart-range-menu", ranges)))
                                  .key("chart-range-chip"),
                              "Frequency range");

    // Magnitude range.
    std::vector<OptionsElement> magnitudes;
    std::vector<std::string> magnitude_labels;
    for (const MagnitudeRange m :
         {MagnitudeRange::Fine, MagnitudeRange::Standard, MagnitudeRange::Wide}) {
        // A fresh copy for each choice, taken from options, so that one button's magnitude never
        // leaks into the next button's event.
        ChartOptions picked = options;
        picked.magnitude = m;
        // The unit is added here and again for the chip's own label below; keep the two alike so
        // the closed chip reads the same as its list entry.
        magnitude_labels.push_back(std::string(magnitude_range_label(m)) + " dB");
        magnitudes.push_back(choice_button(magnitude_labels.back(), m == options.magnitude,
                                           ChartOptionsEvent::options_changed(picked)));
    }
    gui_widget::OverlayButtonRecord magnitude_chip =
        chip(std::string(magnitude_range_label(options.magnitude)) + " dB", magnitude_labels, true);
    magnitude_chip.close_on_content_click = true;
    auto magnitude = with_tooltip(
        E::container(gui_widget::overlay_button<ChartOptionsEvent>(
                         magnitude_chip, choice_list("chart-magnitude-menu", magnitudes)))
            .key("chart-magnitude-chip"),
        "Magnitude range");

    return E::container(E::row({reset_view, options_button, divider, range, magnitude})
                            .spacing(2)
                            .align_y(ui::Align::Center))
        .padding({5, 0, 5, 0});
}

// Takes its colours from the theme, unlike the pop-up and menu item styles, which use fixed ones.
// In the Active state no background is set and the text is slightly faded.
gui_widget::OverlayButtonStyle chip_style(const gui_widget::Theme& theme,
                                          gui_widget::OverlayButtonStatus status) {
    gui_widget::OverlayButtonStyle s;
    const ui::Color text = theme.base().text;
    if (status == gui_widget::OverlayButtonStatus::Active) {
        s.text_color = scaled_alpha(text, 0.9F);
    } else {
        s.background = theme.extended().shade(gui_widget::Shade::S10).color;
        s.text_color = text;
    }
    s.border.radius = gui_widget::Radii::all(4);
    return s;
}

// The Disabled case does the hiding that chart_options_menu relies on: zero alpha makes the glyph
// invisible without removing it from the layout. Giving it a visible colour would show a dead
// button at home.
ui::ButtonStyle reset_view_button_style(const ui::Theme&, ui::WidgetStatus status) {
    ui::ButtonStyle s;
    s.radius = 4;
    switch (status) {
    case ui::WidgetStatus::Hovered:
    case ui::WidgetStatus::Pressed:
        s.background = weak_background;
        s.text = text_colour;
        break;
    case ui::WidgetStatus::Disabled:
        s.text = scaled_alpha(text_colour, 0.0F);
        break;
    default:
        s.text = scaled_alpha(text_colour, 0.9F);
        break;
    }
    return s;
}

// Shared by the options pop-up and both choice lists. Its fixed dark background goes with the
// white text_colour, so change them together.
ui::ContainerStyle options_popup_style() {
    ui::ContainerStyle style =
        box_style(ui::Color::rgb8(40, 40, 40), ui::Color::rgb8(102, 102, 102), 1, 5);
    style.shadow = ui::Shadow{ui::Color::rgb8(0, 0, 0), 0, 0, 16};
    // A pop-up lies over the window, outside the boxes whose text colour
    // its texts would otherwise take.
    style.text = text_colour;
    return style;
}

// Derives the line from the caller's text colour at a fifth of its alpha, which keeps it weaker
// than the texts beside it.
ui::ContainerStyle divider_style(ui::Color text) {
    return box_style(scaled_alpha(text, 0.2F));
}

} // namespace merovane::chart
