// The identity of a unit inside the application: a physical unit (its serial
// number and model) or a demo unit of a model. Compared and hashed by value.
#pragma once

#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"

#include <cstddef>
#include <functional>
#include <variant>

namespace merovane::app {

struct PhysicalUnit {
    dsp_protocol::SerialNumber serial_number;
    dsp_protocol::Model model;
    friend bool operator==(const PhysicalUnit&, const PhysicalUnit&) = default;
};

struct DemoUnit {
    dsp_protocol::Model model;
    friend bool operator==(const DemoUnit&, const DemoUnit&) = default;
};

struct DeviceIdentity {
    std::variant<PhysicalUnit, DemoUnit> unit;

    // The model of the physical unit, or the model the demo unit shows.
    [[nodiscard]] dsp_protocol::Model model() const {
        return std::visit([](const auto& u) { return u.model; }, unit);
    }
    friend bool operator==(const DeviceIdentity&, const DeviceIdentity&) = default;
};

} // namespace merovane::app

template <>
struct std::hash<merovane::app::DeviceIdentity> {
    std::size_t operator()(const merovane::app::DeviceIdentity& id) const noexcept {
        const auto model = static_cast<std::size_t>(id.model());
        if (const auto* p = std::get_if<merovane::app::PhysicalUnit>(&id.unit))
            return std::hash<std::uint64_t>{}(p->serial_number.value) * 31 + model;
        return model ^ 0x9e3779b97f4a7c15ULL;
    }
};
