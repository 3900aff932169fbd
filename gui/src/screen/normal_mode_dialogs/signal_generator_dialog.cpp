// The Signal Generator dialog: the six choices, the notes that apply, the
// state the unit last reported, and Enable or Disable.
#include "gui/dialogs/modal_frame.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"

#include <array>
#include <cmath>
#include <fmt/format.h>

namespace merovane::screen::modal {
namespace {

using Msg = nm::NormalModeModalMessage;
using E = ui::Elements<Msg>;
namespace mm = nm::modal_message;
using GeneratorKind = mm::SignalGeneratorKind;
namespace cap = dsp_device::capability;

// 2^30 / 10: -20 dBFS, offered only by the wider generator payload.
constexpr std::uint32_t minus_20_dbfs = 107'374'182;

using Options = std::vector<std::string_view>;
// The position of a text is its code: it is what params.choices holds and what the message
// carries. Reordering or inserting an entry changes what is sent, and also breaks the tests on
// codes in signal_generator_dialog. The outer order has to match choice_kinds, entry by entry.
const std::array<Options, 5> choice_texts{{
    {"Sine", "J-Test", "J-Test (carrier only)"},
    {"96 kHz", "192 kHz", "44.1 kHz", "48 kHz"},
    {"Exact 1 kHz", "Bin-locked"},
    {"32K", "64K", "128K", "256K", "512K"},
    {"Both", "Left", "Right"},
}};
// The message kind of each choice, in the order of the params' choices.
constexpr std::array<GeneratorKind, 5> choice_kinds{GeneratorKind::Setter0, GeneratorKind::Setter1,
                                                    GeneratorKind::Setter2, GeneratorKind::Setter3,
                                                    GeneratorKind::Setter5};

// The value stays 0 for kinds that need none, such as Enable, Disable and Close.
Msg generator(GeneratorKind kind, std::uint32_t value = 0) {
    return mm::SignalGenerator{kind, value};
}

// Gives the five choice lists and the amplitude list one width, so that they line up in the form.
NormalModeElement list(gui_widget::PickListRecord record, std::string key) {
    record.width = ui::Length::fixed(140);
    return gui_widget::placed_widget<gui_widget::PickListCore, Msg>(std::move(record))
        .key(std::move(key));
}

// Builds a list from one row of choice_texts, with codes 0 to size - 1; "Left" in the channels
// list, for instance, is code 1. The text callback indexes that row without a bounds check, so it
// must be given codes from this list only.
NormalModeElement choice_list(std::size_t index, std::uint8_t selected, std::string key) {
    std::vector<std::uint8_t> codes;
    for (std::size_t i = 0; i < choice_texts[index].size(); ++i)
        codes.push_back(static_cast<std::uint8_t>(i));
    // Copied into a local so that the callback can hold it by value. Both callbacks are kept in
    // the record and run after this function has returned, when a reference to a local or
    // parameter would dangle.
    const GeneratorKind kind = choice_kinds[index];
    return list(gui_widget::make_pick_list(
                    std::move(codes), std::optional(selected),
                    [index](std::uint8_t c) { return std::string(choice_texts[index][c]); },
                    [kind](std::uint8_t c) { return std::any(generator(kind, c)); }),
                std::move(key));
}

// Drawn under a dark layer while the J-Test ignores it.
NormalModeElement dimmed(NormalModeElement control, bool dim) {
    // The untouched control is returned as it is, without a stack around it.
    if (!dim)
        return control;
    // Later children of a stack are drawn on top, so the empty container has to come second. It
    // fills both directions to cover the whole control.
    return E::stack({control, E::container(E::space())
                                  .width(ui::Length::fill())
                                  .height(ui::Length::fill())
                                  .style(dim_layer_style())});
}

NormalModeElement note(std::string text, std::string key) {
    return E::text(std::move(text))
        .wrap()
        .color(secondary_text_color())
        .width(ui::Length::fill())
        .key(std::move(key));
}

} // namespace

std::string generator_level_text(std::uint32_t level) {
    // Zero amplitude has no level in decibels.
    if (level == 0)
        return std::string(silent_level_text);
    // Both sides are cast before the division. As integers, a level below full scale would divide
    // to 0.
    const double db =
        20.0 * std::log10(static_cast<double>(level) / static_cast<double>(cap::siggen_full_scale));
    // A level just under full scale rounds to zero and must not read "-0.0".
    const double tenths = std::round(db * 10.0);
    // Negative zero compares equal to 0.0, so this test catches it and puts the positive zero in
    // its place.
    return fmt::format("{:.1f} dBFS", tenths == 0.0 ? 0.0 : tenths / 10.0);
}

// Loudest first, which is the order of the list on screen. The dialog looks up the current
// amplitude among these exact values, so they have to be the numbers the params use, not rounded
// ones.
std::vector<std::uint32_t> generator_levels(bool wider_generator) {
    if (wider_generator)
        return {cap::siggen_full_scale, minus_20_dbfs, cap::siggen_minus_60_dbfs};
    return {cap::siggen_full_scale, cap::siggen_minus_60_dbfs};
}

// The level comes from the unit and is checked before it is put into decibels. One that is 0 or
// above full scale is printed as its raw number with "(unrecognised)", so an odd reply can still
// be read off the screen.
std::string generator_status_line(const std::optional<cap::SiggenState>& reported) {
    if (!reported)
        return "No status yet";
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    const std::string level = reported->level >= 1 && reported->level <= cap::siggen_full_scale
                                  ? generator_level_text(reported->level)
                                  : fmt::format("{} (unrecognised)", reported->level);
    return fmt::format("armed: {}   enabled: {}   host streaming: {}   amplitude: {}",
                       flag(reported->armed), flag(reported->enabled),
                       flag(reported->host_streaming), level);
}

NormalModeElement signal_generator_dialog(const nm::dialog::SignalGenerator& dialog) {
    // Goes by what the unit last reported, not by the last button pressed. Until a first report
    // arrives this is false, and the dialog offers Enable.
    const bool running = dialog.reported && dialog.reported->enabled;
    auto column = modal_header<Msg>(E::column().spacing(24).width(ui::Length::fill()),
                                    "Signal Generator", generator(GeneratorKind::Close), running);
    const auto& choices = dialog.params.choices;
    // Both entries after "Sine" are J-Tests, so any code but 0 counts.
    const bool j_test = choices[0] != 0;
    const auto levels = generator_levels(dialog.wider_generator);
    // Stays empty when the stored amplitude is not among the offered levels, for example -20 dBFS
    // on a unit without the wider generator. The list then shows no selection instead of a level
    // that is not the one stored.
    std::optional<std::uint32_t> level;
    for (const auto l : levels)
        if (l == dialog.params.amplitude)
            level = l;
    auto amplitude =
        list(gui_widget::make_pick_list(
                 levels, level, generator_level_text,
                 [](std::uint32_t l) { return std::any(generator(GeneratorKind::Amplitude, l)); }),
             "generator-amplitude");
    // One row per choice, so each label stays level with its list.
    auto form = E::column().spacing(12);
    // Appends to the form as it is called, so the order of the calls below is the order of the
    // rows.
    const auto row = [&](const char* label, NormalModeElement control) {
        form.push(E::row({E::container(E::text(label).color(dialog_text_color()))
                              .padding(ui::Padding{5, 0, 5, 0})
                              .width(ui::Length::fixed(130)),
                          control})
                      .spacing(18)
                      .align_y(ui::Align::Center));
    };
    // The first number picks both the texts and the message kind, the second argument is the code
    // now selected. The two indexes in a call have to agree, or a list would show one setting and
    // change another.
    row("Waveform:", choice_list(0, choices[0], "generator-waveform"));
    row("Rate:", choice_list(1, choices[1], "generator-rate"));
    row("Frequency Mode:", dimmed(choice_list(2, choices[2], "generator-frequency-mode"), j_test));
    row("FFT Length:", dimmed(choice_list(3, choices[3], "generator-fft-length"), j_test));
    row("Amplitude:", dimmed(amplitude, j_test));
    // Amplitude is not one of the choices, so Channels follows the FFT length as index 4. Its
    // message kind is Setter5, which choice_kinds takes care of.
    row("Channels:", choice_list(4, choices[4], "generator-channels"));
    auto body = E::column({form}).spacing(18).width(ui::Length::fill());
    if (!dialog.wider_generator)
        body.push(note("This firmware's generator has two levels, full scale and -60 dBFS. The "
                       "rest of the range needs the wider generator payload, which this unit's "
                       "firmware does not have.",
                       "generator-two-levels"));
    // Codes 0 and 1 are 96 and 192 kHz, where a quarter of the rate is 24 and 48 kHz. At 44.1 kHz
    // it is 11.025 kHz, and at 48 kHz it is 12 kHz, both within the audio band, so the note is
    // left out.
    if (j_test && choices[1] <= 1)
        body.push(note("Carrier (fs/4) falls outside the audio band at this rate - the datasheet "
                       "J-Test rate is 44.1 kHz.",
                       "generator-carrier-note"));
    body.push(note(generator_status_line(dialog.reported), "generator-status"));
    // One button in two forms under the same key. It changes from Enable to Disable once a report
    // says that the generator is enabled, not at the moment of the press.
    body.push(running ? E::button("Disable")
                            .padding(ui::Padding::xy(5, 10))
                            .style(danger_button_style)
                            .key("generator-action")
                            .on_press(generator(GeneratorKind::Disable))
                      : E::button("Enable")
                            .padding(ui::Padding::xy(5, 10))
                            .style(confirm_button_style)
                            .key("generator-action")
                            .on_press(generator(GeneratorKind::Enable)));
    column.push(body);
    return modal_frame<Msg>(column, wide_width);
}

} // namespace merovane::screen::modal
