// The messages that edit one row's parameters, per filter type, and their
// update: which type's committed parameters an edit touched.
#pragma once

#include "gui/filter_editor/eq_filter_row.h"

#include <cstdint>
#include <string>
#include <variant>

namespace merovane::filter_editor {

using gui_widget::SpinBoxChange;

// Peak, Notch, the shelves, All Pass Q and Linkwitz Transform: which spin box
// changed. Shelf's Slope carries the chosen slope code instead.
enum class PeqField : std::uint8_t { Frequency = 0, Gain = 1, Q = 2 };
enum class NotchField : std::uint8_t { Frequency = 0, Q = 1 };
enum class ShelfField : std::uint8_t { Frequency = 0, Gain = 1 };
enum class ShelfQField : std::uint8_t { Frequency = 0, Gain = 1, Q = 2 };
enum class LinkwitzField : std::uint8_t { F0 = 0, Q0 = 1, FP = 2, QP = 3 };

template <class Field>
struct SpinBoxEdit {
    Field field;
    SpinBoxChange change;
    friend bool operator==(const SpinBoxEdit&, const SpinBoxEdit&) = default;
};

struct ShelfSlope {
    std::uint8_t slope = 0;
    friend bool operator==(const ShelfSlope&, const ShelfSlope&) = default;
};
using ShelfMessage = std::variant<SpinBoxEdit<ShelfField>, ShelfSlope>;
using ShelfRbjMessage = SpinBoxEdit<ShelfField>;
using ShelfQMessage = SpinBoxEdit<ShelfQField>;
using PeqMessage = SpinBoxEdit<PeqField>;
using NotchMessage = SpinBoxEdit<NotchField>;
using AllPassQMessage = SpinBoxEdit<NotchField>;
using LinkwitzTransformMessage = SpinBoxEdit<LinkwitzField>;

namespace all_pass {
struct Frequency {
    SpinBoxChange change;
    friend bool operator==(const Frequency&, const Frequency&) = default;
};
struct SelectOrder {
    FilterOrder order;
    friend bool operator==(const SelectOrder&, const SelectOrder&) = default;
};
struct EditFirstOrder {
    std::string text;
    friend bool operator==(const EditFirstOrder&, const EditFirstOrder&) = default;
};
// `field` 0 is b1, any other a1.
struct EditSecondOrder {
    std::string text;
    std::uint8_t field = 0;
    friend bool operator==(const EditSecondOrder&, const EditSecondOrder&) = default;
};
struct UndoChanges {
    bool second = false;
    friend bool operator==(const UndoChanges&, const UndoChanges&) = default;
};
struct ApplyChanges {
    bool second = false;
    friend bool operator==(const ApplyChanges&, const ApplyChanges&) = default;
};
} // namespace all_pass
using AllPassMessage =
    std::variant<all_pass::Frequency, all_pass::SelectOrder, all_pass::EditFirstOrder,
                 all_pass::EditSecondOrder, all_pass::UndoChanges, all_pass::ApplyChanges>;

namespace custom {
struct AddSection {
    friend bool operator==(const AddSection&, const AddSection&) = default;
};
struct UndoChanges {
    friend bool operator==(const UndoChanges&, const UndoChanges&) = default;
};
struct ApplyChanges {
    friend bool operator==(const ApplyChanges&, const ApplyChanges&) = default;
};
struct SelectSection {
    std::uint8_t section = 0;
    friend bool operator==(const SelectSection&, const SelectSection&) = default;
};
// `coefficient` 0 b0 .. 4 a2; anything else is b0.
struct EditCoefficient {
    std::uint8_t section = 0;
    std::uint8_t coefficient = 0;
    std::string text;
    friend bool operator==(const EditCoefficient&, const EditCoefficient&) = default;
};
struct DeleteSection {
    std::uint8_t section = 0;
    friend bool operator==(const DeleteSection&, const DeleteSection&) = default;
};
} // namespace custom
using CustomMessage =
    std::variant<custom::AddSection, custom::UndoChanges, custom::ApplyChanges,
                 custom::SelectSection, custom::EditCoefficient, custom::DeleteSection>;

// One row's parameter message; the alternatives in the listed order of the
// types (Peak, Notch, High Shelf, Low Shelf, High/Low Shelf RBJ, High/Low
// Shelf Q, All Pass, All Pass Q, Linkwitz Transform, Custom).
using FilterTypeMessage =
    std::variant<SpinBoxEdit<PeqField>, SpinBoxEdit<NotchField>, ShelfMessage, ShelfMessage,
                 SpinBoxEdit<ShelfField>, SpinBoxEdit<ShelfField>, SpinBoxEdit<ShelfQField>,
                 SpinBoxEdit<ShelfQField>, AllPassMessage, SpinBoxEdit<NotchField>,
                 SpinBoxEdit<LinkwitzField>, CustomMessage>;

// The most sections the custom editor adds.
inline constexpr std::size_t max_custom_sections = 4;

// Applies `message` to the record it names. Returns the type whose committed
// parameters it touched, or none when only typed texts or the shown section
// changed. A message naming a section that does not exist changes nothing.
[[nodiscard]] std::optional<EqFilterType> update_filter_type(EqFilterParams& params,
                                                             const FilterTypeMessage& message);

// The custom editor's update alone (the Custom alternative above).
[[nodiscard]] std::optional<EqFilterType> update_custom(filter_import::CustomParams& params,
                                                        const CustomMessage& message);

// Commits every coefficient of every section.
void commit_custom_sections(std::vector<filter_import::CustomSection>& sections);

// Whether every coefficient of every section reads as a storable number, and
// whether any was typed but not applied: what the Apply and Undo row shows.
[[nodiscard]] bool custom_sections_valid(const std::vector<filter_import::CustomSection>& sections);
[[nodiscard]] bool
custom_sections_modified(const std::vector<filter_import::CustomSection>& sections);

} // namespace merovane::filter_editor
