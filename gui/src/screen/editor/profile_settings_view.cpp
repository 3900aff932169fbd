/*
 * Builds the settings side of the profile editor: a row of input channels above a panel with the
 * profile's name, sampling rate, audio output and DAC filter shape. Nothing here changes the
 * profile. The controls read their values from the context's editor and turn what the user does
 * into edit messages. The public view wraps the messages of the panel and of each input into
 * ProfileEdit, so its caller handles one type.
 */
#include "gui/screen/editor/profile_settings_view.h"

#include "gui/screen/editor/profile_slot.h"
#include "gui_widget/pick_list.h"
#include "panel_look.h"

#include <fmt/format.h>

namespace merovane::screen::editor {
namespace {

using Msg = ProfileSettingsEdit;
using E = ui::Elements<Msg>;
using dsp_protocol::AudioOutput;
using dsp_protocol::DacFilterShape;

// Wide enough for "DAC Filter Shape:".
constexpr double label_width = 130;

// The value chosen goes through make and becomes a Msg before it is wrapped, because a std::any
// remembers the exact type put in it. Wrapping the single edit struct instead would leave a reader
// asking for Msg with nothing.
template <class T, class Label, class Make>
ui::Element<Msg> drop_down(std::vector<T> options, T selected, Label label, Make make) {
    auto r = gui_widget::make_pick_list<T>(std::move(options), selected, label,
                                           [make](T v) { return std::any(Msg(make(v))); });
    r.padding = ui::Padding::xy(5, 10);
    r.width = ui::Length::fill();
    return gui_widget::placed_widget<gui_widget::PickListCore, Msg>(std::move(r))
        .width(ui::Length::fill());
}

ui::Element<Msg> form_label(std::string text) {
    return E::container(E::text(std::move(text))).padding(ui::Padding::xy(5, 0));
}

// An empty message leaves the button without a press handler, which is how settings_column
// switches Undo and Save off.
ui::Element<Msg> text_button(std::string label, std::optional<Msg> message) {
    auto b = E::button(std::move(label)).padding(ui::Padding::xy(5, 10)).style(ui::primary_button);
    if (message)
        b = b.on_press(std::move(*message));
    return b;
}

ui::Element<Msg> settings_column(const ProfileSettingsContext& c) {
    const ProfileEditor& ed = c.editor;
    auto name = look::tooltip<Msg>(
        look::text_field<Msg>(fmt::format("Profile {}", ed.slot.value()), ed.name_text,
                              [](std::string s) { return Msg(settings_edit::Name{std::move(s)}); }),
        "0 to 14 characters");
    auto rate =
        drop_down<dsp::SampleRate>(sample_rate_options(), ed.sample_rate, sample_rate_label,
                                   [](dsp::SampleRate r) { return settings_edit::SampleRate{r}; });
    auto output = drop_down<AudioOutput>(
        audio_output_options(), ed.audio_output,
        [](AudioOutput o) { return std::string(dsp_protocol::to_string(o)); },
        [](AudioOutput o) { return settings_edit::AudioOutput{o}; });
    const auto shape_name = [](DacFilterShape s) {
        return std::string(dsp_protocol::to_string(s));
    };
    // The longer shape names cannot fit the control column of the fixed-width
    // panel: the field cuts them (two shapes then read alike, "Linear Phase
    // Fa..."), the open list shows every name whole, and resting on the field
    // names the chosen shape whole.
    auto shape =
        look::tooltip<Msg>(drop_down<DacFilterShape>(
                               dac_filter_shape_options(c.model), ed.dac_filter_shape, shape_name,
                               [](DacFilterShape s) { return settings_edit::DacFilterShape{s}; }),
                           shape_name(ed.dac_filter_shape));

    // Each label shares a row with its control, so the two stay level
    // whatever height the control takes.
    const auto form_row = [](std::string label, ui::Element<Msg> control) {
        return E::row({form_label(std::move(label)).width(ui::Length::fixed(label_width)),
                       std::move(control)})
            .spacing(24)
            .align_y(ui::Align::Center)
            .width(ui::Length::fill());
    };
    auto form = E::column({form_row("Profile Name:", name), form_row("Sampling Rate:", rate),
                           form_row("Audio Output:", output), form_row("DAC Filter Shape:", shape)})
                    .spacing(12)
                    .width(ui::Length::fill());
    auto top = E::column({look::title_block<Msg>("Profile Settings"), form})
                   .spacing(32)
                   .width(ui::Length::fill());

    // Undo looks at entered values, while Save below also counts typed text. With a stored gain of
    // 0 and a field that reads 5 but is not entered, Undo gets no message and Save gets one,
    // provided there are no limit errors.
    const bool changed = normal_mode::profile_has_unapplied_changes(ed);
    const bool fits = c.errors.empty();
    auto undo = text_button(
        "Undo Changes", changed ? std::optional<Msg>(settings_edit::UndoChanges{}) : std::nullopt);
    // A value typed but not entered, in any window, is saved too.
    const bool can_save = fits && (c.demo || normal_mode::profile_has_changes_to_save(ed));
    // A demo profile can be exported even when nothing has changed, but limit errors block
    // exporting and saving alike.
    auto save = text_button(c.demo ? "Export Profile" : "Save Changes",
                            can_save ? std::optional<Msg>(settings_edit::Save{}) : std::nullopt);
    // The blocked button tells why: the texts are joined with a line break between them and none
    // before the first. The tooltip has to wrap the button before the row below takes it in.
    if (!fits) {
        std::string lines;
        for (const auto& t : channel_usage_texts(c.errors))
            lines += (lines.empty() ? "" : "\n") + t;
        save = look::tooltip<Msg>(save, lines, true);
    }
    auto buttons = E::row({undo, save}).spacing(32);
    return E::column({top, E::vertical_space(), buttons})
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace

std::vector<dsp::SampleRate> sample_rate_options() {
    return {dsp::SampleRate::Sr192, dsp::SampleRate::Sr96};
}

// There is no case for an unknown rate: everything but Sr192 reads as 96kHz. That fits the two
// rates offered above; a third would need its own label here.
std::string sample_rate_label(dsp::SampleRate rate) {
    return rate == dsp::SampleRate::Sr192 ? "192kHz" : "96kHz";
}

std::vector<AudioOutput> audio_output_options() {
    return {AudioOutput::Analogue, AudioOutput::Spdif};
}

std::vector<DacFilterShape> dac_filter_shape_options(dsp_protocol::Model model) {
    std::vector<DacFilterShape> out;
    // Counting through the values 0 to 7 gives the list the order of the enum's numbers. A shape
    // numbered 8 or more would need a higher bound.
    for (std::uint8_t v = 0; v < 8; ++v) {
        const auto s = static_cast<DacFilterShape>(v);
        // The shape is left out with no gap, so for this model a position in the list need not
        // equal the shape's number.
        if (model == dsp_protocol::Model::Kestavo8 &&
            s == DacFilterShape::LinearPhaseFastRollOffLowRipple)
            continue;
        out.push_back(s);
    }
    return out;
}

ui::Element<ProfileEdit> profile_settings_view(const ProfileSettingsContext& c) {
    using P = ui::Elements<ProfileEdit>;
    // Slot ids count from 1 and this index from 0: profile 1 gives index 0.
    const std::uint64_t slot_index = c.editor.slot.value() - 1U;
    std::vector<ui::Element<ProfileEdit>> inputs;
    for (std::size_t i = 0; i < c.editor.inputs.size(); ++i) {
        if (i > 0)
            inputs.push_back(P::horizontal_space());
        // There may be fewer meters than inputs; the rest get a default meter instead of a read
        // past the end.
        const ChannelMeter meter = i < c.input_meters.size() ? c.input_meters[i] : ChannelMeter{};
        inputs.push_back(input_channel_view(i, c.editor.inputs[i], slot_index, meter, c.errors)
                             .map([i](InputFieldEdit e) {
                                 // The index is captured by value because the mapping runs after
                                 // the loop has moved on. It tells the receiver which input the
                                 // edit belongs to.
                                 return ProfileEdit(profile_edit::Input{i, std::move(e)});
                             }));
    }
    auto input_row = P::container(P::row(std::move(inputs)).width(ui::Length::fill()))
                         .width(ui::Length::fill())
                         .key("input-channels");
    auto settings = P::container(settings_column(c).map([](ProfileSettingsEdit e) {
                        return ProfileEdit(profile_edit::Profile{std::move(e)});
                    }))
                        .width(ui::Length::fixed(look::settings_column_width))
                        .height(ui::Length::fill())
                        .padding(ui::Padding::all(look::panel_padding))
                        .style(look::panel_style())
                        .key("profile-settings");
    // As tall as the editor's view, not as the output panels beside it,
    // so the buttons at its foot show without scrolling.
    return P::column({input_row, settings})
        .spacing(12)
        .width(ui::Length::fixed(look::settings_column_width))
        .height(ui::Length::fill())
        .within_view();
}

} // namespace merovane::screen::editor
