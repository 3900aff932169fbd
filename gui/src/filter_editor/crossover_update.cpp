/*
 * Applies one message from the crossover controls to the high-pass or low-pass editor it names.
 * Each handler changes the editor and reports whether the change should be mirrored to a partner
 * pair of editors. Handlers also keep the hovered side in step, since only an enabled filter with
 * a shape can be highlighted. Chart options are not applied here but handed back in the result.
 */
#include "gui/filter_editor/crossover_update.h"

#include "base/overloaded.h"

namespace merovane::filter_editor {
namespace {

using Shape = CrossoverEditorShape;

// Separates a finished value from the other spin box changes, such as text still being typed; only
// the former is mirrored to the partner.
bool is_value(const SpinBoxChange& change) {
    return std::holds_alternative<SpinBoxChange::Value>(change.change);
}

std::uint8_t side_byte(CrossoverSide side) {
    return static_cast<std::uint8_t>(side);
}

// Null where there is no order to set. Linkwitz-Riley is left out because its slope has its own
// field with four steps instead of eight.
std::uint8_t* current_order(CrossoverEditor& e) {
    switch (e.shape) {
    case Shape::Bessel:
        return &e.bessel.order;
    case Shape::Butterworth:
        return &e.butterworth.order;
    case Shape::Chebyshev1:
        return &e.chebyshev1.order;
    case Shape::Chebyshev2:
        return &e.chebyshev2.order;
    case Shape::None:
    case Shape::LinkwitzRiley:
        return nullptr;
    }
    return nullptr;
}

} // namespace

CrossoverUpdate crossover_update(CrossoverSides sides, const CrossoverMessage& message,
                                 std::optional<PartnerSides> partner) {
    // The reference aliases the caller's editor, so the handlers below change it in place.
    CrossoverEditor& e = message.side == CrossoverSide::HighPass ? sides.high_pass : sides.low_pass;
    const std::uint8_t side = side_byte(message.side);
    CrossoverUpdate result;
    result.copied =
        std::visit(base::Overloaded{
                       [&](const crossover::SetShape& m) {
                           e.shape = m.shape;
                           // Runs after the new shape is stored. Picking None clears the
                           // highlight, while any other shape highlights this side if it is
                           // enabled.
                           sides.hovered_crossover =
                               m.shape != Shape::None && e.enabled ? side : no_hovered_crossover;
                           return true;
                       },
                       [&](const crossover::Frequency& m) {
                           auto* box = current_frequency_box(e);
                           if (!box)
                               return false;
                           box->apply(m.change);
                           return is_value(m.change);
                       },
                       [&](const crossover::SetOrder& m) {
                           auto* order = current_order(e);
                           // An order above 7 has no label and is dropped; the message still
                           // counts as copied, which then simply mirrors the unchanged values.
                           if (order && m.order <= 7)
                               *order = m.order;
                           return true;
                       },
                       [&](const crossover::SetLinkwitzRileySlope& m) {
                           // The shape check drops a message that arrives after the user has moved
                           // to another shape, and the range check keeps the slope within its four
                           // labels.
                           if (e.shape == Shape::LinkwitzRiley && m.slope <= 3)
                               e.linkwitz_riley.slope = m.slope;
                           return true;
                       },
                       [&](const crossover::SetNormalisation& m) {
                           if (e.shape == Shape::Bessel && m.normalisation <= 1)
                               e.bessel.normalisation = m.normalisation;
                           return true;
                       },
                       [&](const crossover::Ripple& m) {
                           if (e.shape != Shape::Chebyshev1)
                               return false;
                           e.chebyshev1.ripple.apply(m.change);
                           return is_value(m.change);
                       },
                       [&](const crossover::Attenuation& m) {
                           if (e.shape != Shape::Chebyshev2)
                               return false;
                           e.chebyshev2.attenuation.apply(m.change);
                           return is_value(m.change);
                       },
                       [&](const crossover::SetEnabled& m) {
                           e.enabled = m.enabled;
                           sides.hovered_crossover =
                               m.enabled && e.shape != Shape::None ? side : no_hovered_crossover;
                           return true;
                       },
                       [&](const crossover::Hover& m) {
                           // Leaving the card, a disabled filter and shape None all clear the
                           // highlight. Returns false because hovering edits nothing.
                           sides.hovered_crossover = m.inside && e.enabled && e.shape != Shape::None
                                                         ? side
                                                         : no_hovered_crossover;
                           return false;
                       },
                       [&](const crossover::ChartOptions& m) {
                           result.chart_options = m.options;
                           return false;
                       },
                       [&](const crossover::ChartViewChanged&) { return false; },
                   },
                   message.payload);
    // Both sides are copied, not just the one edited, so the partner matches fully after each
    // mirrored change. The partner's stored records survive, so its unapplied changes are still
    // judged against its own baseline.
    if (result.copied && partner) {
        crossover_editor_reset_from(partner->high_pass, sides.high_pass);
        crossover_editor_reset_from(partner->low_pass, sides.low_pass);
    }
    return result;
}

} // namespace merovane::filter_editor
