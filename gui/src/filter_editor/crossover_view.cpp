/*
 * Builds the two crossover cards, high pass and low pass, from their editor states. A card stacks
 * a title with stability mark, a shape list, the rows for the chosen shape and, where filters can
 * be disabled, an enable checkbox. The view holds no state: each control produces a message tagged
 * with its side, and the next view is built from the updated editor. Value ranges and option lists
 * here must agree with the limits the editor and its update function enforce.
 */
#include "gui/filter_editor/crossover_view.h"

#include "gui/filter_editor/filter_card.h"
#include "gui/filter_editor/parameter_rows.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"

#include <chrono>

namespace merovane::filter_editor {
namespace {

using CrossoverElements = ui::Elements<CrossoverMessage>;
using Shape = CrossoverEditorShape;

// The messages of one side's controls.
struct SideMessages {
    // Held by value and copied into callbacks, which run long after the view function has
    // returned.
    CrossoverSide side;
    [[nodiscard]] CrossoverMessage operator()(CrossoverPayload p) const {
        return CrossoverMessage{side, std::move(p)};
    }
    // Payload picks which spin box a change belongs to, for example Ripple or Frequency, as the
    // SpinBoxChange itself does not say.
    template <class Payload>
    [[nodiscard]] std::function<CrossoverMessage(SpinBoxChange)> change() const {
        // Copies the side instead of capturing this, because the SideMessages object may be gone
        // when the callback runs.
        return [side = side](SpinBoxChange c) {
            return CrossoverMessage{side, Payload{std::move(c)}};
        };
    }
};

// The slope and normalisation lists fill their rows (the shape list keeps
// its own width).
template <class T, class Text, class Select>
ui::Element<CrossoverMessage> pick_list(std::vector<T> options, T selected, Text text,
                                        Select select) {
    // Options are plain values such as order bytes; text turns one into its label and select into
    // the message sent when it is picked.
    auto record = gui_widget::make_pick_list<T>(std::move(options), selected, text, select);
    record.padding = ui::Padding::xy(5, 10);
    record.width = ui::Length::fill();
    return gui_widget::placed_widget<gui_widget::PickListCore, CrossoverMessage>(std::move(record))
        .width(ui::Length::fill());
}

ui::Element<CrossoverMessage> frequency_row(const SpinBoxValue& box, SideMessages m) {
    // The tooltip repeats the bounds of crossover_frequency_box, 100 to 400000 tenths of a hertz;
    // change both together.
    return labelled_row<CrossoverMessage>(
        "Frequency (Hz):", range_tooltip_spin_box<CrossoverMessage>(
                               box, m.change<crossover::Frequency>(), "10.0 to 40,000Hz"));
}

ui::Element<CrossoverMessage> order_row(std::uint8_t order, SideMessages m) {
    // Listed from 7 down to 0, so the steepest slope, "48dB/Oct", comes first and "6dB/Oct" last.
    // The values are the stored orders, not list positions.
    return labelled_row<CrossoverMessage>(
        "Slope:", pick_list<std::uint8_t>(
                      {7, 6, 5, 4, 3, 2, 1, 0}, order,
                      [](std::uint8_t o) { return std::string(crossover_order_label(o)); },
                      [m](std::uint8_t o) { return std::any(m(crossover::SetOrder{o})); }));
}

// A label with its "?" explanation.
ui::Element<CrossoverMessage> hinted_label(std::string label, std::string hint) {
    auto marker = CrossoverElements::text("?").size(12).color(ui::Color{1, 1, 1, 0.7F});
    // Starts from the shared tooltip settings and overrides just the delay and the gap for the "?"
    // marker.
    auto config = control_tooltip_config();
    config.delay = std::chrono::milliseconds(500);
    config.gap = 4;
    return CrossoverElements::container(
               CrossoverElements::row(
                   {CrossoverElements::text(std::move(label)),
                    control_tooltip<CrossoverMessage>(marker, std::move(hint), config)})
                   .spacing(4)
                   .align_y(ui::Align::Center))
        .width(ui::Length::fill());
}

ui::Element<CrossoverMessage> hinted_row(std::string label, std::string hint,
                                         ui::Element<CrossoverMessage> control) {
    // Label and control are both moved in, so the row owns them.
    return CrossoverElements::row(
               {hinted_label(std::move(label), std::move(hint)), std::move(control)})
        .align_y(ui::Align::Center)
        .width(ui::Length::fill());
}

} // namespace

ui::Color crossover_side_colour(CrossoverSide side) {
    // Chart colour 0 belongs to high pass and 1 to low pass, so a card's swatch uses the colour of
    // that side's trace.
    return trace_colour(chart::crossover_colour(side == CrossoverSide::HighPass ? 0 : 1));
}

// Returns the rows for the chosen shape only, reading that shape's own values. Shape None gives an
// empty column, which leaves the shape list as the card's sole setting.
ui::Element<CrossoverMessage> crossover_editor_view(const CrossoverEditor& e, CrossoverSide side) {
    const SideMessages m{side};
    auto rows = CrossoverElements::column({}).spacing(12).width(ui::Length::fill());
    switch (e.shape) {
    case Shape::None:
        break;
    case Shape::Bessel:
        rows = rows.push(frequency_row(e.bessel.frequency, m)).push(order_row(e.bessel.order, m));
        // Options 0 and 1 are the stored bits, the same two values that the update function
        // accepts.
        rows = rows.push(hinted_row(
            "Normalisation:",
            "Magnitude: Frequency marks the -3dB point.\nPhase: Frequency marks the midpoint of "
            "the phase response.",
            pick_list<std::uint8_t>(
                {0, 1}, e.bessel.normalisation,
                [](std::uint8_t n) { return std::string(normalisation_label(n)); },
                [m](std::uint8_t n) { return std::any(m(crossover::SetNormalisation{n})); })));
        break;
    case Shape::Butterworth:
        rows = rows.push(frequency_row(e.butterworth.frequency, m))
                   .push(order_row(e.butterworth.order, m));
        break;
    case Shape::Chebyshev1:
        // The order row is shared with the other shapes, while ripple exists only here; its
        // tooltip mirrors the bounds of ripple_box.
        rows = rows.push(frequency_row(e.chebyshev1.frequency, m))
                   .push(order_row(e.chebyshev1.order, m))
                   .push(hinted_row(
                       "Ripple (dB):", "The amount of ripple in the passband.",
                       range_tooltip_spin_box<CrossoverMessage>(
                           e.chebyshev1.ripple, m.change<crossover::Ripple>(), "0.01 to 5.00dB")));
        break;
    case Shape::Chebyshev2:
        rows =
            rows.push(frequency_row(e.chebyshev2.frequency, m))
                .push(order_row(e.chebyshev2.order, m))
                .push(hinted_row("Attenuation (dB):", "The minimum attenuation of the stop band.",
                                 range_tooltip_spin_box<CrossoverMessage>(
                                     e.chebyshev2.attenuation, m.change<crossover::Attenuation>(),
                                     "20.0 to 120.0dB")));
        break;
    case Shape::LinkwitzRiley:
        rows =
            rows.push(frequency_row(e.linkwitz_riley.frequency, m))
                .push(labelled_row<CrossoverMessage>(
                    "Slope:",
                    pick_list<std::uint8_t>(
                        {0, 1, 2, 3}, e.linkwitz_riley.slope,
                        [](std::uint8_t s) { return std::string(linkwitz_riley_slope_label(s)); },
                        [m](std::uint8_t s) {
                            return std::any(m(crossover::SetLinkwitzRileySlope{s}));
                        })));
        break;
    }
    return rows;
}

// Header of a card: the title, the side's colour swatch when a shape is chosen, and a stability
// icon when the finding calls for one, above a rule.
ui::Element<CrossoverMessage> crossover_stability_warning(std::string title, bool enabled,
                                                          Shape shape, CrossoverSide side,
                                                          bool supports_disabled_filters,
                                                          const chart::StabilityEntry& finding) {
    auto trailing = CrossoverElements::row({}).spacing(8).align_y(ui::Align::Center);
    if (shape != Shape::None)
        trailing = trailing.push(colour_swatch<CrossoverMessage>(crossover_side_colour(side)));
    // A filter that is switched off hides its warning, but only where disabling is supported. With
    // no such support the enabled flag is ignored, so enabled = false still shows the icon.
    if (has_stability_warning(finding) && !(supports_disabled_filters && !enabled))
        trailing = trailing.push(stability_icon<CrossoverMessage>(finding));
    trailing = trailing.push(CrossoverElements::horizontal_space());
    auto row =
        CrossoverElements::row({CrossoverElements::horizontal_space(),
                                CrossoverElements::text(std::move(title)),
                                CrossoverElements::container(trailing).width(ui::Length::fill())})
            .spacing(12)
            .align_y(ui::Align::Center)
            .width(ui::Length::fill());
    return CrossoverElements::column({row, horizontal_rule<CrossoverMessage>()})
        .spacing(8)
        .width(ui::Length::fill());
}

ui::Element<CrossoverMessage> crossover_side_card(const CrossoverEditor& e, CrossoverSide side,
                                                  bool supports_disabled_filters,
                                                  const chart::StabilityEntry& finding) {
    const SideMessages m{side};
    const char* title = side == CrossoverSide::HighPass ? "High Pass Filter" : "Low Pass Filter";
    // Offers None as well as the real shapes; picking one only switches the shape, and the values
    // entered for the others remain in the editor.
    auto shapes = pick_list<Shape>(
        {crossover_editor_shapes.begin(), crossover_editor_shapes.end()}, e.shape,
        [](Shape s) { return std::string(crossover_editor_shape_text(s)); },
        [m](Shape s) { return std::any(m(crossover::SetShape{s})); });
    auto shape_row = CrossoverElements::row({CrossoverElements::text("Shape:"), shapes})
                         .spacing(16)
                         .align_y(ui::Align::Center);
    auto body = CrossoverElements::column({shape_row, crossover_editor_view(e, side)})
                    .spacing(24)
                    .align_x(ui::Align::Center)
                    .width(ui::Length::fill());
    // An empty element stands in when there is no checkbox, so the column below has the same
    // children in both cases.
    ui::Element<CrossoverMessage> enable = CrossoverElements::space();
    if (supports_disabled_filters)
        enable = CrossoverElements::checkbox("Enabled", e.enabled).on_toggle([m](bool on) {
            return m(crossover::SetEnabled{on});
        });
    auto content =
        CrossoverElements::column({crossover_stability_warning(title, e.enabled, e.shape, side,
                                                               supports_disabled_filters, finding),
                                   body, CrossoverElements::vertical_space(),
                                   CrossoverElements::container(enable)
                                       .width(ui::Length::fill())
                                       .align_x(ui::Align::End)})
            .spacing(24)
            .align_x(ui::Align::Center)
            .width(ui::Length::fill())
            .height(ui::Length::fill());
    // The last argument is true only when disabling is supported and this filter is off, the same
    // rule that hides the stability icon.
    auto card = filter_card<CrossoverMessage>(std::move(content), crossover_card_width,
                                              crossover_card_height, 16,
                                              supports_disabled_filters && !e.enabled);
    // Moves send Hover as well as entering does, since the highlight depends on the editor's state
    // at that moment: if it was cleared while the pointer stayed on the card, the next move can
    // set it again. Leaving clears it.
    return CrossoverElements::mouse_area(card)
        .on_enter(m(crossover::Hover{true}))
        .on_move([m](double, double) { return m(crossover::Hover{true}); })
        .on_exit(m(crossover::Hover{false}));
}

ui::Element<CrossoverMessage> crossover_cards(const CrossoverEditor& high_pass,
                                              const CrossoverEditor& low_pass,
                                              bool supports_disabled_filters,
                                              const chart::CrossoverStabilityReport& findings) {
    // Each card gets its own side's finding; swapping the two would put a warning on the wrong
    // filter.
    return CrossoverElements::row(
               {crossover_side_card(high_pass, CrossoverSide::HighPass, supports_disabled_filters,
                                    findings.high_pass),
                crossover_side_card(low_pass, CrossoverSide::LowPass, supports_disabled_filters,
                                    findings.low_pass)})
        .spacing(16);
}

} // namespace merovane::filter_editor
