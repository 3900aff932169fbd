// The debugging notation of the values the normal mode screen and the
// per-unit handlers write into log fields, and join_with_and for sentences
// that list several items.
#pragma once

#include "dsp_device/session/command_rejection.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/file_ops/profile_load_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace merovane::screen::normal_mode {

// "Kestavo8", "Kestavo4".
[[nodiscard]] std::string_view debug_text(dsp_protocol::Model model);
// "FwVersion { major: 1, minor: 9 }".
[[nodiscard]] std::string debug_text(dsp_protocol::FwVersion version);
// "One" to "Four".
[[nodiscard]] std::string_view debug_text(dsp_protocol::ProfileId slot);
// "Superseded", "Backlogged", "Detached", "Unsupported", "NotAccepted".
[[nodiscard]] std::string_view debug_text(dsp_device::session::CommandRejection reason);
// "Decode", "UnsupportedSchemaVersion(7)", "Parse(...)".
[[nodiscard]] std::string debug_text(const file_ops::ProfileLoadError& error);

// The part of the unit one step of a factory reset clears: 0 = Settings,
// 1 to 4 = that profile. "Settings", "Profile(Two)".
[[nodiscard]] std::string factory_reset_step_text(std::uint8_t step);

// The filter shape of the DAC, by value 0 to 7: "MinimumPhase", ...; none
// for any other value.
[[nodiscard]] std::optional<std::string_view> dac_filter_shape_text(std::uint8_t shape);

enum class LimitResource : std::uint8_t {
    InputTaps,
    OutputTaps,
    InputBiquads,
    OutputBiquads,
    Delay
};
[[nodiscard]] std::string_view debug_text(LimitResource resource);

// Total, or one channel (0-based).
struct LimitScope {
    std::optional<std::uint32_t> channel;
    friend bool operator==(const LimitScope&, const LimitScope&) = default;
};
// "Total", "PerChannel(0)".
[[nodiscard]] std::string debug_text(const LimitScope& scope);

struct LimitViolation {
    LimitResource resource = LimitResource::InputTaps;
    LimitScope scope;
    std::uint32_t max = 0;
    std::uint32_t used = 0;
    friend bool operator==(const LimitViolation&, const LimitViolation&) = default;
};
// "LimitViolation { resource: InputBiquads, scope: PerChannel(0), max: 10, used: 12 }".
[[nodiscard]] std::string debug_text(const LimitViolation& violation);

// Why a profile cannot be written: a firmware limit it exceeds, or a DAC
// filter shape the unit does not have.
struct ProfileValidationError {
    std::variant<LimitViolation, std::uint8_t> value;
    friend bool operator==(const ProfileValidationError&, const ProfileValidationError&) = default;
};
// "[LimitExceeded(LimitViolation { ... }), InvalidDacFilterShape(MinimumPhase)]".
[[nodiscard]] std::string debug_text(const std::vector<ProfileValidationError>& errors);

// "a", "a and b", "a, b and c"; empty for none.
[[nodiscard]] std::string join_with_and(const std::vector<std::string>& items);

} // namespace merovane::screen::normal_mode
