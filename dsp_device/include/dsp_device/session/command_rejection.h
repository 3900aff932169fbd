// Why a command was not carried out; one byte, fixed numbering.
#pragma once

#include <cstdint>
#include <string_view>

namespace dsp_device::session {

enum class CommandRejection : std::uint8_t {
    Superseded = 0,  // "superseded by a newer change of the same setting"
    QueueFull = 1,   // "the unit's command queue is full"
    DeviceGone = 2,  // "the unit is not connected"
    Unsupported = 3, // "the unit does not support this command"
    NotAccepted = 4, // "the unit did not accept the value"
};

[[nodiscard]] constexpr std::string_view command_rejection_text(CommandRejection r) {
    switch (r) {
    case CommandRejection::Superseded:
        return "superseded by a newer change of the same setting";
    case CommandRejection::QueueFull:
        return "the unit's command queue is full";
    case CommandRejection::DeviceGone:
        return "the unit is not connected";
    case CommandRejection::Unsupported:
        return "the unit does not support this command";
    case CommandRejection::NotAccepted:
        return "the unit did not accept the value";
    }
    return "unknown rejection";
}

} // namespace dsp_device::session
