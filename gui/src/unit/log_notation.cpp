/*
 * Turns device, profile and validation values into short debug text. The functions share no state,
 * and the larger texts nest the smaller: the error list uses the LimitViolation text, which in
 * turn uses those for resource and scope. Some names come from tables indexed by the value itself,
 * so a table's order has to follow the numbering of its values.
 */
#include "gui/unit/log_notation.h"

#include "base/overloaded.h"

#include <array>
#include <fmt/format.h>

namespace merovane::screen::normal_mode {

std::string_view debug_text(dsp_protocol::Model model) {
    return model == dsp_protocol::Model::Kestavo8 ? "Kestavo8" : "Kestavo4";
}

std::string debug_text(dsp_protocol::FwVersion version) {
    return fmt::format("FwVersion {{ major: {}, minor: {} }}", version.major, version.minor);
}

// Slots count from 1, so value 1 reads names[0], "One". The lookup has no bounds check and relies
// on ProfileId holding 1 to 4.
std::string_view debug_text(dsp_protocol::ProfileId slot) {
    static constexpr std::array<std::string_view, 4> names{"One", "Two", "Three", "Four"};
    return names[slot.value() - 1U];
}

// The word is not always the enumerator's name: QueueFull gives "Backlogged" and DeviceGone gives
// "Detached".
std::string_view debug_text(dsp_device::session::CommandRejection reason) {
    using dsp_device::session::CommandRejection;
    switch (reason) {
    case CommandRejection::Superseded:
        return "Superseded";
    case CommandRejection::QueueFull:
        return "Backlogged";
    case CommandRejection::DeviceGone:
        return "Detached";
    case CommandRejection::Unsupported:
        return "Unsupported";
    case CommandRejection::NotAccepted:
        return "NotAccepted";
    }
    // Reached only by a value outside the cases above.
    return "Unsupported";
}

std::string debug_text(const file_ops::ProfileLoadError& error) {
    return file_ops::to_string(error);
}

// A step that from_byte accepts as a profile slot is shown as that profile, so step 2 would read
// "Profile(Two)"; other steps read "Settings".
std::string factory_reset_step_text(std::uint8_t step) {
    if (auto slot = dsp_protocol::ProfileId::from_byte(step))
        return fmt::format("Profile({})", debug_text(*slot));
    return "Settings";
}

// Shapes 0 to 7 have names. A larger number gives nullopt, which lets the caller print the raw
// number instead.
std::optional<std::string_view> dac_filter_shape_text(std::uint8_t shape) {
    static constexpr std::array<std::string_view, 8> names{
        "MinimumPhase",
        "LinearPhaseFastRollOffApodising",
        "LinearPhaseFastRollOff",
        "LinearPhaseFastRollOffLowRipple",
        "LinearPhaseSlowRollOff",
        "MinimumPhaseFastRollOff",
        "MinimumPhaseSlowRollOff",
        "MinimumPhaseSlowRollOffLowDispersion",
    };
    if (shape >= names.size())
        return std::nullopt;
    return names[shape];
}

// The table must list the names in the enumerators' numeric order and grow with them, since the
// index is not checked.
std::string_view debug_text(LimitResource resource) {
    static constexpr std::array<std::string_view, 5> names{
        "InputTaps", "OutputTaps", "InputBiquads", "OutputBiquads", "Delay"};
    return names[static_cast<std::size_t>(resource)];
}

std::string debug_text(const LimitScope& scope) {
    if (!scope.channel)
        return "Total";
    return fmt::format("PerChannel({})", *scope.channel);
}

std::string debug_text(const LimitViolation& v) {
    return fmt::format("LimitViolation {{ resource: {}, scope: {}, max: {}, used: {} }}",
                       debug_text(v.resource), debug_text(v.scope), v.max, v.used);
}

std::string debug_text(const std::vector<ProfileValidationError>& errors) {
    std::string out = "[";
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (i > 0)
            out += ", ";
        if (const auto* v = std::get_if<LimitViolation>(&errors[i].value)) {
            out += fmt::format("LimitExceeded({})", debug_text(*v));
        } else {
            // An entry that is not a LimitViolation must hold the shape byte; std::get throws for
            // anything else.
            const std::uint8_t shape = std::get<std::uint8_t>(errors[i].value);
            const auto name = dac_filter_shape_text(shape);
            out += name ? fmt::format("InvalidDacFilterShape({})", *name)
                        : fmt::format("InvalidDacFilterShape({})", shape);
        }
    }
    return out + "]";
}

// Only the last item is joined with "and": three items give "a, b and c", two give "a and b", and
// one is returned unchanged.
std::string join_with_and(const std::vector<std::string>& items) {
    if (items.empty())
        return {};
    std::string out = items.front();
    for (std::size_t i = 1; i < items.size(); ++i)
        out += (i + 1 == items.size() ? " and " : ", ") + items[i];
    return out;
}

} // namespace merovane::screen::normal_mode
