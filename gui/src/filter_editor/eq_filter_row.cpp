/*
 * Turns editor rows into dsp filters and compares, commits and extracts their parameters.
 * EqFilterParams holds the settings of all filter types side by side, and the EqFilterType that
 * travels with it decides which member counts; the others keep their values unused. Spin boxes
 * carry a number and a text, and ValueSource selects which of the two a conversion reads.
 * FilterTypeParams is the reduced form with the settings of a single type, and its variant indices
 * must agree between the function that builds it and the one that compares it.
 */
#include "gui/filter_editor/eq_filter_row.h"

#include "base/panic.h"
#include "dsp/section.h"

#include <cmath>
#include <limits>
#include <utility>

namespace merovane::filter_editor {
namespace {

using gui_widget::FractionDigits;

// Values, bounds and steps are integers scaled by the number of fraction digits. A value that
// SpinBoxValue::make rejects ends in a panic, so callers have no error result to handle.
SpinBoxValue spin_box(FractionDigits n, std::int64_t value, std::int64_t min, std::int64_t max,
                      std::int64_t step) {
    auto made = SpinBoxValue::make(n, value, min, max, step);
    if (!made)
        base::panic("EQ spin box bounds are fixed and valid");
    return std::move(made).value();
}

// The spin box's number as `source` says, checked against the band's bounds
// on its way in (they are the spin box's own, so this cannot fail).
template <class Int>
Int spin_box_number(const SpinBoxValue& box, ValueSource source) {
    const std::int64_t v = source == ValueSource::Texts ? box.parse_text() : box.value();
    // The limits of the target type are checked as well as those of the box, so the cast below
    // cannot change the number. Since v has 64 bits, a negative v compares correctly even against
    // the limits of an unsigned 32-bit type.
    if (v < std::numeric_limits<Int>::lowest() || v > std::numeric_limits<Int>::max() ||
        v < box.min() || v > box.max())
        base::panic("Types have the same bounds");
    return static_cast<Int>(v);
}

// Committed coefficients are finite in single precision (see CoefficientValue);
// the fallback only guards an invariant.
float narrow(double value) {
    return dsp::narrow_to_f32(value).value_or(0.0f);
}

} // namespace

std::string_view eq_filter_type_text(EqFilterType type) {
    return dsp::to_string(type);
}

std::string_view filter_order_text(FilterOrder order) {
    return order == FilterOrder::First ? "First" : "Second";
}

// Tenths of a hertz: 100 to 400000 means 10.0 to 40000.0 Hz, and a step of 10 is 1 Hz. For
// example, 440.5 Hz is held as 4405. The upper bound does not fit in 16 bits, which is why
// frequencies are converted to a 32-bit type.
SpinBoxValue frequency_spin_box(std::int64_t tenths_hz) {
    return spin_box(FractionDigits::One, tenths_hz, 100, 400000, 10);
}
// Tenths of a decibel, from -120.0 to 30.0 dB in steps of 0.1 dB. The range needs a sign and fits
// in 16 bits.
SpinBoxValue gain_spin_box(std::int64_t tenths_db) {
    return spin_box(FractionDigits::One, tenths_db, -1200, 300, 1);
}
// Thousandths, from 0.1 to 50.0 in steps of 0.1, so 0.707 is held as 707. The maximum of 50000
// fits an unsigned 16-bit number but not a signed one.
SpinBoxValue q_spin_box(std::int64_t thousandths) {
    return spin_box(FractionDigits::Three, thousandths, 100, 50000, 100);
}

// Reads only the member of p that belongs to type. The source matters for spin boxes alone; shelf
// slopes and coefficients are taken from their stored values in either case.
dsp::EqFilter eq_filter_from_editor(const EqFilterParams& p, ValueSource s, EqFilterType type,
                                    bool enabled) {
    namespace eq = dsp::eq;
    using U32 = std::uint32_t;
    using I16 = std::int16_t;
    using U16 = std::uint16_t;
    switch (type) {
    case EqFilterType::Peak:
        return eq::Peak{enabled, spin_box_number<U32>(p.peq.frequency, s),
                        spin_box_number<I16>(p.peq.gain, s), spin_box_number<U16>(p.peq.q, s)};
    case EqFilterType::Notch:
        return eq::Notch{enabled, spin_box_number<U32>(p.notch.frequency, s),
                         spin_box_number<U16>(p.notch.q, s)};
    case EqFilterType::HighShelf:
    case EqFilterType::LowShelf: {
        // High and low shelves share one dsp struct and differ there only by this flag, so the
        // flag and the member read must be chosen together. The other shelf types follow the same
        // pattern.
        const bool low = type == EqFilterType::LowShelf;
        const auto& shelf = low ? p.low_shelf : p.high_shelf;
        return eq::Shelf{enabled, spin_box_number<U32>(shelf.frequency, s),
                         spin_box_number<I16>(shelf.gain, s), shelf.slope, low};
    }
    case EqFilterType::AllPass: {
        const auto frequency = spin_box_number<U32>(p.all_pass.frequency, s);
        // The two orders keep separate coefficients in the editor but become different dsp types.
        // Those of the order not selected are left out of the result.
        if (p.all_pass.order == FilterOrder::First)
            return eq::AllPassFirstOrder{enabled, frequency,
                                         narrow(p.all_pass.first_order_a1.value)};
        return eq::AllPassSecondOrder{enabled, frequency, narrow(p.all_pass.second_order_a1.value),
                                      narrow(p.all_pass.second_order_b1.value)};
    }
    case EqFilterType::AllPassQ:
        return eq::AllPassQ{enabled, spin_box_number<U32>(p.all_pass_q.frequency, s),
                            spin_box_number<U16>(p.all_pass_q.q, s)};
    case EqFilterType::Custom: {
        eq::Custom custom{enabled, {}};
        for (const auto& section : p.custom.sections) {
            const auto& c = section.coefficients;
            // Coefficients are passed by position as b0, b1, b2, a1, a2. A section that make
            // refuses is replaced by a default one instead of being skipped, so the result has as
            // many sections as the editor and their positions correspond.
            auto made = dsp::SecondOrderSection::make(narrow(c[0].value), narrow(c[1].value),
                                                      narrow(c[2].value), narrow(c[3].value),
                                                      narrow(c[4].value));
            custom.sections.push_back(made ? made.value() : dsp::SecondOrderSection{});
        }
        return custom;
    }
    case EqFilterType::HighShelfRbj:
    case EqFilterType::LowShelfRbj: {
        const bool low = type == EqFilterType::LowShelfRbj;
        const auto& shelf = low ? p.low_shelf_rbj : p.high_shelf_rbj;
        return eq::ShelfRbj{enabled, spin_box_number<U32>(shelf.frequency, s),
                            spin_box_number<I16>(shelf.gain, s), low};
    }
    case EqFilterType::LinkwitzTransform: {
        const auto& lt = p.linkwitz_transform;
        // The dsp struct takes both frequencies first and then both Q values, whereas the editor's
        // struct is filled in the order f0, q0, fp, qp.
        return eq::LinkwitzTransform{enabled, spin_box_number<U32>(lt.f0, s),
                                     spin_box_number<U32>(lt.fp, s), spin_box_number<U16>(lt.q0, s),
                                     spin_box_number<U16>(lt.qp, s)};
    }
    case EqFilterType::HighShelfQ:
    case EqFilterType::LowShelfQ: {
        const bool low = type == EqFilterType::LowShelfQ;
        const auto& shelf = low ? p.low_shelf_q : p.high_shelf_q;
        return eq::ShelfQ{enabled, spin_box_number<U32>(shelf.frequency, s),
                          spin_box_number<I16>(shelf.gain, s), spin_box_number<U16>(shelf.q, s),
                          low};
    }
    }
    // Reached only when type holds a value that none of the cases names. A new filter type needs a
    // case here and in the other switches over the type.
    base::panic("EqFilterType out of range");
}

// Gives one filter per row in the same order. Disabled rows are included and carry their enabled
// flag along.
std::vector<dsp::EqFilter> eq_filters_from_editor(const std::vector<EqFilterRow>& rows,
                                                  ValueSource source) {
    std::vector<dsp::EqFilter> filters;
    filters.reserve(rows.size());
    for (const auto& row : rows)
        filters.push_back(eq_filter_from_editor(row.params, source, row.filter_type, row.enabled));
    return filters;
}

// Compares only the first count filters and ignores what follows. Lists of 3 and 5 filters can be
// equal for a count of 3, but never for 4, because one of them is too short. A count of 0 gives
// true.
bool eq_filters_equal(const std::vector<dsp::EqFilter>& a, const std::vector<dsp::EqFilter>& b,
                      std::size_t count) {
    if (a.size() < count || b.size() < count)
        return false;
    // The bands' own equality compares every field with ordinary float
    // equality, which is this comparison (a first-order all-pass carries no
    // b1 here).
    for (std::size_t i = 0; i < count; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// Compares the filters the rows would produce, not the rows themselves, so settings left behind in
// the members of other types do not count as changes. A different number of rows is a change in
// itself.
bool eq_filters_editor_has_unapplied_changes(const std::vector<EqFilterRow>& rows,
                                             const std::vector<dsp::EqFilter>& committed,
                                             ValueSource source) {
    if (rows.size() != committed.size())
        return true;
    // Row by row, stopping at the first that differs: the views ask this
    // of every channel, and an edit is usually found at once.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (!(eq_filter_from_editor(row.params, source, row.filter_type, row.enabled) ==
              committed[i]))
            return true;
    }
    return false;
}

// Covers the spin boxes of every type, not just the selected one, so text typed before a change of
// type is committed too. The list is written by hand, and a new spin box has to be added to it.
// Coefficients are not spin boxes and are not touched here.
void commit_eq_filter_spin_boxes(EqFilterParams& p) {
    for (SpinBoxValue* box : {&p.peq.frequency,
                              &p.peq.gain,
                              &p.peq.q,
                              &p.notch.frequency,
                              &p.notch.q,
                              &p.high_shelf.frequency,
                              &p.high_shelf.gain,
                              &p.low_shelf.frequency,
                              &p.low_shelf.gain,
                              &p.high_shelf_rbj.frequency,
                              &p.high_shelf_rbj.gain,
                              &p.low_shelf_rbj.frequency,
                              &p.low_shelf_rbj.gain,
                              &p.high_shelf_q.frequency,
                              &p.high_shelf_q.gain,
                              &p.high_shelf_q.q,
                              &p.low_shelf_q.frequency,
                              &p.low_shelf_q.gain,
                              &p.low_shelf_q.q,
                              &p.all_pass.frequency,
                              &p.all_pass_q.frequency,
                              &p.all_pass_q.q,
                              &p.linkwitz_transform.f0,
                              &p.linkwitz_transform.q0,
                              &p.linkwitz_transform.fp,
                              &p.linkwitz_transform.qp})
        gui_widget::commit_text(*box);
}

namespace {

// One type's member of `p`, moved or copied as `p` is passed.
template <class Params>
FilterTypeParams type_params_of(Params&& p, EqFilterType type) {
    // Alternatives are chosen by index because high and low shelves share a parameter type, which
    // the variant could not tell apart by type alone. The numbers must match those in
    // eq_filter_row_type_params_equal. Forwarding p before selecting the member lets an rvalue
    // give up just that member.
    switch (type) {
    case EqFilterType::Peak:
        return FilterTypeParams(std::in_place_index<0>, std::forward<Params>(p).peq);
    case EqFilterType::Notch:
        return FilterTypeParams(std::in_place_index<1>, std::forward<Params>(p).notch);
    case EqFilterType::HighShelf:
        return FilterTypeParams(std::in_place_index<2>, std::forward<Params>(p).high_shelf);
    case EqFilterType::LowShelf:
        return FilterTypeParams(std::in_place_index<3>, std::forward<Params>(p).low_shelf);
    case EqFilterType::HighShelfRbj:
        return FilterTypeParams(std::in_place_index<4>, std::forward<Params>(p).high_shelf_rbj);
    case EqFilterType::LowShelfRbj:
        return FilterTypeParams(std::in_place_index<5>, std::forward<Params>(p).low_shelf_rbj);
    case EqFilterType::HighShelfQ:
        return FilterTypeParams(std::in_place_index<6>, std::forward<Params>(p).high_shelf_q);
    case EqFilterType::LowShelfQ:
        return FilterTypeParams(std::in_place_index<7>, std::forward<Params>(p).low_shelf_q);
    case EqFilterType::AllPass:
        return FilterTypeParams(std::in_place_index<8>, std::forward<Params>(p).all_pass);
    case EqFilterType::AllPassQ:
        return FilterTypeParams(std::in_place_index<9>, std::forward<Params>(p).all_pass_q);
    case EqFilterType::LinkwitzTransform:
        return FilterTypeParams(std::in_place_index<10>,
                                std::forward<Params>(p).linkwitz_transform);
    case EqFilterType::Custom:
        return FilterTypeParams(std::in_place_index<11>, std::forward<Params>(p).custom);
    }
    base::panic("EqFilterType out of range");
}

} // namespace

// Takes its own copy of p, or the caller's object if it is moved in, and moves the selected member
// out. The settings of the other types are dropped with p.
FilterTypeParams eq_filter_row_take_type(EqFilterParams p, EqFilterType type) {
    return type_params_of(std::move(p), type);
}

// Copies the selected member and leaves params as it was.
FilterTypeParams eq_filter_row_type_params(const EqFilterParams& params, EqFilterType type) {
    return type_params_of(params, type);
}

namespace {

template <std::size_t I, class Params>
bool holds_equal(const FilterTypeParams& held, const Params& p) {
    // The index test must come first, since std::get throws when the variant holds another
    // alternative.
    return held.index() == I && std::get<I>(held) == p;
}

} // namespace

// Gives the same answer as extracting the parameters and comparing them, but without making a
// copy, which suits checks repeated for each card. If held belongs to another type the result is
// false.
bool eq_filter_row_type_params_equal(const FilterTypeParams& held, const EqFilterParams& p,
                                     EqFilterType type) {
    switch (type) {
    case EqFilterType::Peak:
        return holds_equal<0>(held, p.peq);
    case EqFilterType::Notch:
        return holds_equal<1>(held, p.notch);
    case EqFilterType::HighShelf:
        return holds_equal<2>(held, p.high_shelf);
    case EqFilterType::LowShelf:
        return holds_equal<3>(held, p.low_shelf);
    case EqFilterType::HighShelfRbj:
        return holds_equal<4>(held, p.high_shelf_rbj);
    case EqFilterType::LowShelfRbj:
        return holds_equal<5>(held, p.low_shelf_rbj);
    case EqFilterType::HighShelfQ:
        return holds_equal<6>(held, p.high_shelf_q);
    case EqFilterType::LowShelfQ:
        return holds_equal<7>(held, p.low_shelf_q);
    case EqFilterType::AllPass:
        return holds_equal<8>(held, p.all_pass);
    case EqFilterType::AllPassQ:
        return holds_equal<9>(held, p.all_pass_q);
    case EqFilterType::LinkwitzTransform:
        return holds_equal<10>(held, p.linkwitz_transform);
    case EqFilterType::Custom:
        return holds_equal<11>(held, p.custom);
    }
    base::panic("EqFilterType out of range");
}

// Counts the second-order sections a row stands for, whether or not it is enabled. For these
// shelves the integer division gives 1 section for slope 0 or 1, 2 for slope 2 or 3, and 3 for
// slope 4. A custom filter without sections counts as 0.
std::size_t eq_filter_row_section_count(const EqFilterRow& row) {
    switch (row.filter_type) {
    case EqFilterType::HighShelf:
        return (row.params.high_shelf.slope + 2u) / 2u;
    case EqFilterType::LowShelf:
        return (row.params.low_shelf.slope + 2u) / 2u;
    case EqFilterType::Custom:
        return row.params.custom.sections.size();
    default:
        return 1;
    }
}

} // namespace merovane::filter_editor
