// ProfileEditor: the editable copy of one loaded profile slot: every setting
// the unit keeps as an edited value beside its stored twin (what the unit
// holds, as read or last saved), with one editor per input and output.
#pragma once

#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/filter_editor/crossover_editor.h"
#include "gui/filter_editor/eq_filters_editor.h"
#include "gui/filter_editor/fir_editor.h"
#include "gui_widget/spin_box_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merovane::screen::editor {

using gui_widget::SpinBoxValue;

// Which crossover side an edit last switched on with a shape.
enum class FocusedCrossover : std::uint8_t { HighPass = 0, LowPass = 1, None = 2 };

// Analogue output connector of an output.
enum class AnalogueMode : std::uint8_t {
    Rca = 0, // "RCA"
    Xlr = 1, // "XLR"
};

[[nodiscard]] std::string_view analogue_mode_text(AnalogueMode mode);

// Channel gain, 0.1 dB: -1200..=300, step 1, one fraction digit.
[[nodiscard]] SpinBoxValue channel_gain_spin_box(std::int64_t tenths_db);
// Output delay, 0.01 ms: 0..=65535, step 1, two fraction digits.
[[nodiscard]] SpinBoxValue channel_delay_spin_box(std::int64_t hundredths_ms);

// One input channel. The partner of input c is input c xor 1; while linked,
// the edit handling applies its edits to the partner too.
struct InputChannelEditor {
    filter_editor::EqFiltersEditor eq_filters;
    std::string label; // "Input 1", "Input 2"
    filter_editor::FirEditor fir;
    SpinBoxValue gain = channel_gain_spin_box(0);
    bool linked = false;
    bool stored_linked = false;
    bool muted = false;
    bool stored_muted = false;
    bool inverted = false;
    bool stored_inverted = false;
    std::int16_t stored_gain = 0;
};

// One output channel. `link` names the partner output; the edit handling
// keeps links symmetric and never names the output itself.
struct OutputChannelEditor {
    std::optional<std::uint64_t> stored_link;
    std::optional<std::uint64_t> link;
    filter_editor::EqFiltersEditor eq_filters;
    std::string label;     // "Output 1" ...
    std::string name_text; // at most 12 ASCII bytes
    dsp_protocol::ChannelName stored_name;
    filter_editor::FirEditor fir;
    filter_editor::CrossoverEditor high_pass;
    filter_editor::CrossoverEditor low_pass;
    FocusedCrossover focused_crossover = FocusedCrossover::None;
    SpinBoxValue gain = channel_gain_spin_box(0);
    SpinBoxValue delay = channel_delay_spin_box(0);
    std::uint64_t index = 0;
    bool muted = false;
    bool stored_muted = false;
    bool inverted = false;
    bool stored_inverted = false;
    AnalogueMode analogue_mode = AnalogueMode::Xlr;
    AnalogueMode stored_analogue_mode = AnalogueMode::Xlr;
    dsp_protocol::OutputSource source = dsp_protocol::OutputSource::NoSource;
    dsp_protocol::OutputSource stored_source = dsp_protocol::OutputSource::NoSource;
    std::int16_t stored_gain = 0;
    std::uint16_t stored_delay = 0;
};

// One loaded slot's editor; owns everything it holds. Views read it, the
// normal-mode update changes it, on the GUI thread only.
struct ProfileEditor {
    std::string name_text; // at most 14 ASCII bytes
    dsp_protocol::ProfileName stored_name;
    dsp::SampleRate sample_rate = dsp::SampleRate::Sr192;
    dsp::SampleRate stored_sample_rate = dsp::SampleRate::Sr192;
    dsp_protocol::AudioOutput audio_output = dsp_protocol::AudioOutput::Analogue;
    dsp_protocol::AudioOutput stored_audio_output = dsp_protocol::AudioOutput::Analogue;
    dsp_protocol::DacFilterShape dac_filter_shape = dsp_protocol::DacFilterShape::MinimumPhase;
    dsp_protocol::DacFilterShape stored_dac_filter_shape =
        dsp_protocol::DacFilterShape::MinimumPhase;
    std::vector<InputChannelEditor> inputs;   // always two
    std::vector<OutputChannelEditor> outputs; // eight on a Kestavo-8, four on a Kestavo-4
    // The profile the editor was built from, unchanged by edits and saves.
    std::optional<dsp_protocol::DeviceProfile> source_profile;
    dsp_protocol::ProfileId slot = dsp_protocol::ProfileId::iter()[0];
    // What was cleaned out of the source profile when the editor was built
    // (a coefficient that is not a finite number, a name byte that is not
    // ASCII), one text each. The cleaned values are the edited ones, so the
    // slot shows unapplied changes until it is saved.
    std::vector<std::string> repairs;
    // The crossover side whose trace the chart emphasises while the pointer
    // is over its card: 0 high-pass, 1 low-pass, 2 none.
    std::uint8_t hovered_crossover = 2;
};

} // namespace merovane::screen::editor
