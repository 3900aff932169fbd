// The builders of a ProfileEditor: the defaults of a new profile, and the
// editor of a profile read from a unit or a file, with the faults such a
// profile may carry cleaned out on the way in. Pure; never fail.
#pragma once

#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/screen/editor/profile_editor.h"

#include <cstddef>
#include <span>
#include <string>

namespace merovane::screen::editor {


// A new profile for `slot`: empty name, 192 kHz, analogue output, DAC shape
// 0, two inputs and the model's outputs, every output routed to no source and
// set to "XLR", no filters. Shows no unapplied changes.
[[nodiscard]] ProfileEditor new_profile_editor(dsp_protocol::ProfileId slot,
                                               dsp_protocol::Model model);
[[nodiscard]] InputChannelEditor new_input_channel_editor(std::size_t index);
[[nodiscard]] OutputChannelEditor new_output_channel_editor(std::size_t index);

// The editor of `profile` for `slot`: edited and stored halves equal, the
// profile kept as `source_profile`. A FIR tap that is not a finite number
// becomes 0.0 and a name byte that is not ASCII becomes '?' in the edited
// half only (the stored half keeps what the unit holds, so the slot shows
// the change); a link that names the output itself, an output past the last
// or a partner that does not name it back is read as no link. Each cleaning
// is noted in `repairs` and logged.
[[nodiscard]] ProfileEditor profile_editor_from_profile(dsp_protocol::ProfileId slot,
                                                        const dsp_protocol::DeviceProfile& profile);

// A stored name as it may be edited: the bytes before the first zero, with
// every byte of 0x80 or above (or a control byte) as '?'.
[[nodiscard]] std::string editable_name_text(std::span<const std::uint8_t> bytes);

} // namespace merovane::screen::editor
