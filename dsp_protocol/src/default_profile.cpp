/*
 * Builds the baseline profile for a model: default inputs, and as many outputs without a source as
 * the model has; classify_dump_slot compares parsed slots with it by equality.
 */
#include "dsp_protocol/default_profile.h"

namespace dsp_protocol {

DeviceProfile default_channels(Model model) {
    DeviceProfile profile;
    profile.meta.name = ProfileName();
    profile.meta.sampling_rate = dsp::SampleRate::Sr96;
    profile.meta.audio_output = AudioOutput::Analogue;
    profile.meta.dac_filter_shape = DacFilterShape::MinimumPhase;
    for (InputChannel& input : profile.inputs)
        input = InputChannel{};
    OutputChannel output;
    output.source = OutputSource::NoSource;
    profile.outputs.assign(output_channel_count(model), output);
    return profile;
}

} // namespace dsp_protocol
