// The plain-text report About copies to the clipboard: the connected units,
// the program's version and the host system. Built from given values only.
#pragma once

#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"
#include "ui/services.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merovane::screen::modal {

struct UnitSummary {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    dsp_protocol::SerialNumber serial;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    friend bool operator==(const UnitSummary&, const UnitSummary&) = default;
};

// The host as the report and About describe it; absent where the platform
// did not say.
struct SystemInformationRecord {
    std::optional<std::string> os_name;
    std::optional<std::string> kernel_version;
    std::optional<std::string> os_version;
    std::string cpu_brand;
    std::optional<std::uint64_t> cpu_cores;
    std::uint64_t total_memory = 0;
    std::optional<std::uint64_t> used_memory;
    std::string graphics_adapter;
    std::string graphics_backend;
    friend bool operator==(const SystemInformationRecord&,
                           const SystemInformationRecord&) = default;
};

// The record of what the runtime's system query reports.
[[nodiscard]] SystemInformationRecord system_information_record(const ui::SystemInfo& info);

// "Connected devices: ...", "GUI version: 26.9.1 (rev)", then nine lines
// of the system; no line feed at the end.
[[nodiscard]] std::string system_info_text(const std::vector<UnitSummary>& units,
                                           const SystemInformationRecord& system);

} // namespace merovane::screen::modal
