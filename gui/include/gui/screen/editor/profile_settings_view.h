// The left-hand column of a loaded profile: the two input panels on top and
// the "Profile Settings" panel below them (name, sampling rate, audio output,
// DAC filter shape, "Undo Changes" and the save button), reaching down to the
// bottom of the column.
#pragma once

#include "dsp_protocol/types/model.h"
#include "gui/screen/editor/channel_views.h"
#include "gui/screen/editor/profile_conversion.h"
#include "gui/screen/editor/profile_edit.h"
#include "gui/screen/editor/profile_editor.h"
#include "ui/element.h"

#include <array>
#include <string>
#include <vector>

namespace merovane::screen::editor {

struct ProfileSettingsContext {
    const ProfileEditor& editor;
    // What the limit check found; empty when the profile fits.
    const std::vector<ProfileLimitError>& errors;
    std::array<ChannelMeter, 2> input_meters;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    // A demo unit exports its profile to a file instead of saving it.
    bool demo = false;
};

// The drop-downs' choices in their listed order, and their labels.
[[nodiscard]] std::vector<dsp::SampleRate> sample_rate_options();
[[nodiscard]] std::string sample_rate_label(dsp::SampleRate rate);
[[nodiscard]] std::vector<dsp_protocol::AudioOutput> audio_output_options();
// A Kestavo-8 does not offer "Linear Phase Fast Roll Off Low Ripple".
[[nodiscard]] std::vector<dsp_protocol::DacFilterShape>
dac_filter_shape_options(dsp_protocol::Model model);

[[nodiscard]] ui::Element<ProfileEdit> profile_settings_view(const ProfileSettingsContext& context);

} // namespace merovane::screen::editor
