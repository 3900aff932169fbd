// DeviceMessage: the per-unit payload of the application's ForDevice
// message: a normal-mode screen's message, a recovery-mode message with the
// unit's serial number, the filter-editor selection, or a profile export's
// outcome.
#pragma once

#include "gui/devices/device_identity.h"
#include "gui/file_ops/profile_transfer.h"
#include "gui/screen/normal_mode/message.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

namespace merovane::devices {

namespace device_message {
struct NormalMode {
    screen::normal_mode::NormalModeMessage message;
};
struct RecoveryMode {
    screen::recovery_mode::RecoveryModeMessage message;
    dsp_protocol::SerialNumber serial;
};
// From the filter-editor window's selectors.
struct FilterEditorSelection {
    enum class Kind : std::uint8_t { SetEditorType = 0, SetOutput = 1, SetChannel = 2 };
    Kind kind = Kind::SetEditorType;
    std::uint8_t value = 0;
    std::uint64_t channel = 0;
};
struct ProfileSavedToDisk {
    file_ops::ExportOutcome outcome;
    DeviceIdentity identity;
    dsp_protocol::ProfileId slot;
    // The profile as it was exported; a demo unit keeps it as saved.
    std::shared_ptr<const dsp_protocol::DeviceProfile> snapshot;
};
} // namespace device_message

struct DeviceMessage {
    using Value =
        std::variant<device_message::NormalMode, device_message::RecoveryMode,
                     device_message::FilterEditorSelection, device_message::ProfileSavedToDisk>;
    Value value;

    template <class M>
    requires std::is_constructible_v<Value, M&&> DeviceMessage(M&& m)
        : value(std::forward<M>(m)) {} // NOLINT: a message of any kind
};

} // namespace merovane::devices
