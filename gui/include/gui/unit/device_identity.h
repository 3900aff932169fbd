// DeviceIdentity: the application's name for one unit, physical (serial
// number and model) or demo (its model). A small value, compared and hashed
// by value; light enough for every header that names a unit.
#pragma once

#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"

#include <cstdint>
#include <functional>
#include <string>

namespace merovane::devices {

struct DeviceIdentity {
    enum class Kind : std::uint8_t { Physical, Demo };

    Kind kind = Kind::Demo;
    // Meaningful for a physical unit only; zero for a demo unit.
    dsp_protocol::SerialNumber serial{};
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;

    [[nodiscard]] static DeviceIdentity physical(dsp_protocol::SerialNumber serial,
                                                 dsp_protocol::Model model) {
        return {Kind::Physical, serial, model};
    }
    [[nodiscard]] static DeviceIdentity demo(dsp_protocol::Model model) {
        return {Kind::Demo, {}, model};
    }
    [[nodiscard]] bool is_demo() const { return kind == Kind::Demo; }

    // Two demo identities are equal when their models are; two physical ones
    // when serial number and model are.
    friend bool operator==(const DeviceIdentity& a, const DeviceIdentity& b) {
        return a.kind == b.kind && a.model == b.model &&
               (a.kind == Kind::Demo || a.serial == b.serial);
    }
};

// "Physical { serial_number: 1234-5678-9012-3456, model: Kestavo8 }",
// "Demo(Kestavo4)": the form of the `device` log field.
[[nodiscard]] std::string debug_text(const DeviceIdentity& identity);

} // namespace merovane::devices

template <>
struct std::hash<merovane::devices::DeviceIdentity> {
    std::size_t operator()(const merovane::devices::DeviceIdentity& id) const noexcept {
        const std::uint64_t serial = id.is_demo() ? 0 : id.serial.value;
        return std::hash<std::uint64_t>{}(serial * 31 + static_cast<std::uint64_t>(id.model) * 2 +
                                          (id.is_demo() ? 1 : 0));
    }
};
