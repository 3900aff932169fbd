/*
 * Renders a list of profile limit errors as one bracketed, comma-separated string, with "[]" for
 * an empty list. Each error is visited by the lambda for its alternative, and an alternative
 * without a matching lambda does not compile.
 */
#include "gui/screen/normal_mode/profile_limit_notation.h"

#include "base/overloaded.h"
#include "gui/unit/log_notation.h"

#include <fmt/format.h>

namespace merovane::screen::normal_mode {

std::string debug_text(const std::vector<editor::ProfileLimitError>& errors) {
    namespace pe = editor::profile_error;
    std::string out = "[";
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += std::visit(
            base::Overloaded{
                [](const pe::InvalidDacFilterShape& e) {
                    // A shape code without a name prints as its number: were 9 unnamed, the text
                    // would be InvalidDacFilterShape(9).
                    const auto shape = static_cast<std::uint8_t>(e.shape);
                    const auto name = dac_filter_shape_text(shape);
                    return name ? fmt::format("InvalidDacFilterShape({})", *name)
                                : fmt::format("InvalidDacFilterShape({})", shape);
                },
                [](const dsp_protocol::LimitViolation& v) {
                    // The protocol's violation is copied into the LimitViolation that debug_text
                    // can render. The channel is set only for a per-channel limit; for another
                    // scope it keeps its default, so the two can be told apart.
                    LimitViolation shown;
                    shown.resource = static_cast<LimitResource>(v.resource);
                    if (const auto* c =
                            std::get_if<dsp_protocol::LimitScope::PerChannel>(&v.scope.value))
                        shown.scope.channel = static_cast<std::uint32_t>(c->channel);
                    shown.max = static_cast<std::uint32_t>(v.max);
                    shown.used = static_cast<std::uint32_t>(v.used);
                    return fmt::format("LimitExceeded({})", debug_text(shown));
                },
                [](const pe::InvalidName& e) { return fmt::format("InvalidName({})", e.what); },
                [](const pe::NonFiniteFirCoefficient& e) {
                    return fmt::format("NonFiniteFirCoefficient({})", e.channel);
                },
            },
            errors[i]);
    }
    return out + "]";
}

} // namespace merovane::screen::normal_mode
