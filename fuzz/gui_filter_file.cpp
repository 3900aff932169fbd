// Any text as an EQ filter file: a result or an error, and every imported
// value of every band kind and crossover shape within the ranges a profile
// holds.
#include "base/overloaded.h"
#include "gui/filter_import/filter_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Aborts by itself rather than through assert, so the checks also hold in builds that define
// NDEBUG.
void check(bool condition) {
    if (!condition)
        std::abort();
}

// Both ends are allowed, here and in the gain and Q checks; the numbers are in the stored integer
// units.
void frequency(std::uint32_t f) {
    check(f >= 100 && f <= 400000);
}
void gain(std::int16_t g) {
    check(g >= -1200 && g <= 300);
}
void q(std::uint16_t v) {
    check(v >= 100 && v <= 50000);
}
// Coefficients have no range of their own; only NaN and the infinities are ruled out.
void coefficient(float c) {
    check(std::isfinite(c));
}

// Every kind's values within the profile's ranges.
void check_filter(const dsp::EqFilter& filter) {
    namespace eq = dsp::eq;
    // There is one handler per band kind and no catch-all, so a kind added to the variant stops
    // this from compiling until its ranges are written down.
    std::visit(base::Overloaded{
                   [](const eq::Peak& p) {
                       frequency(p.frequency);
                       gain(p.gain);
                       q(p.q);
                   },
                   [](const eq::Notch& n) {
                       frequency(n.frequency);
                       q(n.q);
                   },
                   [](const eq::Shelf& s) {
                       frequency(s.frequency);
                       gain(s.gain);
                       check(s.order <= 7);
                   },
                   [](const eq::ShelfRbj& s) {
                       frequency(s.frequency);
                       gain(s.gain);
                   },
                   [](const eq::ShelfQ& s) {
                       frequency(s.frequency);
                       gain(s.gain);
                       q(s.q);
                   },
                   [](const eq::AllPassFirstOrder& a) {
                       frequency(a.frequency);
                       coefficient(a.a1);
                   },
                   [](const eq::AllPassSecondOrder& a) {
                       frequency(a.frequency);
                       coefficient(a.a1);
                       coefficient(a.a2);
                   },
                   [](const eq::AllPassQ& a) {
                       frequency(a.frequency);
                       q(a.q);
                   },
                   [](const eq::LinkwitzTransform& lt) {
                       frequency(lt.f0);
                       frequency(lt.fp);
                       q(lt.q0);
                       q(lt.qp);
                   },
                   [](const eq::Custom& c) {
                       // An imported custom band must have one to four sections; an empty one
                       // counts as a failure, not as a band without effect.
                       check(!c.sections.empty() && c.sections.size() <= 4);
                       for (const auto& section : c.sections)
                           for (float v : section.coefficients())
                               coefficient(v);
                   },
               },
               filter);
}

// A crossover as the file reader gives it: Bessel (magnitude-normalised),
// Butterworth or Linkwitz-Riley, with the slope range of its shape.
void check_crossover(const dsp::Crossover& c) {
    using dsp::CrossoverShape;
    frequency(c.frequency);
    check(c.shape == CrossoverShape::Bessel || c.shape == CrossoverShape::Butterworth ||
          c.shape == CrossoverShape::LinkwitzRiley);
    // Linkwitz-Riley has four slope values, 0 to 3, and the other two shapes eight, so a slope of
    // 5 passes for Butterworth and fails for Linkwitz-Riley.
    check(c.slope <= (c.shape == CrossoverShape::LinkwitzRiley ? 3 : 7));
    // Required of every shape, not just Bessel, so the reader must leave this field at Magnitude
    // for the others too.
    check(c.normalisation == dsp::BesselNormalisation::Magnitude);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Bit 0 of the first byte sets the option and the text starts at the second byte, so a
    // one-byte input tests the empty file.
    const bool skip_disabled = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto result = merovane::filter_import::parse_filter_file(text, skip_disabled);
    if (!result)
        return 0;
    for (const auto& filter : result.value().eq_filters)
        check_filter(filter);
    // The loop goes over pointers to avoid copying the two optionals. The test on *side asks
    // whether the file gave that crossover, and the second dereference is valid only after it.
    for (const auto* side : {&result.value().high_pass, &result.value().low_pass})
        if (*side)
            check_crossover(**side);
    return 0;
}
