/*
 * Finds the section most at risk of instability from its pole radius, and words section positions
 * for messages. Each section is ranked by classify, and the worst one is returned only if it is
 * not Stable, so an empty list gives nothing.
 */
#include "dsp_protocol/section_stability.h"

#include <cmath>
#include <compare>
#include <fmt/format.h>

namespace dsp_protocol {

namespace {

// The larger root modulus of z^2 + a1 z + a2; a NaN root is passed over.
double largest_pole_radius(double a1, double a2) {
    // A negative discriminant means a complex pair whose product is a2, so both moduli are its
    // square root: a1 = 0, a2 = 0.25 gives d = -1 and radius 0.5.
    const double d = a1 * a1 - 4.0 * a2;
    if (d < 0.0)
        return std::sqrt(a2);
    const double sq = std::sqrt(d);
    const double r1 = std::fabs((-a1 + sq) / 2.0);
    const double r2 = std::fabs((-a1 - sq) / 2.0);
    if (std::isnan(r1))
        return r2;
    if (std::isnan(r2))
        return r1;
    return std::fmax(r1, r2);
}

SectionStability classify(const dsp::SectionF32& s, double radius) {
    // Cancellation is tested first, so a section that passes it is Stable even at radius 1 or
    // more.
    if (dsp::pole_cancelled_by_zero(s))
        return SectionStability::Stable;
    if (radius >= 1.0)
        return SectionStability::Unstable;
    if (radius >= 0.999999)
        return SectionStability::Marginal;
    return SectionStability::Stable;
}

} // namespace

std::optional<WorstSection> classify_section_stability(std::span<const dsp::SectionF32> sections) {
    std::optional<WorstSection> worst;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const double radius = largest_pole_radius(sections[i].a1(), sections[i].a2());
        const SectionStability stability = classify(sections[i], radius);
        // Severity decides first, then radius. Equal radii replace the held section, so the later
        // of two ties wins; strong_order also gives NaN a place.
        if (!worst || stability > worst->stability ||
            (stability == worst->stability &&
             std::strong_order(radius, worst->radius) != std::strong_ordering::less))
            worst = WorstSection{i, radius, stability};
    }
    if (!worst || worst->stability == SectionStability::Stable)
        return std::nullopt;
    return worst;
}

std::string section_label(const dsp::FilterSource& source) {
    if (const auto* eq = std::get_if<dsp::EqFilterSource>(&source))
        return fmt::format("filter {}", eq->index + 1);
    // std::get throws if the source holds neither of the two kinds handled here.
    const auto& crossover = std::get<dsp::CrossoverSource>(source);
    return crossover.pass == dsp::FilterPass::LowPass ? "low-pass crossover"
                                                      : "high-pass crossover";
}

std::string unstable_section_text(const dsp::UnstableSection& section) {
    return fmt::format("{} {} {}, section {}",
                       section.side == dsp::ChannelSide::Input ? "Input" : "Output",
                       section.channel + 1, section_label(section.source), section.section + 1);
}

} // namespace dsp_protocol
