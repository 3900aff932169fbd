// EqFilter: one EQ band of a profile, and its design into sections.
#pragma once

#include "base/result.h"
#include "dsp/sample_rate.h"
#include "dsp/section.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace dsp {

// The band kinds. Parameters stay in the profile's fixed-point units until the
// moment of design: frequency in 0.1 Hz, gain in 0.1 dB, Q in 0.001. Profiles
// only hold frequency 100..=400,000, gain -1,200..=300, Q 100..=50,000, shelf
// order index 0..=7 and finite all-pass coefficients. Every kind carries the
// band's `enabled` flag, which the designs ignore.
namespace eq {

struct Peak {
    bool enabled = true;
    std::uint32_t frequency = 10000;
    std::int16_t gain = 0;
    std::uint16_t q = 1000;
    friend bool operator==(const Peak&, const Peak&) = default;
};

struct Notch {
    bool enabled = true;
    std::uint32_t frequency = 10000;
    std::uint16_t q = 1000;
    friend bool operator==(const Notch&, const Notch&) = default;
};

// A shelf of order `order` + 1 (1 to 8): ceil((order + 1) / 2) sections.
struct Shelf {
    bool enabled = true;
    std::uint32_t frequency = 10000;
    std::int16_t gain = 0;
    std::uint8_t order = 1; // the slope index, 0..=7
    bool low = true;        // false: high shelf
    friend bool operator==(const Shelf&, const Shelf&) = default;
};

struct ShelfRbj {
    bool enabled = true;
    std::uint32_t frequency = 10000;
    std::int16_t gain = 0;
    bool low = true;
    friend bool operator==(const ShelfRbj&, const ShelfRbj&) = default;
};

struct ShelfQ {
    bool enabled = true;
    std::uint32_t frequency = 10000;
    std::int16_t gain = 0;
    std::uint16_t q = 707;
    bool low = true;
    friend bool operator==(const ShelfQ&, const ShelfQ&) = default;
};

// The all-pass (1 - a1 s) / (1 + a1 s), s normalised to the prewarped band
// frequency ("coefficient 1" of the profile).
struct AllPassFirstOrder {
    bool enabled = true;
    std::uint32_t frequency = 10000;
    float a1 = 1.0f;
    friend bool operator==(const AllPassFirstOrder&, const AllPassFirstOrder&) = default;
};

// The all-pass (1 - a1 s + a2 s^2) / (1 + a1 s + a2 s^2).
struct AllPassSecondOrder {
    bool enabled = true;
    std::uint32_t frequency = 10000;
    float a1 = 1.0f;
    float a2 = 1.0f;
    friend bool operator==(const AllPassSecondOrder&, const AllPassSecondOrder&) = default;
};

struct AllPassQ {
    bool enabled = true;
    std::uint32_t frequency = 10000;
    std::uint16_t q = 707;
    friend bool operator==(const AllPassQ&, const AllPassQ&) = default;
};

// Turns the zero pair (f0, q0) into the pole pair (fp, qp).
struct LinkwitzTransform {
    bool enabled = true;
    std::uint32_t f0 = 300; // 0.1 Hz
    std::uint32_t fp = 150; // 0.1 Hz
    std::uint16_t q0 = 707; // 0.001
    std::uint16_t qp = 500; // 0.001
    friend bool operator==(const LinkwitzTransform&, const LinkwitzTransform&) = default;
};

// Sections given coefficient by coefficient; kept as stored.
struct Custom {
    bool enabled = true;
    std::vector<SecondOrderSection> sections;
    friend bool operator==(const Custom&, const Custom&) = default;
};

} // namespace eq

// One EQ band; the variant index is the band's kind (0 Peak .. 9 Custom).
using EqFilter =
    std::variant<eq::Peak, eq::Notch, eq::Shelf, eq::ShelfRbj, eq::ShelfQ, eq::AllPassFirstOrder,
                 eq::AllPassSecondOrder, eq::AllPassQ, eq::LinkwitzTransform, eq::Custom>;

// The band's `enabled` flag, whatever its kind.
[[nodiscard]] bool eq_filter_enabled(const EqFilter& filter);

// How many sections the band designs to: ceil((order + 1) / 2) for a shelf,
// the stored count for a custom band, 1 otherwise.
[[nodiscard]] std::size_t eq_filter_section_count(const EqFilter& filter);

// The band designed in double precision, in cascade order, every section with
// a0 = 1. A custom band's sections are widened unchanged. Pure; no failure.
[[nodiscard]] std::vector<Section> eq_filter_design(const EqFilter& filter, SampleRate rate);

// The band's sections in single precision, in cascade order: a copy of a
// custom band's sections, otherwise the design narrowed by `sections_to_f32`.
// Within the profile ranges every kind but the two all-pass forms always
// narrows; an all-pass with arbitrary finite coefficients can design to a
// coefficient beyond single precision, which is reported, never narrowed.
[[nodiscard]] base::Result<std::vector<SecondOrderSection>, InvalidCoefficient>
eq_filter_sections(const EqFilter& filter, SampleRate rate);

// The `ShelfRbj` band's design: one section, the identity for a gain of
// exactly 0.
[[nodiscard]] std::vector<Section> rbj_shelf_sections(const eq::ShelfRbj& band, SampleRate rate);

// The `ShelfQ` band's design: one section, as `rbj_shelf_sections` with the
// band's quality factor.
[[nodiscard]] std::vector<Section> q_shelf_sections(const eq::ShelfQ& band, SampleRate rate);

} // namespace dsp
