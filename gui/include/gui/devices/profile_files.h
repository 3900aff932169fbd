// Profile export and import outcomes around the file tasks: the proposed
// file name, at most one file dialog at a time, the log lines and the
// notifications, and a demo unit's export becoming its saved state.
#pragma once

#include "base/bytes.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/devices/devices.h"
#include "gui/file_ops/profile_transfer.h"
#include "gui/unit/device_identity.h"
#include "gui/vocabulary/app_action.h"

#include <memory>
#include <optional>
#include <string>

namespace merovane::devices {

// The export of one slot's image: save dialog, then write. Its outcome comes
// back as ProfileSavedToDisk for the same unit and slot.
struct ExportProfileFile {
    using Output = file_ops::ExportOutcome;
    static constexpr std::string_view name = "export profile";
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    std::shared_ptr<const base::Bytes> image;
    std::string stem;
    friend bool operator==(const ExportProfileFile& a, const ExportProfileFile& b) {
        return a.model == b.model && a.stem == b.stem &&
               (a.image == b.image || (a.image && b.image && *a.image == *b.image));
    }
};

// The stem for a slot: the profile's name, with path separators replaced,
// or "Profile N" when it is empty.
[[nodiscard]] std::string export_stem(const std::string& name, dsp_protocol::ProfileId slot);

// Starts the export unless a file dialog is open (then nothing: the click is
// ignored). Sets the flag.
[[nodiscard]] app::Task
start_profile_export(DeviceIdentity identity, dsp_protocol::ProfileId slot,
                     std::shared_ptr<const base::Bytes> image, std::string stem,
                     std::shared_ptr<const dsp_protocol::DeviceProfile> snapshot,
                     bool& file_dialog_open);

// ExportProfile from a normal-mode unit's screen.
[[nodiscard]] app::HandlerResult export_profile(Devices& devices, const DeviceIdentity& identity,
                                                dsp_protocol::ProfileId slot,
                                                bool& file_dialog_open);

// The outcome of an export: clears the flag whatever it is, logs, and for a
// demo unit makes the exported profile the slot's saved state.
[[nodiscard]] std::optional<app::AppAction>
profile_saved_to_disk(Devices& devices, const file_ops::ExportOutcome& outcome,
                      const DeviceIdentity& identity, dsp_protocol::ProfileId slot,
                      const std::shared_ptr<const dsp_protocol::DeviceProfile>& snapshot,
                      bool& file_dialog_open);

// The notification of an import's outcome; none for a cancelled import.
[[nodiscard]] std::optional<std::string> import_outcome_text(dsp_protocol::Model model,
                                                             dsp_protocol::ProfileId slot,
                                                             const file_ops::ImportOutcome& outcome,
                                                             const std::filesystem::path& path);

} // namespace merovane::devices
