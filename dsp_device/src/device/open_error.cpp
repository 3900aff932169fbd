/*
 * Turns an OpenError into one line of text by visiting its variant with one overload per
 * alternative; an alternative without a matching overload does not compile.
 */
#include "dsp_device/device/open_error.h"

#include <fmt/format.h>

namespace dsp_device::device {
namespace {

struct OpenErrorText {
    std::string operator()(OpenError::InterfaceClaimed) const {
        return "configurator interface is already claimed by another process";
    }
    // identify() fills supported with newest_kestavo8_firmware, so the text shows both the version
    // found and the limit it passed.
    std::string operator()(const OpenError::FirmwareTooNew& e) const {
        return fmt::format("{} firmware {} exceeds the {} this library supports for that model",
                           dsp_protocol::to_string(e.model), dsp_protocol::to_string(e.firmware),
                           dsp_protocol::to_string(e.supported));
    }
    std::string operator()(const OpenError::UnsupportedModel& e) const {
        return fmt::format("{} is not a model this build of the library supports",
                           dsp_protocol::to_string(e.model));
    }
    std::string operator()(OpenError::NotRecognised) const {
        return "device not recognised as a Kestavo-8 or Kestavo-4";
    }
    // The text is the decoder's own message, for example "unrecognised operating mode byte 3" for
    // a first byte of 3.
    std::string operator()(const OpenError::ModeDecode& e) const {
        return "could not decode UsbGetMode response: " + e.text;
    }
    std::string operator()(const OpenError::Transport& e) const { return e.to_string(); }
};

} // namespace

std::string OpenError::to_string() const {
    return std::visit(OpenErrorText{}, error);
}

} // namespace dsp_device::device
