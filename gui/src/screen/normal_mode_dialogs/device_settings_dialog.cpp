// The Device Settings dialog: display brightness and timeout on sliders
// that reach the unit while they move, the overview layout and full-scale
// voltage lists, and the volume mode, sent only on "Apply".
#include "gui/dialogs/modal_frame.h"
#include "gui/dialogs/select_callback.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/tooltip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <iterator>
#include <vector>

namespace merovane::screen::modal {
namespace {

using Msg = nm::NormalModeModalMessage;
using E = ui::Elements<Msg>;
namespace mm = nm::modal_message;
using SettingKind = mm::DeviceSettingsKind;

// Indexed by brightness_stop, whose results run from 0 to 5, so this must keep one label for each
// of those six stops.
constexpr std::array<std::string_view, 6> brightness_labels{"Min", "2", "3", "4", "5", "Max"};
// Device timeout values by slider stop: the shortest time first, "Never" last.
constexpr std::array<std::uint8_t, 4> timeout_values{1, 2, 3, 0};

// Kinds that carry no value, such as Close, the Resend kinds and ApplyVolumeMode, go out with the
// default 0.
Msg setting(SettingKind kind, std::uint8_t value = 0) {
    return mm::DeviceSettings{kind, value};
}

// Rounding and clamping come before the cast because converting a double outside the range of
// uint8_t is undefined. With `last` 3, a position of 2.6 gives stop 3 and one of -0.7 gives stop
// 0.
std::uint8_t stop_of(double v, double last) {
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, last));
}

// The vertical padding of 5 is the same as in help_label, so plain and help labels take the same
// space around their text.
NormalModeElement label(std::string text) {
    return E::container(E::text(std::move(text)).color(dialog_text_color()))
        .padding(ui::Padding{5, 0, 5, 0});
}

// A label with a "?" marker whose tooltip shows `help` to its right.
NormalModeElement help_label(std::string text, NormalModeElement help, std::string key) {
    // The marker takes the dialog's text colour at 80% of its alpha, so it follows the text colour
    // but looks fainter than the label beside it.
    auto marker = E::container(E::text("?").size(12).color([] {
                      auto c = dialog_text_color();
                      c.a *= 0.8F;
                      return c;
                  }()))
                      .padding(ui::Padding{0, 3, 3, 3});
    gui_widget::TooltipConfig right;
    right.delay = std::chrono::milliseconds(500);
    right.gap = 4;
    right.position = gui_widget::TooltipPosition::Right;
    return E::container(
               E::row({E::text(std::move(text)).color(dialog_text_color()),
                       gui_widget::tooltip<Msg>(marker, gui_widget::tooltip_box<Msg>(help), right)
                           .key(std::move(key))})
                   .align_y(ui::Align::Center))
        .padding(ui::Padding{5, 0, 5, 0});
}

// "Combined: " in semi-bold and its explanation, one paragraph that wraps as
// a whole; the explanation's pieces may stress a word in a face of its own.
NormalModeElement help_paragraph(std::string lead, std::vector<ui::TextPiece> text) {
    // The lead has to be a piece of its own to get its own face. `text` is a by-value parameter,
    // so its strings can be moved out without touching the caller's data.
    std::vector<ui::TextPiece> pieces{{std::move(lead), ui::TextFace::SemiBold}};
    pieces.insert(pieces.end(), std::make_move_iterator(text.begin()),
                  std::make_move_iterator(text.end()));
    return E::styled_text(std::move(pieces))
        .wrap()
        .color(dialog_text_color())
        .width(ui::Length::fill());
}

// The slider works in stops from 0 to `stops`, not in device values; `value_of` translates on the
// way out. Each move sends `on_move` with the translated value, and letting go sends `on_release`
// with value 0. `stop` and `shown` both come from the caller, so the two must be derived from the
// same setting to agree.
NormalModeElement slider_row(double stops, double stop, SettingKind on_move, SettingKind on_release,
                             std::string shown, std::string key,
                             std::uint8_t (*value_of)(std::uint8_t)) {
    // `key` is copied here rather than moved, because the label's key is built from it further
    // down.
    return E::row({E::slider(0, stops, stop, 1)
                       .width(ui::Length::fixed(125))
                       .height(ui::Length::fixed(16))
                       .key(key)
                       .on_change([on_move, stops, value_of](double v) {
                           // The captures are by value since the callback runs after this function
                           // has returned. On the brightness slider a position of 3.4 becomes stop
                           // 3 and is sent as level 9.
                           return setting(on_move, value_of(stop_of(v, stops)));
                       })
                       .on_release(setting(on_release)),
                   E::container(E::text(std::move(shown)).color(dialog_text_color()))
                       .width(ui::Length::fixed(42))
                       .align_x(ui::Align::Center)
                       .key(key + "-label")})
        .spacing(8)
        .align_y(ui::Align::Center);
}

// A list whose choice sends `on_select` of the chosen option.
template <class Text, class OnSelect>
NormalModeElement pick(std::vector<std::uint8_t> options, std::uint8_t selected, Text text,
                       OnSelect on_select, std::string key) {
    // `selected` should be one of `options`; callers mask or cap the stored setting before passing
    // it. As in any list with an untyped callback, the choice is wrapped as a Msg before it goes
    // into std::any.
    auto list = gui_widget::make_pick_list(
        std::move(options), std::optional(selected), text,
        [on_select](std::uint8_t v) { return std::any(Msg(on_select(v))); });
    // Wide enough for "Volume Only" and "2.50/5.0V" beside the handle.
    list.width = ui::Length::fixed(140);
    return gui_widget::placed_widget<gui_widget::PickListCore, Msg>(std::move(list))
        .key(std::move(key));
}

// Counts from 0 to n - 1, so the voltage list's range(11) offers the values 0 to 10; 0 gives an
// empty list.
std::vector<std::uint8_t> range(std::uint8_t n) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t i = 0; i < n; ++i)
        out.push_back(i);
    return out;
}

// The list's choice becomes the setting of that kind, sent at once.
auto sends(SettingKind kind) {
    // `kind` is captured by value because the returned callable outlives this call.
    return [kind](std::uint8_t v) { return setting(kind, v); };
}

// Gives the levels 0, 3, 6, 9, 12 and 15 for stops 0 to 5. brightness_stop maps each of them back
// to its stop, so a level set here returns to the same slider position.
std::uint8_t brightness_of_stop(std::uint8_t stop) {
    return static_cast<std::uint8_t>(3U * stop);
}

} // namespace

// Integer division puts three levels on each stop: 6, 7 and 8 all give stop 2. The cap sends 15
// and everything above to stop 5, which also keeps the index into brightness_labels in bounds.
std::uint8_t brightness_stop(std::uint8_t level) {
    return static_cast<std::uint8_t>(std::min<unsigned>(level / 3U, 5U));
}

// Takes a device level, not a stop: level 7 falls on stop 2 and reads "3".
std::string_view brightness_label(std::uint8_t level) {
    return brightness_labels[brightness_stop(level)];
}

// Finds the stop by searching, since the values don't rise with the stops: value 0 sits at stop 3,
// after 1, 2 and 3.
std::uint8_t timeout_stop(std::uint8_t value) {
    for (std::uint8_t s = 0; s < timeout_values.size(); ++s)
        if (timeout_values[s] == value)
            return s;
    // A value missing from the table, such as 9, is shown at the last stop, the same as 0.
    return 3;
}

// The inverse of timeout_stop for the four table values. A stop past the end reads the last entry
// instead of running off the array.
std::uint8_t timeout_value(std::uint8_t stop) {
    return timeout_values[std::min<std::size_t>(stop, timeout_values.size() - 1)];
}

// The labels are in slider order, so they must stay in step with timeout_values: value 1 is stop 0
// and reads "30s", value 0 is stop 3 and reads "Never".
std::string_view timeout_label(std::uint8_t value) {
    static constexpr std::array<std::string_view, 4> labels{"30s", "60s", "120s", "Never"};
    return labels[timeout_stop(value)];
}

// Values above 10 read as 10, the top of the list. Integer arithmetic keeps the text exact: value
// 3 gives 215 centivolts and 43 decivolts, so "2.15/4.3V".
std::string full_scale_voltage_label(std::uint8_t value) {
    const unsigned v = std::min<unsigned>(value, 10U);
    // 2.00 V + 0.05 V per step, and twice that on the balanced outputs.
    const unsigned centivolts = 200U + 5U * v;
    // The division leaves no remainder, because twice the centivolts is 400 plus 10 per step.
    const unsigned decivolts = 2U * centivolts / 10U;
    // The two-digit padding matters at value 1: 205 centivolts must read "2.05", not "2.5".
    return fmt::format("{}.{:02}/{}.{}V", centivolts / 100U, centivolts % 100U, decivolts / 10U,
                       decivolts % 10U);
}

// Every control shows the values in `settings`, except the volume mode list, which shows the
// choice held in `dialog` until it is applied. Nothing is written here; the controls only emit
// messages.
NormalModeElement device_settings_dialog(const nm::dialog::DeviceSettings& dialog,
                                         const nm::UnitSettings& settings) {
    auto column = modal_header<Msg>(E::column().spacing(24).width(ui::Length::fill()),
                                    "Device Settings", setting(SettingKind::Close));
    // One row per setting, label left and control right, so each label
    // stays level with its control whatever their heights.
    auto form = E::column().spacing(18).width(ui::Length::fill());
    // Rows appear in the order of the calls. The lambda adds to `form` by reference, so the calls
    // belong before `form` is pushed into the column.
    const auto add = [&](NormalModeElement l, NormalModeElement c) {
        form.push(E::row({l, E::horizontal_space(), c})
                      .align_y(ui::Align::Center)
                      .width(ui::Length::fill()));
    };

    // Slider and text both go through brightness_stop, so they agree even for a level between
    // stops: level 8 puts the slider at stop 2 with the text "3".
    add(label("Display Brightness:"),
        slider_row(5, brightness_stop(settings.display_brightness), SettingKind::SetBrightness,
                   SettingKind::ResendBrightness,
                   std::string(brightness_label(settings.display_brightness)), "display-brightness",
                   brightness_of_stop));
    add(label("Display Timeout:"),
        slider_row(3, timeout_stop(settings.display_timeout), SettingKind::SetDisplayTimeout,
                   SettingKind::ResendDisplayTimeout,
                   std::string(timeout_label(settings.display_timeout)), "display-timeout",
                   timeout_value));
    // A unit without overview support gets no row at all. The mask keeps the selection to 0 or 1,
    // the two options offered.
    if (settings.overview_supported)
        add(help_label(
                "Overview Screen Layout:",
                E::column(
                    {help_paragraph("Combined: ", {{"Show volume, audio source and profile."}}),
                     help_paragraph("Volume Only: ",
                                    {{"Show the volume readout alone in a large font."}})})
                    .width(ui::Length::fill()),
                "overview-help"),
            pick(
                {0, 1}, static_cast<std::uint8_t>(settings.overview_mode & 1U),
                [](std::uint8_t m) { return std::string(m == 0 ? "Combined" : "Volume Only"); },
                sends(SettingKind::SetOverviewMode), "overview-mode"));
    // The stored value is capped at 10 so that the selection is always among the eleven options,
    // in line with the cap in the label.
    add(help_label(
            "Full Scale Voltage Output:",
            E::text("Set the RCA/XLR root mean square (RMS) voltage output when playing a full "
                    "scale sine wave at -0.0dB.\n\nHigher values result in better performance, "
                    "but lower values may be needed if your downstream (pre-)amplifier requires a "
                    "lower maximum input voltage.")
                .wrap()
                .color(dialog_text_color())
                .width(ui::Length::fill()),
            "full-scale-help"),
        pick(range(11), std::min<std::uint8_t>(settings.full_scale_voltage, 10),
             full_scale_voltage_label, sends(SettingKind::SetFullScaleVoltage),
             "full-scale-voltage"));
    auto volume =
        E::row({pick(
                   {0, 1}, static_cast<std::uint8_t>(dialog.volume_mode_choice & 1U),
                   [](std::uint8_t m) { return std::string(m == 0 ? "Dynamic" : "Fixed"); },
                   select_variant3_callback<mm::DeviceSettings>(), "volume-mode")})
            .spacing(12)
            .align_y(ui::Align::Center);
    // The button is present only while the choice differs from the unit's mode, so picking the
    // current mode again removes it. Both sides are masked, since the list also shows only the low
    // bit.
    if ((dialog.volume_mode_choice & 1U) != (settings.volume_mode & 1U))
        volume.push(E::button("Apply")
                        .padding(ui::Padding::xy(5, 10))
                        .style(confirm_button_style)
                        .key("apply-volume-mode")
                        .on_press(setting(SettingKind::ApplyVolumeMode)));
    add(help_label(
            "Volume Mode:",
            E::column(
                {help_paragraph("Dynamic: ", {{"Operate as a preamplifier with volume control."}}),
                 help_paragraph("Fixed: ",
                                {{"Bypass internal volume control and output at full scale "
                                  "(-0.0dB). You "},
                                 {"must", ui::TextFace::SemiBoldItalic},
                                 {" ensure that downstream amplification is reduced when "
                                  "switching to this setting so as not to overload and damage "
                                  "your speakers."}})})
                .spacing(6)
                .width(ui::Length::fill()),
            "volume-mode-help"),
        volume);
    column.push(form);
    return modal_frame<Msg>(column, wide_width);
}

} // namespace merovane::screen::modal
