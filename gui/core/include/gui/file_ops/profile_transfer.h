// Exporting a profile to a file and importing one, each from its dialog to
// its outcome. Blocking: run them on the asynchronous runtime's pool; the
// caller pairs the outcome with the unit and slot it started them for.
#pragma once

#include "base/bytes.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/model.h"
#include "gui/file_ops/file_dialogs.h"
#include "gui/file_ops/file_store.h"
#include "gui/file_ops/integrity_key.h"
#include "gui/file_ops/profile_load_error.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <variant>

namespace merovane::file_ops {

struct ExportSaved {
    std::filesystem::path path;
};
struct ExportCancelled {};
struct ExportFailed {
    std::filesystem::path path;
    std::shared_ptr<const IoError> error;
};
using ExportOutcome = std::variant<ExportSaved, ExportCancelled, ExportFailed>;

struct ImportCancelled {};
struct ImportReadFailed {
    std::filesystem::path path;
    std::shared_ptr<const IoError> error;
};
struct ImportRejected {
    std::filesystem::path path;
    ProfileLoadError error;
};
struct Imported {
    dsp_protocol::DeviceProfile profile;
    std::filesystem::path path;
};
using ImportOutcome = std::variant<ImportCancelled, ImportReadFailed, ImportRejected, Imported>;

// The chosen path with extension "dat": a.txt becomes a.dat, a becomes a.dat.
[[nodiscard]] std::filesystem::path with_dat_extension(const std::filesystem::path& path);

// Builds the file for `image`, asks where to save it (proposing
// "<base_name>.dat") and writes it atomically. When the extension had to be
// changed and a file of the new name exists, which the dialog never
// confirmed, the dialog is shown again proposing that name.
[[nodiscard]] ExportOutcome export_profile(FileDialogs& dialogs, FileStore& files,
                                           dsp_protocol::Model model, base::ByteSpan image,
                                           std::string_view base_name,
                                           const file_ops::IntegrityKey& key);

// Asks for a file, reads at most 1 MiB of it (a larger file is Decode) and
// checks and decodes it for `expected`.
[[nodiscard]] ImportOutcome import_profile(FileDialogs& dialogs, FileStore& files,
                                           dsp_protocol::Model expected,
                                           const file_ops::IntegrityKey& key);

} // namespace merovane::file_ops
