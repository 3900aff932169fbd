// Why a command was not carried out; one byte, fixed numbering.
#pragma once

#include "base/enum_text.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace dsp_device::session {

// Gives each reason for refusing a command a fixed byte and a readable text, kept in a constexpr
// table that to_string looks up.
enum class CommandRejection : std::uint8_t {
    Superseded = 0,
    QueueFull = 1,
    DeviceGone = 2,
    Unsupported = 3,
    NotAccepted = 4,
};
inline constexpr std::array<base::EnumText<CommandRejection>, 5> command_rejection_texts = {{
    {CommandRejection::Superseded, "superseded by a newer change of the same setting"},
    {CommandRejection::QueueFull, "the unit's command queue is full"},
    {CommandRejection::DeviceGone, "the unit is not connected"},
    {CommandRejection::Unsupported, "the unit does not support this command"},
    {CommandRejection::NotAccepted, "the unit did not accept the value"},
}};
// Checks the table against the enum at compile time; a value added after NotAccepted needs its own
// row, a larger array size and its name here, all changed together.
static_assert(base::tabled_in_order(command_rejection_texts, CommandRejection::NotAccepted));

[[nodiscard]] constexpr std::string_view to_string(CommandRejection r) {
    return base::text_in(command_rejection_texts, r);
}

} // namespace dsp_device::session
