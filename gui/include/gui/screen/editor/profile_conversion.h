// The conversion of a ProfileEditor into the protocol's profile record, with
// the check against the unit's fixed firmware limits; the name conversions,
// the FIR narrowing and the firmware limits themselves.
#pragma once

#include "base/result.h"
#include "dsp_protocol/limits.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"
#include "gui/screen/editor/profile_editor.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace merovane::screen::editor {

// Why a profile cannot be built or would not fit the unit.
namespace profile_error {
// DAC filter shape 3 is not available on a Kestavo-8.
struct InvalidDacFilterShape {
    dsp_protocol::DacFilterShape shape = dsp_protocol::DacFilterShape::MinimumPhase;
    friend bool operator==(const InvalidDacFilterShape&, const InvalidDacFilterShape&) = default;
};
// A name the fixed-width field cannot hold (too long, or not printable
// ASCII); `what` is "Profile name" or the output's label.
struct InvalidName {
    std::string what;
    friend bool operator==(const InvalidName&, const InvalidName&) = default;
};
// A committed FIR coefficient without a finite single-precision value.
struct NonFiniteFirCoefficient {
    std::string channel; // "Input 1", "Output 3"
    friend bool operator==(const NonFiniteFirCoefficient&,
                           const NonFiniteFirCoefficient&) = default;
};
} // namespace profile_error

using ProfileLimitError =
    std::variant<profile_error::InvalidDacFilterShape, dsp_protocol::LimitViolation,
                 profile_error::InvalidName, profile_error::NonFiniteFirCoefficient>;

// The line the user reads for one error ("• Shared taps limit exceeded
// (used: 20,000; max: 16,384)").
[[nodiscard]] std::string channel_usage_text(const ProfileLimitError& error);
[[nodiscard]] std::string channel_usage_text(const dsp_protocol::LimitViolation& violation);
[[nodiscard]] std::vector<std::string>
channel_usage_texts(const std::vector<ProfileLimitError>& errors);

enum class NameError : std::uint8_t {
    TooLong,  // more bytes than the field holds
    NonAscii, // a byte outside printable ASCII (a UTF-8 sequence included)
};

// Whether `text` fits a name field of `size` bytes: at most `size` bytes, each
// printable ASCII (0x20..=0x7E). A text that does not fit is refused whole,
// never cut (so never inside a UTF-8 sequence).
[[nodiscard]] bool name_text_fits(std::string_view text, std::size_t size);

[[nodiscard]] base::Result<dsp_protocol::ProfileName, NameError>
profile_name_from_text(std::string_view text);
[[nodiscard]] base::Result<dsp_protocol::ChannelName, NameError>
channel_name_from_text(std::string_view text);

// Each coefficient rounded to single precision; none when one has no finite
// single-precision value.
[[nodiscard]] std::optional<dsp_protocol::FirFilter>
fir_filter_from_committed(const std::vector<double>& coefficients, bool enabled);

// The firmware limits of a unit at `rate`. An unknown firmware version gives
// the strictest limits known for the model and rate.
[[nodiscard]] dsp_protocol::ProfileLimits
firmware_limits(dsp_protocol::Model model, std::optional<dsp_protocol::FwVersion> firmware,
                dsp::SampleRate rate);

// The most FIR taps one channel may hold under `limits`: an input the inputs'
// total, an output its own limit where the firmware has one, else the total.
[[nodiscard]] std::size_t channel_fir_taps(const dsp_protocol::ProfileLimits& limits, bool output);

// Every channel's resource use, from the edited and committed values (the
// editor's current state): inputs then outputs.
struct ProfileUsage {
    std::vector<dsp_protocol::ChannelUsage> inputs;
    std::vector<dsp_protocol::ChannelUsage> outputs;
};
[[nodiscard]] ProfileUsage profile_usage(const ProfileEditor& editor);

// The DAC shape check and the limit violations of the editor's current state,
// in the limit check's order; empty when it fits.
[[nodiscard]] std::vector<ProfileLimitError>
check_profile_limits(const ProfileEditor& editor, dsp_protocol::Model model,
                     const dsp_protocol::ProfileLimits& limits);

// The profile the editor describes, spin boxes read from their typed texts
// (clamped), checked against the unit's limits; the editor is not changed.
[[nodiscard]] base::Result<dsp_protocol::DeviceProfile, std::vector<ProfileLimitError>>
profile_from_editor(const ProfileEditor& editor, dsp_protocol::Model model,
                    std::optional<dsp_protocol::FwVersion> firmware);

} // namespace merovane::screen::editor
