// The panels of one input and one output channel of a loaded profile: title,
// level meter, link, filter buttons with their limit warnings, gain (and
// delay), mute and invert. Pure functions of the channel's editor; they only
// emit edits, which the normal-mode update applies.
#pragma once

#include "gui/screen/editor/profile_conversion.h"
#include "gui/screen/editor/profile_edit.h"
#include "gui/screen/editor/profile_editor.h"
#include "ui/element.h"

#include <cstdint>
#include <string>
#include <vector>

namespace merovane::screen::editor {

// What a channel's meter shows: nothing (the unit reports no levels), an
// empty bar (the unit plays another profile), or the channel's live level.
struct ChannelMeter {
    enum class Kind : std::uint8_t { None, Silent, Live };
    Kind kind = Kind::None;
    float level = 0;        // linear, 1.0 = full scale
    std::uint8_t state = 0; // the unit's state byte of an output level
    friend bool operator==(const ChannelMeter&, const ChannelMeter&) = default;
};

// The level in dBFS the meter draws: -inf for a level of 0, and for one that
// is negative or not a number (the lowest level, never a garbage bar).
[[nodiscard]] float meter_dbfs(float linear);

// "\n34.3cm": the distance sound travels (343 m/s) in the delay, for the
// delay tooltip; empty for no delay. `hundredths_ms` is the committed value.
[[nodiscard]] std::string delay_distance_text(std::int64_t hundredths_ms);

// The warning glyph of the icon font appended to a filter button's label.
inline constexpr const char* limit_warning_glyph = "\uF12A";

// The limit texts that mark one channel's filter buttons, and which buttons.
struct ChannelWarnings {
    std::vector<std::string> texts; // the tooltip's lines, biquads first
    bool eq = false;
    bool fir = false;
    bool crossover = false;
};
// An input: EQ rows and FIR taps against the input limits of this channel
// or of all inputs; a resource the channel does not use never marks it.
[[nodiscard]] ChannelWarnings input_warnings(const InputChannelEditor& input, std::size_t channel,
                                             const std::vector<ProfileLimitError>& errors);
// An output: EQ rows and crossover sections share the biquad limits.
[[nodiscard]] ChannelWarnings output_warnings(const OutputChannelEditor& output,
                                              std::size_t channel,
                                              const std::vector<ProfileLimitError>& errors);

[[nodiscard]] ui::Element<InputFieldEdit>
input_channel_view(std::size_t channel, const InputChannelEditor& input, std::uint64_t slot_index,
                   const ChannelMeter& meter, const std::vector<ProfileLimitError>& errors);

[[nodiscard]] ui::Element<OutputFieldEdit>
output_channel_view(const OutputChannelEditor& output, std::uint64_t slot_index,
                    std::size_t channel, std::size_t output_count, const ChannelMeter& meter,
                    const std::vector<ProfileLimitError>& errors);

// The partner choices of an output's link drop-down: every other output of
// a four- or eight-output profile, none for any other count.
[[nodiscard]] std::vector<std::uint64_t> link_partner_options(std::uint64_t index,
                                                              std::size_t output_count);

} // namespace merovane::screen::editor
