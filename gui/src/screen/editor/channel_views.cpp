/*
 * Builds the panel of one input or output channel as an element tree. The views read the editor
 * state by const reference and change nothing themselves; their controls show current values and
 * carry messages describing the requested edit. On the way, the profile's limit errors are
 * filtered down to the channel, giving flags that put a warning glyph on the filter buttons and
 * texts that form the buttons' shared tooltip. Gains are held as tenths of a dB and delays as
 * hundredths of a millisecond, and are scaled here for display.
 */
#include "gui/screen/editor/channel_views.h"

#include "gui/filter_editor/crossover_editor.h"
#include "gui/filter_editor/eq_filters_editor.h"
#include "gui_widget/pick_list.h"
#include "panel_look.h"

#include <cmath>
#include <fmt/format.h>

namespace merovane::screen::editor {
namespace {

using dsp_protocol::LimitResource;
using dsp_protocol::LimitViolation;

// Whether the violation is of `resource` and concerns `channel` (its own
// limit or the one all channels of its side share).
bool marks(const LimitViolation& v, LimitResource resource, std::size_t channel) {
    if (v.resource != resource)
        return false;
    // A per-channel scope names one channel and must match it exactly.
    if (const auto* per = std::get_if<dsp_protocol::LimitScope::PerChannel>(&v.scope.value))
        return per->channel == channel;
    // Another scope names no single channel, so the violation counts for whichever channel is
    // asked about. The resource compared above already separates inputs from outputs.
    return true;
}

// The texts of the errors that mark the channel's use of `resource`.
bool collect(std::vector<std::string>& texts, const std::vector<ProfileLimitError>& errors,
             LimitResource resource, std::size_t channel) {
    // Texts are appended, so one vector can gather the results of several calls. The return value
    // tells whether this call added something, not whether the vector holds text.
    bool any = false;
    for (const auto& e : errors)
        if (const auto* v = std::get_if<LimitViolation>(&e); v && marks(*v, resource, channel)) {
            texts.push_back(channel_usage_text(*v));
            any = true;
        }
    return any;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        // The separator goes in front of a line once there is text, so the result has no trailing
        // newline: "a" and "b" give "a\nb", and an empty list gives an empty string.
        if (!out.empty())
            out += '\n';
        out += l;
    }
    return out;
}

std::string warned(const char* label, bool warn) {
    return warn ? fmt::format("{} {}", label, limit_warning_glyph) : std::string(label);
}

// Turns the box's limits from tenths of a dB into text: a minimum of -600 and a maximum of 100
// read "-60.0 to 10.0dB".
std::string gain_range(const SpinBoxValue& v) {
    return fmt::format("{:.1f} to {:.1f}dB", static_cast<double>(v.min()) / 10.0,
                       static_cast<double>(v.max()) / 10.0);
}

// The meter, or nothing at all (an empty element the column leaves out).
template <class Msg>
std::optional<ui::Element<Msg>> meter_element(const ChannelMeter& meter, std::uint64_t key) {
    // None removes the meter from the layout, while Silent keeps the bar in place at minus
    // infinity. Live leaves the switch and uses the measured level below, with any non-zero state
    // drawn as hot.
    switch (meter.kind) {
    case ChannelMeter::Kind::None:
        return std::nullopt;
    case ChannelMeter::Kind::Silent:
        return look::peak_meter<Msg>(key, -INFINITY, false);
    case ChannelMeter::Kind::Live:
        break;
    }
    return look::peak_meter<Msg>(key, meter_dbfs(meter.level), meter.state != 0);
}

template <class Msg>
ui::Element<Msg> link_row(bool on) {
    using E = ui::Elements<Msg>;
    // The message carries the toggler's new value instead of asking for a flip, so applying it
    // twice gives the same link state.
    return E::row({E::text("Ch. Link:"), E::toggler("", on).size(20).on_toggle(
                                             [](bool v) { return Msg(field_edit::SetLink{v}); })})
        .spacing(10)
        .align_y(ui::Align::Center);
}

template <class Msg>
ui::Element<Msg> panel(std::vector<ui::Element<Msg>> items, bool centred) {
    using E = ui::Elements<Msg>;
    auto column = E::column(std::move(items)).spacing(24).width(ui::Length::fill());
    // Input panels ask for centring; output panels pass false and keep the column's default
    // alignment.
    if (centred)
        column = column.align_x(ui::Align::Center);
    return E::container(column)
        .width(ui::Length::fixed(look::channel_panel_width))
        .padding(ui::Padding::all(8))
        .style(look::panel_style());
}

} // namespace

// Converts a linear level to dBFS as 20 * log10: 1.0 gives 0, 0.5 about -6.02 and 0.1 gives -20.
float meter_dbfs(float linear) {
    // The negated comparison catches NaN as well as zero and negative levels, so the logarithm
    // only sees positive input.
    if (!(linear > 0.0F))
        return -INFINITY;
    return 20.0F * std::log10(linear);
}

// Gives the distance sound travels in the delay, at 343 m/s. Hundredths of a millisecond times 10
// are microseconds, and 0.000343 is metres per microsecond. A delay of 100 (1.00 ms) is 1000
// microseconds, hence 343 mm, shown as "34.3cm"; 1000 (10.00 ms) gives 3430 mm, shown as "3.430m".
// The leading newline puts the text on its own line below the range in the tooltip.
std::string delay_distance_text(std::int64_t hundredths_ms) {
    const double mm = std::round(static_cast<double>(hundredths_ms * 10) * 0.000343 * 1000.0);
    // The comparisons are strict and use the rounded millimetres: exactly 1000 still reads
    // "100.0cm", and exactly 100 reads "100mm".
    if (mm > 1000)
        return fmt::format("\n{:.3f}m", mm / 1000.0);
    if (mm > 100)
        return fmt::format("\n{:.1f}cm", mm / 10.0);
    if (mm > 0)
        return fmt::format("\n{:.0f}mm", mm);
    // Zero or negative distances add nothing, not even the newline, so the tooltip then shows the
    // range alone.
    return {};
}

ChannelWarnings input_warnings(const InputChannelEditor& input, std::size_t channel,
                               const std::vector<ProfileLimitError>& errors) {
    ChannelWarnings w;
    // Errors are collected only if the channel has sections of its own. Without this test a limit
    // shared by the whole side would also mark channels that use none of it.
    if (filter_editor::eq_filters_editor_section_count(input.eq_filters) > 0)
        w.eq = collect(w.texts, errors, LimitResource::InputBiquads, channel);
    // The same rule for FIR taps: an empty committed filter is not marked. The committed
    // coefficients are read through without a test, so they must be set even when there are none.
    if (!input.fir.committed->empty())
        w.fir = collect(w.texts, errors, LimitResource::InputTaps, channel);
    return w;
}

ChannelWarnings output_warnings(const OutputChannelEditor& output, std::size_t channel,
                                const std::vector<ProfileLimitError>& errors) {
    ChannelWarnings w;
    const std::size_t eq = filter_editor::eq_filters_editor_section_count(output.eq_filters);
    // EQ and both crossover sides draw on the same output biquad limit, so their sections are
    // weighed together.
    const std::size_t crossover = filter_editor::crossover_section_count(output.high_pass) +
                                  filter_editor::crossover_section_count(output.low_pass);
    // One call serves both buttons; a second call for the crossover would put the same texts into
    // the tooltip twice. The flags are then split by use: with no EQ sections and 4 crossover
    // sections, just the crossover button is marked.
    if (eq + crossover > 0 && collect(w.texts, errors, LimitResource::OutputBiquads, channel)) {
        w.eq = eq > 0;
        w.crossover = crossover > 0;
    }
    if (!output.fir.committed->empty())
        w.fir = collect(w.texts, errors, LimitResource::OutputTaps, channel);
    return w;
}

// Lists the zero-based outputs that can be linked to `index`: for index 1 of 4 these are 0, 2 and
// 3.
std::vector<std::uint64_t> link_partner_options(std::uint64_t index, std::size_t output_count) {
    std::vector<std::uint64_t> out;
    // With any output count other than 4 or 8 no partners are offered, and the pick list stays
    // empty.
    if (output_count != 4 && output_count != 8)
        return out;
    for (std::uint64_t i = 0; i < output_count; ++i)
        if (i != index)
            out.push_back(i);
    return out;
}

ui::Element<InputFieldEdit> input_channel_view(std::size_t channel, const InputChannelEditor& input,
                                               std::uint64_t slot_index, const ChannelMeter& meter,
                                               const std::vector<ProfileLimitError>& errors) {
    using Msg = InputFieldEdit;
    std::vector<ui::Element<Msg>> items;
    items.push_back(look::title_block<Msg>(input.label));
    // `slot_index` serves as the meter's reset key, so the bar restarts when it changes.
    if (auto m = meter_element<Msg>(meter, slot_index))
        items.push_back(*m);
    items.push_back(link_row<Msg>(input.linked));

    const ChannelWarnings w = input_warnings(input, channel, errors);
    // A button is lit when its filter list is not empty, whereas its EQ warning depends on the
    // section count, so the two need not agree.
    auto filters = look::button_group<Msg>(
        {{warned("EQ Filters", w.eq), Msg(field_edit::OpenEditor{FilterEditorKind::Eq}),
          !input.eq_filters.rows.empty()},
         {warned("FIR Filter", w.fir), Msg(field_edit::OpenEditor{FilterEditorKind::Fir}),
          !input.fir.committed->empty()}},
        true);
    // The tooltip wraps the whole group and holds the EQ and FIR texts together, one per line;
    // without texts the group goes in bare.
    items.push_back(w.texts.empty() ? filters : look::tooltip<Msg>(filters, join_lines(w.texts)));

    items.push_back(look::centred_field<Msg>(
        "Gain (dB)", look::tooltip<Msg>(look::spin_box<Msg>(input.gain,
                                                            [](gui_widget::SpinBoxChange c) {
                                                                return Msg(
                                                                    field_edit::Gain{std::move(c)});
                                                            }),
                                        gain_range(input.gain))));
    items.push_back(
        look::button_group<Msg>({{"Mute", Msg(field_edit::ToggleMute{}), input.muted},
                                 {"Invert", Msg(field_edit::ToggleInvert{}), input.inverted}},
                                true));
    return panel<Msg>(std::move(items), true);
}

// Here `slot_index` comes before `channel`, the reverse of the input view, and both are integers,
// so swapped arguments could compile unnoticed. `channel` selects the limit errors, while
// `output.index` drives the link partners, the element keys and the test for the last panel.
ui::Element<OutputFieldEdit> output_channel_view(const OutputChannelEditor& output,
                                                 std::uint64_t slot_index, std::size_t channel,
                                                 std::size_t output_count,
                                                 const ChannelMeter& meter,
                                                 const std::vector<ProfileLimitError>& errors) {
    using Msg = OutputFieldEdit;
    using E = ui::Elements<Msg>;
    using dsp_protocol::OutputSource;
    // The last panel's tips open inwards, so they stay over the panels.
    const bool last = output_count > 0 && output.index + 1 == output_count;

    std::vector<ui::Element<Msg>> header;
    // The label is the placeholder, and `name_text` is the text being edited.
    header.push_back(look::tooltip<Msg>(
        look::text_field<Msg>(output.label, output.name_text,
                              [](std::string s) { return Msg(field_edit::Name{std::move(s)}); }),
        "0 to 12 characters", last));
    if (auto m = meter_element<Msg>(meter, slot_index))
        header.push_back(*m);
    const auto source = output.source;
    // Left and Right are independent toggles over one source value: LeftPlusRight lights both. The
    // message's bool picks the side, false for left and true for right.
    header.push_back(
        E::column({look::centred_title<Msg>("Source"),
                   look::button_group<Msg>(
                       {{"Left", Msg(field_edit::ToggleSource{false}),
                         source == OutputSource::Left || source == OutputSource::LeftPlusRight},
                        {"Right", Msg(field_edit::ToggleSource{true}),
                         source == OutputSource::Right || source == OutputSource::LeftPlusRight}},
                       true)})
            .spacing(5)
            .width(ui::Length::fill()));

    std::optional<std::uint64_t> selected;
    // A link of 8 or more selects nothing in the list, though the toggler below still shows the
    // link as on.
    if (output.link && *output.link < 8)
        selected = *output.link;
    // Options are zero-based indices shown one higher: index 0 reads "Output 1", while the LinkTo
    // message carries 0.
    auto partners = gui_widget::make_pick_list<std::uint64_t>(
        link_partner_options(output.index, output_count), selected,
        [](std::uint64_t i) { return fmt::format("Output {}", i + 1); },
        [](std::uint64_t i) { return std::any(Msg(field_edit::LinkTo{i})); });
    partners.padding = ui::Padding::xy(5, 10);
    // As wide as its widest option, like every list that sets no width.
    header.push_back(
        E::column({link_row<Msg>(output.link.has_value()),
                   gui_widget::placed_widget<gui_widget::PickListCore, Msg>(std::move(partners))})
            .spacing(6)
            .width(ui::Length::fill()));

    const ChannelWarnings w = output_warnings(output, channel, errors);
    // Stacked vertically, unlike the input panel's pair. Crossover is lit as soon as either the
    // high-pass or the low-pass has a shape.
    auto filters = look::button_group<Msg>(
        {{warned("EQ Filters", w.eq), Msg(field_edit::OpenEditor{FilterEditorKind::Eq}),
          !output.eq_filters.rows.empty()},
         {warned("FIR Filter", w.fir), Msg(field_edit::OpenEditor{FilterEditorKind::Fir}),
          !output.fir.committed->empty()},
         {warned("Crossover", w.crossover),
          Msg(field_edit::OpenEditor{FilterEditorKind::Crossover}),
          output.high_pass.shape != filter_editor::CrossoverEditorShape::None ||
              output.low_pass.shape != filter_editor::CrossoverEditorShape::None}},
        false);

    auto gain = look::centred_field<Msg>(
        "Gain (dB)",
        look::tooltip<Msg>(look::spin_box<Msg>(output.gain,
                                               [](gui_widget::SpinBoxChange c) {
                                                   return Msg(field_edit::Gain{std::move(c)});
                                               }),
                           gain_range(output.gain)));
    // Range and current distance share one tip: limits 0 and 1000 with a value of 100 give "0.00
    // to 10.00ms" and below it "34.3cm".
    const std::string delay_tip =
        fmt::format("{:.2f} to {:.2f}ms", static_cast<double>(output.delay.min()) / 100.0,
                    static_cast<double>(output.delay.max()) / 100.0) +
        delay_distance_text(output.delay.value());
    auto delay = look::centred_field<Msg>(
        "Delay (ms)",
        look::tooltip<Msg>(look::spin_box<Msg>(output.delay,
                                               [](gui_widget::SpinBoxChange c) {
                                                   return Msg(field_edit::Delay{std::move(c)});
                                               }),
                           delay_tip, last));
    auto switches =
        look::button_group<Msg>({{"Mute", Msg(field_edit::ToggleMute{}), output.muted},
                                 {"Invert", Msg(field_edit::ToggleInvert{}), output.inverted}},
                                false);
    // Both buttons compare the same field with different modes, so at most one is lit.
    auto connector =
        E::column(
            {look::centred_title<Msg>("Output"),
             look::button_group<Msg>({{"RCA", Msg(field_edit::SetAnalogueMode{AnalogueMode::Rca}),
                                       output.analogue_mode == AnalogueMode::Rca},
                                      {"XLR", Msg(field_edit::SetAnalogueMode{AnalogueMode::Xlr}),
                                       output.analogue_mode == AnalogueMode::Xlr}},
                                     true)})
            .spacing(5)
            .width(ui::Length::fill());

    std::vector<ui::Element<Msg>> items;
    items.push_back(look::title_block<Msg>(output.label));
    // The keys contain the output index, so the header and controls containers of different
    // outputs have different keys.
    items.push_back(E::container(E::column(std::move(header)).spacing(24).width(ui::Length::fill()))
                        .width(ui::Length::fill())
                        .key(fmt::format("output-channel-header-{}", output.index)));
    // This element gains or loses its tooltip wrapper as errors come and go; it stands between the
    // two keyed containers, outside both.
    items.push_back(w.texts.empty() ? filters : look::tooltip<Msg>(filters, join_lines(w.texts)));
    items.push_back(
        E::container(
            E::column({gain, delay, switches, connector}).spacing(24).width(ui::Length::fill()))
            .width(ui::Length::fill())
            .key(fmt::format("output-channel-controls-{}", output.index)));
    return panel<Msg>(std::move(items), false);
}

} // namespace merovane::screen::editor
