// AppModal: the one open application dialog. Opening a dialog replaces the
// open one, which is discarded.
#pragma once

#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/serial_number.h"
#include "gui/unit/device_identity.h"
#include "gui/vocabulary/boxed.h"
#include "ui/services.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace merovane::self_update {
struct UpdateDialogState;
}

namespace merovane::app {

namespace modal {

struct Preferences {
    friend bool operator==(const Preferences&, const Preferences&) = default;
};

// What the About dialog shows: the system report, refreshed every 3 s while
// it is open, and the log folder it can open.
struct About {
    ui::SystemInfo system;
    std::optional<std::filesystem::path> log_directory{};
    // The unit whose tab was last pressed; none until one is.
    std::optional<devices::DeviceIdentity> picked_unit{};
    friend bool operator==(const About&, const About&) = default;
};

struct ThirdPartyLicenses {
    friend bool operator==(const ThirdPartyLicenses&, const ThirdPartyLicenses&) = default;
};

struct SafetyCaution {
    friend bool operator==(const SafetyCaution&, const SafetyCaution&) = default;
};

struct ConnectionProblem {
    std::string text;
    friend bool operator==(const ConnectionProblem&, const ConnectionProblem&) = default;
};

// A unit reported a firmware update in progress when it attached.
struct UpdateInProgress {
    dsp_protocol::SerialNumber serial;
    friend bool operator==(const UpdateInProgress&, const UpdateInProgress&) = default;
};

// A unit restarted into its firmware upgrade and has not come back yet; the
// user can close it only once `timed_out` is set, 60 s after `since`.
struct DeviceNotReconnected {
    ui::TimePoint since;
    dsp_protocol::SerialNumber serial;
    bool timed_out = false;
    friend bool operator==(const DeviceNotReconnected&, const DeviceNotReconnected&) = default;
};

// The main window was asked to close while these units hold edits that were
// never saved, in the device selector's order.
struct UnsavedChanges {
    std::vector<devices::DeviceIdentity> units;
    friend bool operator==(const UnsavedChanges&, const UnsavedChanges&) = default;
};

// A demo unit with unsaved edits is about to be closed.
struct DeviceModified {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    friend bool operator==(const DeviceModified&, const DeviceModified&) = default;
};

// The update dialog: the check, the download and the install it offers.
struct ApplicationUpdate {
    Boxed<self_update::UpdateDialogState> dialog;
    // Compares the dialogs' states; defined where the state is complete.
    friend bool operator==(const ApplicationUpdate& a, const ApplicationUpdate& b);
};

} // namespace modal

using AppModal =
    std::variant<modal::Preferences, modal::About, modal::ThirdPartyLicenses, modal::SafetyCaution,
                 modal::ApplicationUpdate, modal::DeviceModified, modal::UnsavedChanges,
                 modal::ConnectionProblem, modal::UpdateInProgress, modal::DeviceNotReconnected>;

} // namespace merovane::app
