// The import of a profile file into a slot: the open dialog, the read and
// the checks, run as a background effect. Its outcome comes back to the unit
// as ProfileImported.
#pragma once

#include "dsp_protocol/types/model.h"
#include "gui/file_ops/profile_transfer.h"

#include <string_view>

namespace merovane::screen::normal_mode {

struct ImportProfileFile {
    using Output = file_ops::ImportOutcome;
    static constexpr std::string_view name = "import profile";
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    friend bool operator==(const ImportProfileFile&, const ImportProfileFile&) = default;
};

} // namespace merovane::screen::normal_mode
