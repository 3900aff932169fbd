/*
 * Converts the texts and committed filters of a ProfileEditor into a DeviceProfile, and measures
 * it against the limits of a model, firmware and sample rate. There are two paths:
 * check_profile_limits counts what the editor holds through profile_usage, while
 * profile_from_editor parses the texts, counts the converted filters and gathers errors as it
 * goes. Both begin with the DAC filter shape and end in append_violations, so errors come out in a
 * steady order. channel_usage_text turns those errors into display text. The editor is read
 * through const references and is not changed.
 */
#include "gui/screen/editor/profile_conversion.h"

#include "base/overloaded.h"
#include "base/panic.h"
#include "dsp/section.h"
#include "dsp_device/capability/capabilities.h"
#include "gui/screen/telemetry/text_formats.h"

#include <fmt/format.h>
#include <limits>

namespace merovane::screen::editor {
namespace {

using dsp_protocol::LimitResource;
using dsp_protocol::Model;
namespace fe = filter_editor;

using base::Overloaded;

struct ResourceWords {
    LimitResource resource;
    std::string_view channel;
    std::string_view unit;
};
// The rows must stand in the order of the LimitResource enumerators: channel_usage_text uses the
// enumerator's value as the index and does not search the resource field. A value past the last
// row makes at() throw.
constexpr std::array<ResourceWords, 5> resource_words{{
    {LimitResource::InputTaps, "Input", "taps"},
    {LimitResource::OutputTaps, "Output", "taps"},
    {LimitResource::InputBiquads, "Input", "biquads"},
    {LimitResource::OutputBiquads, "Output", "biquads"},
    {LimitResource::Delay, "Output", "delay"},
}};

// Delay counts in hundredths, so 81250 prints as "812.50"; the two-digit padding keeps 5 from
// printing as "0.5" instead of "0.05".
std::string usage_number(LimitResource resource, std::uint64_t value) {
    switch (resource) {
    case LimitResource::InputTaps:
    case LimitResource::OutputTaps:
        return telemetry::format_thousands(value);
    case LimitResource::InputBiquads:
    case LimitResource::OutputBiquads:
        return fmt::format("{}", value);
    case LimitResource::Delay:
        return fmt::format("{}.{:02}", value / 100, value % 100);
    }
    return fmt::format("{}", value);
}

template <std::size_t N>
base::Result<dsp_protocol::FixedName<N>, NameError> name_from_text(std::string_view text) {
    // Tested before name_text_fits, which also refuses long text but answers only with a bool.
    // This order is what lets a caller tell TooLong from NonAscii.
    if (text.size() > N)
        return base::Err(NameError::TooLong);
    if (!name_text_fits(text, N))
        return base::Err(NameError::NonAscii);
    auto name = dsp_protocol::FixedName<N>::from_text(text);
    if (!name)
        base::panic("bytes are always valid ascii");
    return *name;
}

// Returns tenths of a dB, so 300 is 30.0 dB. The bounds repeat those of channel_gain_spin_box and
// must change with them, since a value outside them panics here. They also keep the cast to 16
// bits lossless.
std::int16_t gain_from_text(const SpinBoxValue& box) {
    const std::int64_t v = box.parse_text();
    if (v < -1200 || v > 300)
        base::panic("both types have the same min/max bounds");
    return static_cast<std::int16_t>(v);
}

// Returns hundredths of a millisecond. The upper bound is both the largest 16-bit value and the
// maximum of channel_delay_spin_box, 655.35 ms.
std::uint16_t delay_from_text(const SpinBoxValue& box) {
    const std::int64_t v = box.parse_text();
    if (v < 0 || v > std::numeric_limits<std::uint16_t>::max())
        base::panic("both types have the same min/max bounds");
    return static_cast<std::uint16_t>(v);
}

// Counts from the editor's rows, for profile_usage; eq_bands_sections does the same for bands
// already converted from the texts.
std::uint64_t eq_rows_sections(const fe::EqFiltersEditor& eq) {
    return fe::eq_filters_editor_section_count(eq);
}

std::uint64_t eq_bands_sections(const std::vector<dsp::EqFilter>& bands) {
    std::uint64_t n = 0;
    for (const auto& band : bands)
        n += dsp::eq_filter_section_count(band);
    return n;
}

// Returns a list rather than an optional so that both callers can use it as the start of their
// error list. An empty list means the model accepts the shape.
std::vector<ProfileLimitError> dac_shape_errors(Model model, dsp_protocol::DacFilterShape shape) {
    if (model == Model::Kestavo8 &&
        shape == dsp_protocol::DacFilterShape::LinearPhaseFastRollOffLowRipple)
        return {profile_error::InvalidDacFilterShape{shape}};
    return {};
}

void append_violations(std::vector<ProfileLimitError>& errors, const ProfileUsage& usage,
                       const dsp_protocol::ProfileLimits& limits) {
    for (auto& v : dsp_protocol::limit_violations(usage.inputs, usage.outputs, limits))
        errors.emplace_back(v);
}

} // namespace

// Channel indices start at 0 and are shown from 1. A shared limit leaves out the channel word: a
// delay total of 81250 against 80000 reads "Shared delay limit exceeded (used: 812.50; max:
// 800.00)".
std::string channel_usage_text(const dsp_protocol::LimitViolation& v) {
    const auto& words = resource_words.at(static_cast<std::size_t>(v.resource));
    const std::string used = usage_number(v.resource, v.used);
    const std::string max = usage_number(v.resource, v.max);
    if (const auto* channel = std::get_if<dsp_protocol::LimitScope::PerChannel>(&v.scope.value))
        return fmt::format("\u2022 {} Channel {} {} limit exceeded (used: {}; max: {})",
                           words.channel, channel->channel + 1, words.unit, used, max);
    return fmt::format("\u2022 Shared {} limit exceeded (used: {}; max: {})", words.unit, used,
                       max);
}

// The DAC filter shape text has no bullet and begins in lower case, unlike the others, so it reads
// as part of a sentence rather than as a list item.
std::string channel_usage_text(const ProfileLimitError& error) {
    return std::visit(
        Overloaded{
            [](const profile_error::InvalidDacFilterShape& e) {
                return fmt::format("its DAC filter shape (\"{}\") isn't supported on this model",
                                   dsp_protocol::to_string(e.shape));
            },
            [](const dsp_protocol::LimitViolation& v) { return channel_usage_text(v); },
            [](const profile_error::InvalidName& e) {
                return fmt::format("\u2022 {} holds characters the device cannot store; use "
                                   "plain ASCII letters, digits and punctuation",
                                   e.what);
            },
            [](const profile_error::NonFiniteFirCoefficient& e) {
                return fmt::format("\u2022 {} FIR filter holds a coefficient that is not a "
                                   "finite number",
                                   e.channel);
            },
        },
        error);
}

std::vector<std::string> channel_usage_texts(const std::vector<ProfileLimitError>& errors) {
    std::vector<std::string> texts;
    texts.reserve(errors.size());
    for (const auto& e : errors)
        texts.push_back(channel_usage_text(e));
    return texts;
}

// The size is in bytes, and only the printable range from space to tilde passes, so tabs and UTF-8
// sequences are refused. Empty text fits. Both the name edits and the conversion to a profile rely
// on this test.
bool name_text_fits(std::string_view text, std::size_t size) {
    if (text.size() > size)
        return false;
    for (char c : text) {
        // Plain char may be signed; after the cast a UTF-8 byte such as 0xC3 compares as 195 on
        // every platform.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E)
            return false;
    }
    return true;
}

base::Result<dsp_protocol::ProfileName, NameError> profile_name_from_text(std::string_view text) {
    return name_from_text<14>(text);
}

base::Result<dsp_protocol::ChannelName, NameError> channel_name_from_text(std::string_view text) {
    return name_from_text<12>(text);
}

// All or nothing: the first coefficient that narrow_to_f32 refuses discards the whole filter, so
// no shortened filter can come out. An empty list gives a filter without taps, and the enabled
// flag is carried over either way.
std::optional<dsp_protocol::FirFilter> fir_filter_from_committed(const std::vector<double>& c,
                                                                 bool enabled) {
    dsp_protocol::FirFilter fir;
    fir.enabled = enabled;
    fir.taps.reserve(c.size());
    for (double v : c) {
        const auto narrowed = dsp::narrow_to_f32(v);
        if (!narrowed)
            return std::nullopt;
        fir.taps.push_back(*narrowed);
    }
    return fir;
}

dsp_protocol::ProfileLimits firmware_limits(Model model,
                                            std::optional<dsp_protocol::FwVersion> firmware,
                                            dsp::SampleRate rate) {
    // The model, the rate and the 1.7 boundary choose the totals. For example, Kestavo8 at Sr192
    // gets 15104 output taps on firmware 1.6 but 18432 on 1.7 or 2.0. For other models the version
    // affects only the capabilities lookup.
    const bool k8 = model == Model::Kestavo8;
    const bool r192 = rate == dsp::SampleRate::Sr192;
    // Without a version, the oldest firmware's limits are the safe reading:
    // they are the strictest of each model.
    const bool below_1_7 =
        !firmware || firmware->major == 0 || (firmware->major == 1 && firmware->minor < 7);
    const dsp_protocol::FwVersion row = firmware.value_or(dsp_protocol::FwVersion{1, 0});
    const auto caps = dsp_device::capability::capabilities_for(model, row);

    dsp_protocol::ProfileLimits l;
    l.input_taps.total = r192 ? (k8 ? 9216 : 9728) : 16384;
    l.output_taps.per_channel = caps.legacy_word;
    if (k8 && below_1_7)
        l.output_taps.total = r192 ? 15104 : 30336;
    else
        l.output_taps.total = r192 ? 18432 : 36864;
    l.input_biquads.total = 60;
    l.output_biquads.per_channel = 64;
    l.output_biquads.total = k8 ? 288 : 256;
    // In hundredths of a millisecond, like the delay boxes: 800 ms at Sr192 and 1600 ms at other
    // rates.
    l.delay.total = r192 ? 80000 : 160000;
    return l;
}

// Gives the most taps a single channel could hold, not what is left after the other channels.
// Inputs have only a shared total to go by; an output without a per-channel limit falls back to
// the shared one.
std::size_t channel_fir_taps(const dsp_protocol::ProfileLimits& limits, bool output) {
    if (!output)
        return static_cast<std::size_t>(limits.input_taps.total);
    return static_cast<std::size_t>(
        limits.output_taps.per_channel.value_or(limits.output_taps.total));
}

// Each entry holds biquad sections, FIR taps and delay, in that order; inputs have no delay and
// pass 0. Delay comes from the box's value here, whereas profile_from_editor parses its text, so
// the two counts can differ while a text is being edited. FIR taps count whether or not the filter
// is enabled.
ProfileUsage profile_usage(const ProfileEditor& editor) {
    ProfileUsage usage;
    for (const auto& in : editor.inputs)
        usage.inputs.push_back({eq_rows_sections(in.eq_filters), in.fir.committed->size(), 0});
    for (const auto& out : editor.outputs)
        usage.outputs.push_back(
            {eq_rows_sections(out.eq_filters) + fe::crossover_section_count(out.high_pass) +
                 fe::crossover_section_count(out.low_pass),
             out.fir.committed->size(), static_cast<std::uint64_t>(out.delay.value())});
    return usage;
}

// Leaves names and FIR coefficients unchecked; those errors arise only in profile_from_editor. The
// caller supplies the limits, normally a matter for firmware_limits.
std::vector<ProfileLimitError> check_profile_limits(const ProfileEditor& editor, Model model,
                                                    const dsp_protocol::ProfileLimits& limits) {
    auto errors = dac_shape_errors(model, editor.dac_filter_shape);
    append_violations(errors, profile_usage(editor), limits);
    return errors;
}

base::Result<dsp_protocol::DeviceProfile, std::vector<ProfileLimitError>>
profile_from_editor(const ProfileEditor& editor, Model model,
                    std::optional<dsp_protocol::FwVersion> firmware) {
    // Errors are gathered instead of returned at once, so one attempt reports every problem found.
    // The profile p may be incomplete meanwhile, which is harmless because it is returned only
    // when the list is empty.
    auto errors = dac_shape_errors(model, editor.dac_filter_shape);
    dsp_protocol::DeviceProfile p;

    if (auto name = profile_name_from_text(editor.name_text))
        p.meta.name = name.value();
    else
        errors.emplace_back(profile_error::InvalidName{"Profile name"});
    p.meta.sampling_rate = editor.sample_rate;
    p.meta.audio_output = editor.audio_output;
    p.meta.dac_filter_shape = editor.dac_filter_shape;

    // A refused filter is recorded under the channel's label and replaced by an empty one, so the
    // loops can go on to the remaining channels.
    auto fir_of = [&](const fe::FirEditor& fir, const std::string& label) {
        auto made = fir_filter_from_committed(*fir.committed, fir.committed_enabled);
        if (!made) {
            errors.emplace_back(profile_error::NonFiniteFirCoefficient{label});
            return dsp_protocol::FirFilter{};
        }
        return *made;
    };

    ProfileUsage usage;
    // Stops at the shorter of the two lists, because p.inputs is indexed here and never grown,
    // unlike p.outputs.
    for (std::size_t i = 0; i < editor.inputs.size() && i < p.inputs.size(); ++i) {
        const auto& in = editor.inputs[i];
        auto& ch = p.inputs[i];
        ch.gain = gain_from_text(in.gain);
        ch.fir = fir_of(in.fir, in.label);
        ch.eq_filters = fe::eq_filters_from_editor(in.eq_filters.rows, fe::ValueSource::Texts);
        ch.linked = in.linked;
        // Bit 0 carries mute and bit 1 inversion, for inputs and outputs alike.
        // profile_editor_from_profile reads them back the same way, so the two mappings must stay
        // in step.
        ch.flag_bit0 = in.muted;
        ch.flag_bit1 = in.inverted;
        usage.inputs.push_back({eq_bands_sections(ch.eq_filters), in.fir.committed->size(), 0});
    }
    for (const auto& out : editor.outputs) {
        dsp_protocol::OutputChannel ch;
        ch.gain = gain_from_text(out.gain);
        ch.delay = delay_from_text(out.delay);
        ch.fir = fir_of(out.fir, out.label);
        ch.eq_filters = fe::eq_filters_from_editor(out.eq_filters.rows, fe::ValueSource::Texts);
        ch.high_pass = fe::crossover_params_from_editor(out.high_pass, fe::CrossoverValues::Texts);
        ch.low_pass = fe::crossover_params_from_editor(out.low_pass, fe::CrossoverValues::Texts);
        if (auto name = channel_name_from_text(out.name_text))
            ch.name = name.value();
        else
            errors.emplace_back(profile_error::InvalidName{out.label + " name"});
        // Without a link, link_partner keeps the default of a new OutputChannel.
        if (out.link)
            ch.link_partner = static_cast<std::uint32_t>(*out.link);
        ch.flag_bit0 = out.muted;
        ch.flag_bit1 = out.inverted;
        ch.flag_bit4 = out.analogue_mode == AnalogueMode::Xlr;
        ch.source = out.source;
        std::uint64_t sections = eq_bands_sections(ch.eq_filters);
        // A side that is present counts even when switched off.
        if (ch.high_pass)
            sections += dsp::crossover_section_count(*ch.high_pass);
        if (ch.low_pass)
            sections += dsp::crossover_section_count(*ch.low_pass);
        // Taps are counted from the committed list, so a filter that fir_of replaced by an empty
        // one still counts in full. This has to precede the next line, which moves ch away.
        usage.outputs.push_back({sections, out.fir.committed->size(), ch.delay});
        p.outputs.push_back(std::move(ch));
    }
    append_violations(errors, usage, firmware_limits(model, firmware, editor.sample_rate));
    if (!errors.empty())
        return base::Err(std::move(errors));
    return p;
}

} // namespace merovane::screen::editor
