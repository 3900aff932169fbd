/*
 * Applies one edit message from the filter editor to the stored parameters of the filter type it
 * belongs to, and answers which type's settings were touched, if any. update_filter_type picks the
 * parameter block by the message's variant index; spin box edits go through small field-to-box
 * helpers, while shelf, all-pass and custom messages have updaters of their own. Typed
 * coefficients are drafts: editing or undoing them returns nullopt, and the type is returned once
 * an apply message commits them. The views tag their messages with the same indices, so both sides
 * must be renumbered together.
 */
#include "gui/filter_editor/filter_type_message.h"

#include "base/overloaded.h"

#include <algorithm>

namespace merovane::filter_editor {
namespace {

using filter_import::commit_coefficient;
using filter_import::edit_coefficient;
using filter_import::reset_coefficient;

// Returns a reference into p, so that apply changes the stored box and not a copy. Q breaks out to
// the final return, which leaves no path without a box, even for a value outside the enumerators.
SpinBoxValue& peq_box(PeqParams& p, PeqField f) {
    switch (f) {
    case PeqField::Frequency:
        return p.frequency;
    case PeqField::Gain:
        return p.gain;
    case PeqField::Q:
        break;
    }
    return p.q;
}

// Works on any parameter struct with frequency and gain members, which lets the plain and the Rbj
// shelves share it. Any field other than Frequency lands on gain.
template <class Params>
SpinBoxValue& shelf_box(Params& p, ShelfField f) {
    return f == ShelfField::Frequency ? p.frequency : p.gain;
}

SpinBoxValue& shelf_q_box(ShelfQParams& p, ShelfQField f) {
    switch (f) {
    case ShelfQField::Frequency:
        return p.frequency;
    case ShelfQField::Gain:
        return p.gain;
    case ShelfQField::Q:
        break;
    }
    return p.q;
}

// Serves both notch and all_pass_q, whose edits carry the same NotchField. Any field other than
// Frequency lands on q.
template <class Params>
SpinBoxValue& frequency_or_q(Params& p, NotchField f) {
    return f == NotchField::Frequency ? p.frequency : p.q;
}

SpinBoxValue& linkwitz_box(LinkwitzTransformParams& p, LinkwitzField f) {
    switch (f) {
    case LinkwitzField::F0:
        return p.f0;
    case LinkwitzField::Q0:
        return p.q0;
    case LinkwitzField::FP:
        return p.fp;
    case LinkwitzField::QP:
        break;
    }
    return p.qp;
}

// High and low shelf share this code and the ShelfParams struct, so nothing in p or m tells them
// apart; the caller passes the type to report back.
std::optional<EqFilterType> update_shelf(ShelfParams& p, const ShelfMessage& m, EqFilterType type) {
    // Slopes are capped on the way in: 9 is stored as 7, while 3 stays 3. Box edits pass through
    // apply instead.
    std::visit(base::Overloaded{
                   [&](const SpinBoxEdit<ShelfField>& e) { shelf_box(p, e.field).apply(e.change); },
                   [&](const ShelfSlope& s) { p.slope = std::min<std::uint8_t>(s.slope, 7); },
               },
               m);
    return type;
}

std::optional<EqFilterType> update_all_pass(AllPassParams& p, const AllPassMessage& m) {
    // The lambdas spell out their return type because std::visit needs the same one from each, and
    // nullopt and an enumerator would deduce differently.
    return std::visit(base::Overloaded{
                          [&](const all_pass::Frequency& e) -> std::optional<EqFilterType> {
                              p.frequency.apply(e.change);
                              return EqFilterType::AllPass;
                          },
                          [&](const all_pass::SelectOrder& e) -> std::optional<EqFilterType> {
                              p.order = e.order;
                              return EqFilterType::AllPass;
                          },
                          [&](const all_pass::EditFirstOrder& e) -> std::optional<EqFilterType> {
                              edit_coefficient(p.first_order_a1, e.text);
                              return std::nullopt;
                          },
                          [&](const all_pass::EditSecondOrder& e) -> std::optional<EqFilterType> {
                              // Field 0 means b1 and anything else a1, the numbering
                              // all_pass_params_view uses when it builds these messages.
                              edit_coefficient(e.field == 0 ? p.second_order_b1 : p.second_order_a1,
                                               e.text);
                              return std::nullopt;
                          },
                          [&](const all_pass::UndoChanges& e) -> std::optional<EqFilterType> {
                              // The flag in the message, not p.order, selects the coefficient set,
                              // so undoing one order leaves the drafts of the other as they are.
                              if (e.second) {
                                  reset_coefficient(p.second_order_a1);
                                  reset_coefficient(p.second_order_b1);
                              } else {
                                  reset_coefficient(p.first_order_a1);
                              }
                              return std::nullopt;
                          },
                          [&](const all_pass::ApplyChanges& e) -> std::optional<EqFilterType> {
                              // Validity is not tested here. The view attaches this message only
                              // while the shown coefficients are valid, and another sender has to
                              // keep to the same precondition.
                              if (e.second) {
                                  commit_coefficient(p.second_order_a1);
                                  commit_coefficient(p.second_order_b1);
                              } else {
                                  commit_coefficient(p.first_order_a1);
                              }
                              return EqFilterType::AllPass;
                          },
                      },
                      m);
}

} // namespace

// Goes through the whole list, so drafts in sections other than the current one are committed as
// well.
void commit_custom_sections(std::vector<filter_import::CustomSection>& sections) {
    for (auto& section : sections)
        for (auto& field : section.coefficients)
            commit_coefficient(field);
}

// One invalid coefficient in any section makes the answer false, whichever section is current. An
// empty list counts as valid.
bool custom_sections_valid(const std::vector<filter_import::CustomSection>& sections) {
    return std::all_of(sections.begin(), sections.end(), [](const auto& s) {
        return std::all_of(s.coefficients.begin(), s.coefficients.end(),
                           [](const auto& c) { return c.valid; });
    });
}

// One modified coefficient in any section is enough for true; an empty list gives false.
bool custom_sections_modified(const std::vector<filter_import::CustomSection>& sections) {
    return std::any_of(sections.begin(), sections.end(), [](const auto& s) {
        return std::any_of(s.coefficients.begin(), s.coefficients.end(),
                           [](const auto& c) { return c.modified; });
    });
}

// Keeps p.current a valid index into p.sections: adding moves it to the new section, selecting
// checks the range first, and deleting pulls it back when the list has become too short.
std::optional<EqFilterType> update_custom(filter_import::CustomParams& p, const CustomMessage& m) {
    constexpr auto changed = EqFilterType::Custom;
    return std::visit(base::Overloaded{
                          [&](const custom::AddSection&) -> std::optional<EqFilterType> {
                              // At the limit the section list and the index stay as they were, and
                              // the type is still returned.
                              if (p.sections.size() < max_custom_sections) {
                                  p.sections.emplace_back();
                                  // The new section becomes the current one: with two sections,
                                  // the append makes three and current turns 2. The index is
                                  // stored in eight bits, so max_custom_sections must not exceed
                                  // 256.
                                  p.current = static_cast<std::uint8_t>(p.sections.size() - 1);
                              }
                              return changed;
                          },
                          [&](const custom::UndoChanges&) -> std::optional<EqFilterType> {
                              for (auto& section : p.sections)
                                  for (auto& field : section.coefficients)
                                      reset_coefficient(field);
                              return std::nullopt;
                          },
                          [&](const custom::ApplyChanges&) -> std::optional<EqFilterType> {
                              commit_custom_sections(p.sections);
                              return changed;
                          },
                          [&](const custom::SelectSection& e) -> std::optional<EqFilterType> {
                              // An index past the end is ignored. Selecting only moves the index
                              // and leaves the coefficients alone, hence the nullopt.
                              if (e.section < p.sections.size())
                                  p.current = e.section;
                              return std::nullopt;
                          },
                          [&](const custom::EditCoefficient& e) -> std::optional<EqFilterType> {
                              if (e.section >= p.sections.size())
                                  return std::nullopt;
                              // Each section is addressed by slots 0 to 4. Anything outside that
                              // range falls back to slot 0, so 4 stays 4 and 7 becomes 0, and the
                              // array access below remains in bounds.
                              const std::size_t c =
                                  e.coefficient >= 1 && e.coefficient <= 4 ? e.coefficient : 0;
                              edit_coefficient(p.sections[e.section].coefficients[c], e.text);
                              return std::nullopt;
                          },
                          [&](const custom::DeleteSection& e) -> std::optional<EqFilterType> {
                              // The last section stays: a custom band of no sections would
                              // leave the shown index pointing at nothing.
                              if (e.section >= p.sections.size() || p.sections.size() < 2)
                                  return std::nullopt;
                              // Taken before the erase, because the clamp below is written in
                              // terms of the old size.
                              const std::size_t old_count = p.sections.size();
                              p.sections.erase(p.sections.begin() + e.section);
                              // old_count - 2 is the last index after the erase, and the check for
                              // at least two sections keeps it from wrapping. With three sections
                              // and current 2, a delete leaves two, so current drops to 1.
                              if (p.current > old_count - 2)
                                  p.current = static_cast<std::uint8_t>(old_count - 2);
                              return changed;
                          },
                      },
                      m);
}

// Entry point for messages of any filter type. The result names the type whose parameters the
// message addressed, or is nullopt when just a draft or the section selection moved.
std::optional<EqFilterType> update_filter_type(EqFilterParams& p, const FilterTypeMessage& m) {
    // Several types share a message shape, such as the two shelves, so the position in the variant
    // identifies the type and visiting by alternative type could not. Each case must use its own
    // index in std::get, which throws on a mismatch.
    switch (m.index()) {
    case 0: {
        const auto& e = std::get<0>(m);
        peq_box(p.peq, e.field).apply(e.change);
        return EqFilterType::Peak;
    }
    case 1: {
        const auto& e = std::get<1>(m);
        frequency_or_q(p.notch, e.field).apply(e.change);
        return EqFilterType::Notch;
    }
    case 2:
        return update_shelf(p.high_shelf, std::get<2>(m), EqFilterType::HighShelf);
    case 3:
        return update_shelf(p.low_shelf, std::get<3>(m), EqFilterType::LowShelf);
    case 4: {
        const auto& e = std::get<4>(m);
        shelf_box(p.high_shelf_rbj, e.field).apply(e.change);
        return EqFilterType::HighShelfRbj;
    }
    case 5: {
        const auto& e = std::get<5>(m);
        shelf_box(p.low_shelf_rbj, e.field).apply(e.change);
        return EqFilterType::LowShelfRbj;
    }
    case 6: {
        const auto& e = std::get<6>(m);
        shelf_q_box(p.high_shelf_q, e.field).apply(e.change);
        return EqFilterType::HighShelfQ;
    }
    case 7: {
        const auto& e = std::get<7>(m);
        shelf_q_box(p.low_shelf_q, e.field).apply(e.change);
        return EqFilterType::LowShelfQ;
    }
    case 8:
        return update_all_pass(p.all_pass, std::get<8>(m));
    case 9: {
        const auto& e = std::get<9>(m);
        frequency_or_q(p.all_pass_q, e.field).apply(e.change);
        return EqFilterType::AllPassQ;
    }
    case 10: {
        const auto& e = std::get<10>(m);
        linkwitz_box(p.linkwitz_transform, e.field).apply(e.change);
        return EqFilterType::LinkwitzTransform;
    }
    // Index 11 is the custom filter. Any other index arriving here, including that of a valueless
    // variant, makes std::get throw.
    default:
        return update_custom(p.custom, std::get<11>(m));
    }
}

} // namespace merovane::filter_editor
