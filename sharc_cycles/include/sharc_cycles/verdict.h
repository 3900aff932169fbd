// The verdict on a load estimate, as the telemetry window shows it.
#pragma once

#include "base/enum_text.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace sharc_cycles {

// A report gets a single verdict, and a broken firmware limit outranks the cycle figures, so
// ExceedsLimit does not tell whether the load is also over budget.
enum class Verdict : std::uint8_t { Fits, LittleHeadroom, OverBudget, ExceedsLimit };
inline constexpr std::array<base::EnumText<Verdict>, 4> verdict_texts = {{
    {Verdict::Fits, "fits with room to spare"},
    {Verdict::LittleHeadroom, "fits, but with little headroom"},
    {Verdict::OverBudget, "over budget, the DSP cannot keep up"},
    {Verdict::ExceedsLimit, "exceeds a fixed limit in the firmware"},
}};
// Names the last enumerator, so appending a verdict means changing this line too.
static_assert(base::tabled_in_order(verdict_texts, Verdict::ExceedsLimit));
[[nodiscard]] constexpr std::string_view to_string(Verdict verdict) {
    return base::text_in(verdict_texts, verdict);
}

} // namespace sharc_cycles
