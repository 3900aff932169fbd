// The EQ filter card and the crossover side cards as element trees: what
// they show in each state and the messages their controls send.
#include "gui/filter_editor/crossover_view.h"
#include "gui/filter_editor/eq_filter_row_view.h"
#include "gui/filter_editor/filter_card.h"
#include "view_tree.h"

#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

using testing::ViewTree;
using ui::detail::Kind;

// Builds a finding as the chart would report it. Class 2 gets the Unstable verdict and the others
// Stable, so a class 1 finding is stable and still worth a warning. The section counts from zero.
chart::StabilityEntry finding(std::uint8_t cls, std::uint64_t section, double radius) {
    chart::StabilityEntry e;
    e.verdict = cls == 2 ? chart::StabilityVerdict::Unstable : chart::StabilityVerdict::Stable;
    e.stability_class = cls;
    e.worst_section = section;
    e.pole_radius = radius;
    return e;
}

// Looks for a container with exactly this background and a corner radius of 3. The radius keeps
// other containers of the same colour from matching.
bool has_swatch(const ViewTree& tree, ui::Color colour) {
    for (const auto& n : tree.nodes())
        if (n.node->kind == Kind::Container && n.node->style.background == colour &&
            n.node->style.radius == 3)
            return true;
    return false;
}

// For class 1 the text counts sections from one, so index 2 reads "Section 3", and rounds the
// radius to seven decimals, 0.99999912 to 0.9999991. Class 2 has one fixed text whatever the
// section or radius.
TEST(StabilityHint, TextsByClass) {
    EXPECT_EQ(stability_hint_text(finding(1, 2, 0.99999912)),
              "Marginal in float32. Section 3's poles are within a few float32 steps of the unit "
              "circle (|pole| = 0.9999991). Realisable as-is, but a small change to frequency or Q "
              "could push them outside.");
    EXPECT_EQ(stability_hint_text(finding(2, 7, 1.5)), unstable_text);
    EXPECT_EQ(stability_hint_text(finding(2, 0, 1.0)), unstable_text);
    EXPECT_FALSE(has_stability_warning(chart::StabilityEntry{}));
    EXPECT_FALSE(has_stability_warning(finding(0, 0, 0.5)));
    // The verdict here is Stable, so it is the class that brings up the warning.
    EXPECT_TRUE(has_stability_warning(finding(1, 0, 0.9999995)));
}

TEST(EqFilterRowView, TitleSwatchAndRemove) {
    EqFilterRow row;
    // Index 5 is included because the colours start over there: it shares the colour of index 0,
    // as checked after the loop.
    for (std::size_t index : {0u, 5u, 7u}) {
        SCOPED_TRACE(index);
        const ViewTree tree(eq_filter_row_view(row, index, false, {}));
        EXPECT_TRUE(tree.shows("Filter " + std::to_string(index + 1)));
        // The very colour the chart draws the filter's curve in.
        EXPECT_TRUE(has_swatch(tree, trace_colour(chart::item_colour(index))));
        const auto removes = tree.with_text("\u2715");
        ASSERT_EQ(removes.size(), 1u);
        EXPECT_EQ(removes[0]->tip, "Remove filter");
        // Runs the button's own callback and reads the result as a FilterMessage. The row view
        // does not put its index in the message, so whoever places the row has to add it.
        EXPECT_EQ(removes[0]->sent<FilterMessage>(removes[0]->node->on_press()),
                  FilterMessage(filter_row::Remove{}));
    }
    EXPECT_EQ(filter_colour(5), filter_colour(0));
}

// A row is dimmed only when the unit can switch filters and this one is off. Where the unit cannot
// switch them, an off row is drawn like an active one, with its icon and hover and no toggler.
TEST(EqFilterRowView, SwitchDimmingIconAndHoverByCapability) {
    struct Case {
        const char* name;
        bool enabled;
        bool supports;
        bool toggler;
        std::string toggle_tip;
        bool icon;
        bool hover;
    };
    const Case cases[] = {
        {"on, switchable", true, true, true, "Disable filter", true, true},
        {"off, switchable", false, true, true, "Enable filter", false, false},
        {"off, not switchable", false, false, false, "", true, true},
        {"on, not switchable", true, false, false, "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EqFilterRow row;
        row.enabled = c.enabled;
        // The same class 1 finding goes to each case, so a missing icon comes from the dimming and
        // not from a lack of findings.
        const ViewTree tree(eq_filter_row_view(row, 1, c.supports, finding(1, 0, 0.9999995)));
        const auto togglers = tree.of_kind(Kind::Toggler);
        EXPECT_EQ(togglers.size(), c.toggler ? 1u : 0u);
        if (c.toggler) {
            EXPECT_EQ(togglers[0]->node->checked, c.enabled);
            EXPECT_EQ(togglers[0]->tip, c.toggle_tip);
            // The callback receives the state the click would lead to, hence the negation, and
            // must pass it on unchanged.
            EXPECT_EQ(togglers[0]->sent<FilterMessage>(togglers[0]->node->on_toggle(!c.enabled)),
                      FilterMessage(filter_row::SetEnabled{!c.enabled}));
        }
        EXPECT_EQ(tree.keyed("biquad-stability-warning") != nullptr, c.icon);
        const auto areas = tree.of_kind(Kind::MouseArea);
        EXPECT_EQ(areas.size(), c.hover ? 1u : 0u);
        if (c.hover) {
            EXPECT_EQ(areas[0]->sent<FilterMessage>(areas[0]->node->on_enter()),
                      FilterMessage(filter_row::Hover{true}));
            EXPECT_EQ(areas[0]->sent<FilterMessage>(areas[0]->node->on_exit()),
                      FilterMessage(filter_row::Hover{false}));
        }
        // The dimming shows up as a Stack in the tree. An EQ row has either that or a hover area,
        // not both.
        EXPECT_EQ(!tree.of_kind(Kind::Stack).empty(), !c.hover);
    }
}

TEST(EqFilterRowView, NoFindingNoIconAndTheTypeListSendsSetType) {
    EqFilterRow row;
    row.filter_type = EqFilterType::HighShelfQ;
    auto none = finding(2, 3, 2.0);
    none.verdict = chart::StabilityVerdict::NoSections;
    const ViewTree tree(eq_filter_row_view(row, 0, false, none));
    EXPECT_EQ(tree.keyed("biquad-stability-warning"), nullptr);
    const ViewTree unstable(eq_filter_row_view(row, 0, false, finding(2, 0, 1.2)));
    const auto* icon = unstable.keyed("biquad-stability-warning");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->tip, unstable_text);

    const auto lists = tree.pick_lists();
    ASSERT_FALSE(lists.empty());
    const auto* types = lists.front();
    // Stops here if the list has another length, since index 6 is read below.
    ASSERT_EQ(types->options.size(), 12u);
    EXPECT_EQ(types->options.front(), "Peak");
    EXPECT_EQ(types->options[6], "High Shelf Q");
    EXPECT_EQ(types->options.back(), "Custom");
    EXPECT_EQ(types->selected_text, "High Shelf Q");
    // Finds the node that owns the list, because sent() is called on the node while on_select
    // belongs to the list.
    for (const auto& n : tree.nodes())
        if (n.pick_list() == types) {
            // on_select takes a position: 11 is the last of the twelve options, Custom.
            EXPECT_EQ(n.sent<FilterMessage>(types->on_select(11)),
                      FilterMessage(filter_row::SetType{EqFilterType::Custom}));
        }
}

// Checks which parameter rows each shape shows, then the slopes offered for Linkwitz-Riley and
// Butterworth.
TEST(CrossoverView, RowsByShape) {
    using Shape = CrossoverEditorShape;
    struct Case {
        Shape shape;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {Shape::None, {}},
        {Shape::Bessel, {"Frequency (Hz):", "Slope:", "Normalisation:"}},
        {Shape::Butterworth, {"Frequency (Hz):", "Slope:"}},
        {Shape::Chebyshev1, {"Frequency (Hz):", "Slope:", "Ripple (dB):"}},
        {Shape::Chebyshev2, {"Frequency (Hz):", "Slope:", "Attenuation (dB):"}},
        {Shape::LinkwitzRiley, {"Frequency (Hz):", "Slope:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(crossover_editor_shape_text(c.shape)));
        // An editor built from no crossover holds the defaults, and only its shape is changed, so
        // the labels depend on the shape alone.
        auto e = crossover_editor_from(std::nullopt);
        e.shape = c.shape;
        const ViewTree tree(crossover_editor_view(e, CrossoverSide::HighPass));
        std::vector<std::string> labels;
        // Row labels are recognised by their closing colon, which filters out the other texts in
        // the tree. Their order counts in the comparison.
        for (const auto& t : tree.texts())
            if (t.back() == ':')
                labels.push_back(t);
        EXPECT_EQ(labels, c.labels);
    }
    auto lr = crossover_editor_from(std::nullopt);
    lr.shape = Shape::LinkwitzRiley;
    const ViewTree tree(crossover_editor_view(lr, CrossoverSide::LowPass));
    const auto lists = tree.pick_lists();
    ASSERT_EQ(lists.size(), 1u);
    // Linkwitz-Riley slopes rise in steps of 12 dB and the default is the second one. The
    // Butterworth list below runs the other way, from steep to shallow.
    EXPECT_EQ(lists[0]->options,
              (std::vector<std::string>{"12dB/Oct", "24dB/Oct", "36dB/Oct", "48dB/Oct"}));
    EXPECT_EQ(lists[0]->selected_text, "24dB/Oct");

    auto bw = crossover_editor_from(std::nullopt);
    bw.shape = Shape::Butterworth;
    const ViewTree orders(crossover_editor_view(bw, CrossoverSide::LowPass));
    const auto* order = orders.pick_lists().at(0);
    EXPECT_EQ(order->options.front(), "48dB/Oct");
    EXPECT_EQ(order->options.back(), "6dB/Oct");
    for (const auto& n : orders.nodes())
        if (n.pick_list() == order) {
            // The list is reversed against the stored order: from 48 down to 6 in steps of 6 there
            // are eight slopes, so position 7 is 6dB/Oct and maps to order 0.
            EXPECT_EQ(n.sent<CrossoverMessage>(order->on_select(7)),
                      (CrossoverMessage{CrossoverSide::LowPass, crossover::SetOrder{0}}));
        }
}

// Takes one side card through three states: no shape, a shape switched off, and a shape switched
// on.
TEST(CrossoverView, SideCardShapeListHoverAndSwitch) {
    auto e = crossover_editor_from(std::nullopt);
    // With the shape None there is no curve to point to, so the card shows neither swatch nor
    // checkbox, but the shape list must remain to choose from.
    const ViewTree none(crossover_side_card(e, CrossoverSide::LowPass, false, {}));
    EXPECT_TRUE(none.shows("Low Pass Filter"));
    EXPECT_FALSE(has_swatch(none, crossover_side_colour(CrossoverSide::LowPass)));
    EXPECT_TRUE(none.of_kind(Kind::Checkbox).empty());
    const auto* shapes = none.pick_lists().at(0);
    EXPECT_EQ(shapes->options,
              (std::vector<std::string>{"None", "Bessel", "Butterworth", "Chebyshev1", "Chebyshev2",
                                        "Linkwitz-Riley"}));
    for (const auto& n : none.nodes())
        if (n.pick_list() == shapes) {
            EXPECT_EQ(n.sent<CrossoverMessage>(shapes->on_select(5)),
                      (CrossoverMessage{CrossoverSide::LowPass,
                                        crossover::SetShape{CrossoverEditorShape::LinkwitzRiley}}));
        }

    e.shape = CrossoverEditorShape::Butterworth;
    e.enabled = false;
    const ViewTree off(crossover_side_card(e, CrossoverSide::HighPass, true, finding(2, 0, 1.1)));
    EXPECT_TRUE(has_swatch(off, crossover_side_colour(CrossoverSide::HighPass)));
    // Together with the check above, this ties the card's colour to the one the chart uses for the
    // high-pass curve.
    EXPECT_TRUE(has_swatch(off, trace_colour(chart::crossover_colour(0))));
    EXPECT_EQ(off.keyed("biquad-stability-warning"), nullptr); // switched off
    const auto boxes = off.of_kind(Kind::Checkbox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0]->node->checked);
    EXPECT_EQ(boxes[0]->sent<CrossoverMessage>(boxes[0]->node->on_toggle(true)),
              (CrossoverMessage{CrossoverSide::HighPass, crossover::SetEnabled{true}}));
    EXPECT_FALSE(off.of_kind(Kind::Stack).empty()); // dimmed, and still hovering
    // Unlike a dimmed EQ row, a switched-off crossover card keeps its hover area.
    const auto areas = off.of_kind(Kind::MouseArea);
    ASSERT_EQ(areas.size(), 1u);
    const CrossoverMessage inside{CrossoverSide::HighPass, crossover::Hover{true}};
    EXPECT_EQ(areas[0]->sent<CrossoverMessage>(areas[0]->node->on_enter()), inside);
    // Moving within the card repeats the message sent on entering, whatever the position.
    EXPECT_EQ(areas[0]->sent<CrossoverMessage>(areas[0]->node->on_move(3, 4)), inside);
    EXPECT_EQ(areas[0]->sent<CrossoverMessage>(areas[0]->node->on_exit()),
              (CrossoverMessage{CrossoverSide::HighPass, crossover::Hover{false}}));

    // Switching the same editor on brings back the icon, here for a class 1 finding, and removes
    // the dimming Stack.
    e.enabled = true;
    const ViewTree on(
        crossover_side_card(e, CrossoverSide::HighPass, false, finding(1, 0, 0.9999995)));
    EXPECT_NE(on.keyed("biquad-stability-warning"), nullptr);
    EXPECT_TRUE(on.of_kind(Kind::Stack).empty());
}

} // namespace
} // namespace merovane::filter_editor
