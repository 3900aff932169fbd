// The application-held model of one managed spin box: the text being
// edited, the committed fixed-point number, its bounds and its step, and the
// change messages the widget publishes for the application to apply.
#pragma once

#include "base/result.h"
#include "gui_widget/fixed_point.h"
#include "gui_widget/text_input/value.h"

#include <cstdint>
#include <string>
#include <variant>

namespace gui_widget {

// What a spin box publishes: a number to commit (not yet clamped) or a new
// edit text. Applied with SpinBoxValue::apply.
struct SpinBoxChange {
    struct Value {
        std::int64_t number = 0;
        friend bool operator==(const Value&, const Value&) = default;
    };
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    std::variant<Value, Text> change;

    [[nodiscard]] static SpinBoxChange value(std::int64_t n) { return {Value{n}}; }
    [[nodiscard]] static SpinBoxChange text(std::string t) { return {Text{std::move(t)}}; }
    friend bool operator==(const SpinBoxChange&, const SpinBoxChange&) = default;
};

// The amount of one step (also called Step10 and Step100 for the last two).
enum class StepSize : std::uint8_t { Unit = 0, Step = 1, TenSteps = 2, HundredSteps = 3 };

enum class SpinBoxValueError : std::uint8_t { BoundsReversed, BoundsTooLarge };
[[nodiscard]] std::string_view to_string(SpinBoxValueError error);

// Invariants, kept by construction: min <= max, both below 10^(18 - N) in
// magnitude (so every text the widget admits converts), and after a number
// is applied `value` lies in [min, max] with `text` its canonical form.
// While the user edits, `text` may stand for another number; only apply
// changes `value`. A value type: the spin box's record holds a copy.
class SpinBoxValue {
public:
    // Refuses min > max and bounds beyond the fixed-point range; `value` is
    // clamped and written as its canonical text.
    [[nodiscard]] static base::Result<SpinBoxValue, SpinBoxValueError>
    make(FractionDigits n, std::int64_t value, std::int64_t min, std::int64_t max,
         std::int64_t step);

    [[nodiscard]] FractionDigits fraction_digits() const { return n_; }
    [[nodiscard]] const Value& text() const { return text_; }
    [[nodiscard]] std::int64_t value() const { return value_; }
    [[nodiscard]] std::int64_t min() const { return min_; }
    [[nodiscard]] std::int64_t max() const { return max_; }
    [[nodiscard]] std::int64_t step() const { return step_; }

    // Whether an edit text may replace `text`: structure and lengths only
    // (a leading "-" when min < 0, one ".", at most N fraction digits, as
    // many integer digits as the bound on that side has beyond N).
    [[nodiscard]] bool accepts_text(std::string_view candidate) const;
    // `value` minus or plus the amount, saturating, clamped to the bounds.
    [[nodiscard]] std::int64_t step_down(StepSize size) const;
    [[nodiscard]] std::int64_t step_up(StepSize size) const;
    // The number `text` stands for, clamped. A number too large for 64 bits
    // gives the bound on its side; a text that is no number at all (which
    // only application code can set) gives the committed `value`.
    [[nodiscard]] std::int64_t parse_text() const;
    // The only mutation: a Value is clamped and becomes `value` with its
    // canonical text; a Text replaces `text` and leaves `value` alone.
    void apply(SpinBoxChange change);

    // Equal in bounds, step, digits, value and text.
    friend bool operator==(const SpinBoxValue& a, const SpinBoxValue& b) {
        return a.n_ == b.n_ && a.text_ == b.text_ && a.value_ == b.value_ && a.min_ == b.min_ &&
               a.max_ == b.max_ && a.step_ == b.step_;
    }

private:
    SpinBoxValue() = default;
    [[nodiscard]] std::int64_t clamp(std::int64_t v) const;
    [[nodiscard]] std::int64_t amount(StepSize size) const;

    FractionDigits n_ = FractionDigits::One;
    Value text_;
    std::int64_t value_ = 0;
    std::int64_t min_ = 0;
    std::int64_t max_ = 0;
    std::int64_t step_ = 0;
    // `text` was written from `value` and not edited since, so it stands for
    // `value` exactly: reading the number back needs no parsing (a profile
    // of hundreds of filters is read back on every edit).
    bool text_is_value_ = false;
};

// The number the edit text stands for becomes the value, as when the user
// leaves the field or presses Enter.
void commit_text(SpinBoxValue& box);

} // namespace gui_widget
