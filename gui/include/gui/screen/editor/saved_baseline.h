// Keeping an editor's two halves consistent with what the user typed and with
// what the unit (or a file) holds: committing typed spin-box texts, and making
// the edited values the stored ones after a save. GUI thread only.
#pragma once

#include "gui/screen/editor/profile_editor.h"

#include <vector>

namespace merovane::screen::editor {

// Commits every typed text of the outputs' gain, delay, EQ-row and crossover
// spin boxes (parsed, clamped, written again in canonical form).
void commit_channel_spin_boxes(std::vector<OutputChannelEditor>& outputs);
// The same for the inputs' gain and EQ-row spin boxes.
void commit_input_spin_boxes(std::vector<InputChannelEditor>& inputs);
// Both of the above for one editor.
void commit_profile_spin_boxes(ProfileEditor& editor);

// Stored values := edited values (spin boxes read from their texts). The
// committed FIR coefficients become the single-precision values that were
// stored, widened again, so the slot shows no change afterwards.
// `source_profile`, the EQ rows and `focused_crossover` stay.
void mark_profile_saved(ProfileEditor& editor);

// The same for a save that wrote `written` while the user kept editing: the
// stored values become what was written, so edits made after the profile
// was built still show as changes. A committed FIR whose single-precision
// values were written takes those values, as `mark_profile_saved` does.
void mark_profile_saved_as(ProfileEditor& editor, const dsp_protocol::DeviceProfile& written);

} // namespace merovane::screen::editor
