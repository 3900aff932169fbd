// DeviceMessage: the payload of the application's ForDevice message, which
// names the unit once: a normal-mode or a recovery-mode screen's own
// message (its kind says which of the unit's screens takes it), the
// filter-editor selection, or a profile export's outcome. `to_unit` is the
// one way to address one.
#pragma once

#include "gui/file_ops/profile_transfer.h"
#include "gui/screen/normal_mode/message.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/unit/device_identity.h"
#include "gui/vocabulary/message.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

namespace merovane::devices {

namespace device_message {
// From the filter-editor window's selectors.
struct FilterEditorSelection {
    enum class Kind : std::uint8_t { SetEditorType = 0, SetOutput = 1, SetChannel = 2 };
    Kind kind = Kind::SetEditorType;
    std::uint8_t value = 0;
    std::uint64_t channel = 0;
};
// A normal-mode unit's profile export has ended.
struct ProfileSavedToDisk {
    file_ops::ExportOutcome outcome;
    dsp_protocol::ProfileId slot;
    // The profile as it was exported; a demo unit keeps it as saved.
    std::shared_ptr<const dsp_protocol::DeviceProfile> snapshot;
};
} // namespace device_message

struct DeviceMessage {
    using Value =
        std::variant<screen::normal_mode::NormalModeMessage,
                     screen::recovery_mode::RecoveryModeMessage,
                     device_message::FilterEditorSelection, device_message::ProfileSavedToDisk>;
    Value value;

    template <class M>
    requires std::is_constructible_v<Value, M&&> DeviceMessage(M&& m)
        : value(std::forward<M>(m)) {} // NOLINT: a message of any kind
};

// `message` addressed to `unit` (a recovery-mode unit by its serial number
// and model), ready for the application's update.
[[nodiscard]] app::ForDevice to_unit(const DeviceIdentity& unit, DeviceMessage message);

} // namespace merovane::devices
