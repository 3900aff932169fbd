/*
 * Drives crossover_update with messages for one side of an output and checks the three things it
 * can affect: the addressed editor, the hovered side, and the editors of a linked partner output.
 * The update writes through the sides it is given, and its return value reports whether the
 * partner received a copy and carries any chart options upwards. A copy takes both sides, not just
 * the addressed one, but leaves the partner's stored records alone. Messages that do not fit the
 * chosen shape leave the editor as it was.
 */
#include "gui/filter_editor/crossover_update.h"

#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

using Shape = CrossoverEditorShape;
using Side = CrossoverSide;

// Owns the state that crossover_update changes. sides() and partner() hand out access to these
// members, so what they return must not outlive the Output. The partner view has no hovered field:
// hovering belongs to the output under the pointer.
struct Output {
    CrossoverEditor high_pass = crossover_editor_from(std::nullopt);
    CrossoverEditor low_pass = crossover_editor_from(std::nullopt);
    std::uint8_t hovered = no_hovered_crossover;
    CrossoverSides sides() { return {high_pass, low_pass, hovered}; }
    PartnerSides partner() { return {high_pass, low_pass}; }
};

// A null partner means the output is not linked and becomes an empty optional. The payload is
// taken by value so that table cases can be sent from const data and still be moved into the
// message.
CrossoverUpdate send(Output& o, Side side, CrossoverPayload p, Output* partner = nullptr) {
    if (partner)
        return crossover_update(o.sides(), CrossoverMessage{side, std::move(p)},
                                partner->partner());
    return crossover_update(o.sides(), CrossoverMessage{side, std::move(p)}, std::nullopt);
}

TEST(CrossoverUpdate, ShapeValuesComeBackWhenTheShapeIsChosenAgain) {
    Output o;
    send(o, Side::LowPass, crossover::SetShape{Shape::Chebyshev1});
    send(o, Side::LowPass, crossover::Ripple{SpinBoxChange::value(250)});
    // SetOrder carries no shape, so it goes to whichever shape is chosen at that moment. It must
    // follow SetShape to reach the Chebyshev1 values.
    send(o, Side::LowPass, crossover::SetOrder{5});
    send(o, Side::LowPass, crossover::SetShape{Shape::Butterworth});
    send(o, Side::LowPass, crossover::SetShape{Shape::Chebyshev1});
    EXPECT_EQ(o.low_pass.chebyshev1.ripple.value(), 250);
    EXPECT_EQ(o.low_pass.chebyshev1.order, 5);
    EXPECT_EQ(o.high_pass.shape, Shape::None);
}

// Messages that do not fit the current shape change nothing.
TEST(CrossoverUpdate, MessagesForAnotherShapeAreIgnored) {
    struct Case {
        const char* name;
        Shape shape;
        CrossoverPayload payload;
    };
    // Each payload is aimed at a field the chosen shape lacks: Linkwitz-Riley has a slope instead
    // of an order, and Chebyshev1 has a ripple instead of an attenuation. With None there is no
    // frequency box to change at all.
    const Case cases[] = {
        {"order for Linkwitz-Riley", Shape::LinkwitzRiley, crossover::SetOrder{4}},
        {"slope for Butterworth", Shape::Butterworth, crossover::SetLinkwitzRileySlope{3}},
        {"normalisation for Butterworth", Shape::Butterworth, crossover::SetNormalisation{1}},
        {"ripple for Butterworth", Shape::Butterworth, crossover::Ripple{SpinBoxChange::value(5)}},
        {"attenuation for Chebyshev1", Shape::Chebyshev1,
         crossover::Attenuation{SpinBoxChange::value(900)}},
        {"frequency for none", Shape::None, crossover::Frequency{SpinBoxChange::value(900)}},
        {"order for none", Shape::None, crossover::SetOrder{4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Output o;
        // The shape is set directly, so the snapshot taken next contains it and any later
        // difference comes from the message alone.
        o.high_pass.shape = c.shape;
        const auto before = o.high_pass;
        send(o, Side::HighPass, c.payload);
        EXPECT_EQ(o.high_pass, before);
    }
}

TEST(CrossoverUpdate, WhatIsCopiedToTheLinkedOutput) {
    struct Case {
        const char* name;
        CrossoverPayload payload;
        bool copied;
    };
    // Committed edits are copied, while typed text waits, so a half-entered number is not sent
    // across by its own keystroke. Hover and chart view concern only the display and are not
    // copied either.
    const Case cases[] = {
        {"shape", crossover::SetShape{Shape::Bessel}, true},
        {"stepped frequency", crossover::Frequency{SpinBoxChange::value(5000)}, true},
        {"typed frequency", crossover::Frequency{SpinBoxChange::text("50")}, false},
        {"order", crossover::SetOrder{3}, true},
        {"switch", crossover::SetEnabled{false}, true},
        {"hover", crossover::Hover{true}, false},
        {"chart view", crossover::ChartViewChanged{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Output o;
        o.high_pass = crossover_editor_from(dsp::Crossover{dsp::CrossoverShape::Butterworth, 1,
                                                           dsp::BesselNormalisation::Magnitude,
                                                           1000, 0, true});
        // Typed but uncommitted text of another field travels with a copy.
        o.low_pass.bessel.frequency.apply(SpinBoxChange::text("77"));
        Output partner;
        const auto stored = partner.high_pass.stored;
        EXPECT_EQ(send(o, Side::HighPass, c.payload, &partner).copied, c.copied);
        if (c.copied) {
            // The comparison uses the source as it is after the update, so it includes the new
            // edit. Only stored is taken from the partner, whose own record decides what counts as
            // unapplied there.
            auto expected_hp = o.high_pass;
            expected_hp.stored = stored;
            EXPECT_EQ(partner.high_pass, expected_hp);
            // The message addressed the high-pass side, yet the low-pass text arrives too, which
            // shows that both sides are copied.
            EXPECT_EQ(partner.low_pass.bessel.frequency.text().to_string(), "77");
        } else {
            EXPECT_EQ(partner.high_pass, crossover_editor_from(std::nullopt));
        }
    }
}

// The hovered byte is 0 for high-pass and 1 for low-pass. A side can be hovered only while it has
// a shape and is switched on. Choosing a shape or switching on marks the side without a pointer
// message, and removing the shape or switching off clears the mark.
TEST(CrossoverUpdate, HoveredSideFollowsShapeSwitchAndPointer) {
    Output o;
    send(o, Side::HighPass, crossover::Hover{true});
    EXPECT_EQ(o.hovered, no_hovered_crossover); // no shape
    send(o, Side::LowPass, crossover::SetShape{Shape::LinkwitzRiley});
    EXPECT_EQ(o.hovered, 1);
    send(o, Side::LowPass, crossover::SetEnabled{false});
    EXPECT_EQ(o.hovered, no_hovered_crossover);
    send(o, Side::LowPass, crossover::Hover{true});
    EXPECT_EQ(o.hovered, no_hovered_crossover); // disabled
    send(o, Side::LowPass, crossover::SetEnabled{true});
    EXPECT_EQ(o.hovered, 1);
    send(o, Side::LowPass, crossover::Hover{false});
    EXPECT_EQ(o.hovered, no_hovered_crossover);
    send(o, Side::HighPass, crossover::SetShape{Shape::Bessel});
    EXPECT_EQ(o.hovered, 0);
    send(o, Side::HighPass, crossover::SetShape{Shape::None});
    EXPECT_EQ(o.hovered, no_hovered_crossover);
}

// Chart options are returned in the result for the caller to apply. An empty message must stay
// empty there, not turn into default options.
TEST(CrossoverUpdate, ChartOptionsAreHandedUpOnlyWhenPresent) {
    Output o;
    chart::ChartOptions options;
    options.show_all_traces = true;
    EXPECT_EQ(send(o, Side::HighPass, crossover::ChartOptions{options}).chart_options, options);
    EXPECT_EQ(send(o, Side::HighPass, crossover::ChartOptions{std::nullopt}).chart_options,
              std::nullopt);
}

} // namespace
} // namespace merovane::filter_editor
