// The dialog open on a recovery-mode unit's screen and the two-byte message
// every one of its dialogs sends: the index of the dialog it was made for
// and the dialog's own value. Plain values.
#pragma once

#include "dsp_protocol/types/profile_id.h"
#include "gui/dialogs/reset_required.h"
#include "gui/screen/recovery_mode/settings_snapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace merovane::screen::recovery_mode {

namespace dialog {
struct ExportProfiles {
    dsp_protocol::ProfileId selected = dsp_protocol::ProfileId::iter()[0];
    friend bool operator==(const ExportProfiles&, const ExportProfiles&) = default;
};
struct FactoryReset {
    // The reset's result text once it has ended.
    std::optional<std::string> result;
    // The settings as read when the dialog opened; none when unreadable.
    std::optional<SettingsSnapshot> settings;
    friend bool operator==(const FactoryReset&, const FactoryReset&) = default;
};
struct RestartDevice {
    friend bool operator==(const RestartDevice&, const RestartDevice&) = default;
};
struct Reflash {
    friend bool operator==(const Reflash&, const Reflash&) = default;
};
struct ResetRequired {
    // The flag is "a rebase image is present" for UpdateNotFinished.
    modal::ResetRequiredDialog prompt;
    friend bool operator==(const ResetRequired&, const ResetRequired&) = default;
};
} // namespace dialog

// The variant index is the dialog's index, the target of its messages.
using RecoveryModal = std::variant<dialog::ExportProfiles, dialog::FactoryReset,
                                   dialog::RestartDevice, dialog::Reflash, dialog::ResetRequired>;

enum class DialogIndex : std::uint8_t {
    ExportProfiles = 0,
    FactoryReset = 1,
    RestartDevice = 2,
    Reflash = 3,
    ResetRequired = 4,
};

struct RecoveryModalMessage {
    std::uint8_t target = 0;
    std::uint8_t payload = 0;
    friend bool operator==(const RecoveryModalMessage&, const RecoveryModalMessage&) = default;
};

// The dialogs' own values.
namespace export_profiles {
// 1 to 4 select that slot.
inline constexpr std::uint8_t export_selected = 5;
inline constexpr std::uint8_t close = 6;
} // namespace export_profiles
namespace factory_reset {
inline constexpr std::uint8_t reset = 0;
inline constexpr std::uint8_t cancel = 1;
} // namespace factory_reset
namespace restart_device {
inline constexpr std::uint8_t cancel = 0;
inline constexpr std::uint8_t restart = 1;
} // namespace restart_device
namespace reflash {
inline constexpr std::uint8_t start = 0;
inline constexpr std::uint8_t cancel = 1;
} // namespace reflash

[[nodiscard]] constexpr RecoveryModalMessage modal_message(DialogIndex dialog,
                                                           std::uint8_t payload) {
    return {static_cast<std::uint8_t>(dialog), payload};
}

} // namespace merovane::screen::recovery_mode
