// The About dialog: the attached units (one tab each when there are two or
// more), the program's version and log folder, and the host system, with
// "Copy to Clipboard" and "View Third-Party Licenses".
#pragma once

#include "dsp_protocol/types/fw_version.h"
#include "gui/unit/device_identity.h"
#include "gui/vocabulary/modal.h"
#include "gui/vocabulary/modal_message.h"
#include "ui/element.h"

#include <optional>
#include <string>
#include <vector>

namespace merovane::screen::modal {

// An attached physical unit as About lists it.
struct AboutUnit {
    devices::DeviceIdentity identity;
    dsp_protocol::FwVersion firmware;
    friend bool operator==(const AboutUnit&, const AboutUnit&) = default;
};

// The unit whose card is shown: the picked tab, else the main window's
// selection, else the first listed unit; none when the list is empty.
[[nodiscard]] std::optional<std::size_t>
about_shown_unit(const std::vector<AboutUnit>& units,
                 const std::optional<devices::DeviceIdentity>& picked,
                 const std::optional<devices::DeviceIdentity>& selected);

// "Kestavo-8", or "Kestavo-8 (2)" when the list holds more than one unit of
// that model.
[[nodiscard]] std::string about_tab_label(const std::vector<AboutUnit>& units, std::size_t index);

// The log folder as shown: in double quotation marks when it holds any
// white space.
[[nodiscard]] std::string shown_log_location(const std::string& path);

// "Intel(R) Core(TM) (8 cores)", "1.5MiB / 8.0GiB", ...
[[nodiscard]] std::string about_ram_text(std::optional<std::uint64_t> used, std::uint64_t total);

// `field_style` is the look of the copyable log-file field (the
// application's read-only field style); none: the plain text input.
[[nodiscard]] ui::Element<app::AboutMessage>
about_view(const app::modal::About& state, const std::vector<AboutUnit>& units,
           const std::optional<devices::DeviceIdentity>& selected,
           ui::TextInputStyleFn field_style = {});

} // namespace merovane::screen::modal
