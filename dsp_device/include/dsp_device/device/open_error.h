// OpenError: why a unit could not be opened, with the texts the user sees.
#pragma once

#include "dsp_device/transport/transport_error.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"

#include <string>
#include <variant>

namespace dsp_device::device {

// Wraps a variant of failure reasons, so each reason carries its own data and callers branch with
// get_if or compare whole errors. There is no default constructor, so an OpenError cannot be made
// without giving it a reason.
struct OpenError {
    // Another process holds the configurator interface or the device.
    struct InterfaceClaimed {
        friend bool operator==(InterfaceClaimed, InterfaceClaimed) = default;
    };
    struct FirmwareTooNew {
        dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
        dsp_protocol::FwVersion firmware;
        dsp_protocol::FwVersion supported;
        friend bool operator==(FirmwareTooNew, FirmwareTooNew) = default;
    };
    struct UnsupportedModel {
        dsp_protocol::Model model = dsp_protocol::Model::Kestavo4;
        friend bool operator==(UnsupportedModel, UnsupportedModel) = default;
    };
    struct NotRecognised {
        friend bool operator==(NotRecognised, NotRecognised) = default;
    };
    struct ModeDecode {
        std::string text;
        friend bool operator==(const ModeDecode&, const ModeDecode&) = default;
    };
    using Transport = transport::TransportError;

    using Variant = std::variant<InterfaceClaimed, FirmwareTooNew, UnsupportedModel, NotRecognised,
                                 ModeDecode, Transport>;

    // Not explicit, so code that must produce an OpenError can hand over NotRecognised{} directly;
    // the constraint removes this constructor for types the variant cannot be built from.
    template <class V>
    requires std::is_constructible_v<Variant, V&&> OpenError(V&& v) : error(std::forward<V>(v)) {}

    [[nodiscard]] std::string to_string() const;

    template <class V>
    [[nodiscard]] const V* get_if() const {
        // Null when another alternative is held; otherwise the pointer refers into this object, so
        // it must not outlive it or a reassignment of error.
        return std::get_if<V>(&error);
    }

    friend bool operator==(const OpenError&, const OpenError&) = default;

    Variant error;
};

} // namespace dsp_device::device
