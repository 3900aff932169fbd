// The profile file tasks the device handler starts for one unit's slot:
// export (save dialog, then the file written) and import (open dialog, then
// the file read, checked and decoded), on the asynchronous runtime. The
// dialogs and the file access run on its pool for blocking work; the unit's
// identity and the slot travel through to the outcome unchanged.
#pragma once

#include "base/bytes.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/app/device_identity.h"
#include "gui/config/integrity_key.h"
#include "gui/file_ops/profile_transfer.h"

#include <asio/awaitable.hpp>
#include <memory>
#include <string>

namespace merovane::app {

// What the tasks use: the dialogs, the file store and the integrity key.
struct ProfileFileServices {
    std::shared_ptr<file_ops::FileDialogs> dialogs;
    std::shared_ptr<file_ops::FileStore> files;
    config::IntegrityKey key = config::IntegrityKey::built_in();
};

struct ProfileExportDone {
    DeviceIdentity identity;
    dsp_protocol::ProfileId slot;
    file_ops::ExportOutcome outcome;
};

struct ProfileImportDone {
    DeviceIdentity identity;
    dsp_protocol::ProfileId slot;
    file_ops::ImportOutcome outcome;
};

// Writes `image` (a serialised profile, or a slot's raw bytes) as a profile
// file for the identity's model, proposing "<base_name>.dat".
[[nodiscard]] asio::awaitable<ProfileExportDone>
export_profile_task(DeviceIdentity identity, dsp_protocol::ProfileId slot, base::Bytes image,
                    std::string base_name, ProfileFileServices services);

// Reads a profile file chosen by the user and decodes it for the identity's
// model (the physical unit's, or the demo unit's).
[[nodiscard]] asio::awaitable<ProfileImportDone> import_profile_task(DeviceIdentity identity,
                                                                     dsp_protocol::ProfileId slot,
                                                                     ProfileFileServices services);

} // namespace merovane::app
