/*
 * Builds the dialog that is open in recovery mode: profile export, factory reset, restart, reflash
 * or a required reset. recovery_modal_view picks the builder from the dialog's type, and each
 * builder draws from the dialog's own data, the shared recovery state or both. Nothing is carried
 * out here: a press becomes a message made of a dialog index and one byte, which the caller has to
 * handle. The state's operation and restart status decide which controls are offered, so a dialog
 * changes from question to progress when it is drawn again with newer state.
 */
#include "gui/dialogs/dialog_buttons.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/dialogs/remaining_time.h"
#include "gui/dialogs/reset_required_view.h"
#include "gui/screen/recovery_mode/recovery_mode_view.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"

#include <fmt/format.h>

namespace merovane::screen::recovery_mode {
namespace {

using Msg = RecoveryModalMessage;
using E = ui::Elements<Msg>;
namespace look = modal;

// For paragraphs: it wraps and fills the width, which go together, as a wrapped text needs the
// full width to get its proper height.
ui::Element<Msg> body(std::string t) {
    return E::text(std::move(t)).wrap().color(look::dialog_text_color()).width(ui::Length::fill());
}

// A short text on one line: wrapping is for the paragraphs, and a wrapped
// text that does not fill its width is given too little height.
ui::Element<Msg> plain(std::string t) {
    return E::text(std::move(t)).color(look::dialog_text_color());
}

// The same layout as body in the secondary colour, for remarks and progress lines.
ui::Element<Msg> note(std::string t) {
    return E::text(std::move(t))
        .wrap()
        .color(look::secondary_text_color())
        .width(ui::Length::fill());
}

// What the byte means depends on the dialog index beside it, so the same number can stand for
// different actions in different dialogs.
Msg to(DialogIndex d, std::uint8_t payload) {
    return modal_message(d, payload);
}

// Null when nothing is running and also when a different operation is. The result points into the
// state, so it must not be kept past the state's lifetime.
template <class T>
const T* in_flight(const RecoveryModeState& s) {
    return s.operation ? std::get_if<T>(&*s.operation) : nullptr;
}

// The close and export buttons and the picked profile share one payload byte. The ids from the
// list therefore must not take the values of close or export_selected, or picking a profile would
// be read as a press of one of those buttons.
ui::Element<Msg> export_profiles_view(const dialog::ExportProfiles& d) {
    auto column = look::modal_header<Msg>(E::column().spacing(16).width(ui::Length::fill()),
                                          "Export Profiles",
                                          to(DialogIndex::ExportProfiles, export_profiles::close));
    // One range: begin and end of two temporaries would not pair.
    const auto ids = dsp_protocol::ProfileId::iter();
    // Copied into a vector because the pick list takes its options as a container. The profiles
    // appear in the order in which iter gives them.
    auto slots = std::vector<dsp_protocol::ProfileId>(ids.begin(), ids.end());
    gui_widget::PickListRecord list = gui_widget::make_pick_list<dsp_protocol::ProfileId>(
        slots, d.selected, [](dsp_protocol::ProfileId id) { return dsp_protocol::to_string(id); },
        [](dsp_protocol::ProfileId id) {
            // Picking sends the id at once and the selection comes back through d.selected. The
            // export button can therefore send a fixed value without naming the profile.
            return std::any(to(DialogIndex::ExportProfiles, id.value()));
        });
    column.push(
        E::row({E::column({body("Select Profile:"),
                           gui_widget::placed_widget<gui_widget::PickListCore, Msg>(std::move(list))
                               .key("export-profile-pick")})
                    .spacing(8),
                E::horizontal_space(),
                look::dialog_button<Msg>(
                    "Export...", to(DialogIndex::ExportProfiles, export_profiles::export_selected),
                    look::wide_button_width)
                    .key("export-profile")})
            .align_y(ui::Align::End)
            .width(ui::Length::fill()));
    return look::modal_frame<Msg>(column, look::wide_width);
}

// While a restart is on its way a dialog's action would do nothing: it says
// why instead of offering it.
std::optional<ui::Element<Msg>> waiting_note(const RecoveryModeState& s) {
    // An empty result tells the caller to offer its action as usual. The restart, reflash and
    // factory reset dialogs share this test, so they hold back their actions under the same
    // condition.
    if (!s.restarting())
        return std::nullopt;
    // The text is dereferenced without a check, so restart_status_text has to return one whenever
    // restarting() is true.
    return note(*restart_status_text(s)).key("dialog-restart-wait");
}

// Stays open and can be cancelled while a restart is on its way, but then shows the reason for
// waiting and gives the confirm button no message.
ui::Element<Msg> restart_view(const RecoveryModeState& s) {
    auto column = look::modal_header<Msg>(E::column().spacing(24).width(ui::Length::fill()),
                                          "Restart Device");
    column.push(body("Your device will restart itself now.\n\nIt will disconnect and then "
                     "reconnect a few seconds later. A device in Recovery Mode comes back in "
                     "Normal Mode, unless the encoder button is held down again as it starts."));
    auto wait = waiting_note(s);
    if (wait)
        column.push(*wait);
    // An empty optional as the confirm message leaves "Restart" with nothing to send, so a second
    // restart cannot be asked for while the first is pending. Cancel keeps its message in both
    // cases.
    column.push(look::cancel_confirm_row<Msg>(
        to(DialogIndex::RestartDevice, restart_device::cancel), "Restart",
        wait ? std::nullopt
             : std::optional<Msg>(to(DialogIndex::RestartDevice, restart_device::restart)),
        look::narrow_button_width, look::ConfirmLook::Destructive));
    return look::modal_frame<Msg>(column, look::standard_width);
}

// One dialog for three situations: no image to flash, ready to flash, and flashing. The
// explanation on top depends on the image alone, the part below it on what is running.
ui::Element<Msg> reflash_view(const RecoveryModeState& s) {
    const auto* running = in_flight<operation::Reflash>(s);
    // Left empty during a flash, so that the header is given no close message and the dialog stays
    // up until the flash ends.
    std::optional<Msg> close;
    if (!running)
        close = to(DialogIndex::Reflash, reflash::cancel);
    auto column = look::modal_header<Msg>(E::column().spacing(16).width(ui::Length::fill()),
                                          "Reflash Firmware", close);
    // Used in both the explanation and the button label, so the two name the same version.
    const std::string version = dsp_protocol::to_string(reflash_version(s.capabilities));
    // The text follows what this build really carries, so a build without
    // firmware never offers a reflash it would then refuse.
    const bool carried = s.reflash_image.has_value();
    // For one model the missing image is put down to this version of the program, and the advice
    // is to update. For the others it is put down to the build, and the advice is to install an
    // official release. The order counts, as the second branch takes whatever the first lets
    // through.
    if (!carried && s.model == dsp_protocol::Model::Kestavo4)
        column.push(body("This version of Merovane carries no firmware image for this model, so "
                         "it cannot reflash your device.\n\nPlease update Merovane, or contact "
                         "support."));
    else if (!carried)
        column.push(body("This build of Merovane carries no firmware images, so it cannot "
                         "reflash your device.\n\nPlease install an official release of "
                         "Merovane, or contact support."));
    else
        column.push(body(fmt::format(
            "This facility allows you to reflash your device's firmware with the latest available "
            "version, which is {} in this version of Merovane.\n\nYou should not reflash your "
            "firmware unless you think it is corrupted; this could happen if you lose power "
            "during a normal firmware upgrade, for example.\n\nYour device settings and stored "
            "profiles will not be modified in this process. They can be restored separately, if "
            "required.",
            version)));
    // The order of these branches is the rule: a running flash shows its progress, otherwise a
    // pending restart shows its note, and the button comes last. With another operation in flight,
    // or no image carried, none of them applies and the dialog ends with the text.
    if (running) {
        column.push(E::column({note("Flash in progress. Do not turn off your device...")
                                   .italic()
                                   .key("reflash-in-progress"),
                               E::progress_bar(0, 1, running->progress.fraction(s.drawn_at))
                                   .width(ui::Length::fill())
                                   .height(ui::Length::fixed(30))
                                   .key("reflash-progress")})
                        .spacing(8)
                        .width(ui::Length::fill()));
    } else if (auto wait = waiting_note(s)) {
        column.push(*wait);
    } else if (!s.operation && carried) {
        // The button starts the flash directly, with no second question; the text above it is the
        // warning.
        column.push(look::button_row<Msg>(
            {look::dialog_button<Msg>("Flash " + version, to(DialogIndex::Reflash, reflash::start),
                                      look::wide_button_width)
                 .key("reflash-start")}));
    }
    return look::modal_frame<Msg>(column, look::wide_width);
}

// A setting already at its default shows one value. One that differs shows the current value, an
// icon and then the default in bold, so the bold text picks out what the reset would change.
ui::Element<Msg> comparison_cell(const SettingComparison& row) {
    if (!row.differs)
        return plain(row.current);
    return E::row({plain(row.current),
                   E::text("\uf178").font("icons").color(look::dialog_text_color()),
                   E::text(row.factory_default).bold().color(look::dialog_text_color())})
        .spacing(8)
        .align_y(ui::Align::Center);
}

// The question before the reset. It returns a bare column without a frame, since
// factory_reset_view adds the header and the frame around it.
ui::Element<Msg> factory_reset_confirmation(const dialog::FactoryReset& d,
                                            const RecoveryModeState& s) {
    auto column = E::column().spacing(16).width(ui::Length::fill());
    // The five writes are the device settings and the four profiles. Their number is repeated in
    // factory_reset_step_text, so a change to the sequence has to be made in both places.
    column.push(body(fmt::format(
        "This puts your device back to how it left the factory: its settings return to their "
        "defaults, and all four profiles are cleared to the factory default.\n\nThe five writes "
        "run one after another and cannot be interrupted once they start. Allow about {} seconds, "
        "and do not turn off or disconnect your device while it runs.",
        10)));
    // Missing settings take away the comparison but not the reset, which does not depend on the
    // values read.
    if (!d.settings) {
        column.push(E::column({body("Your device's current settings could not be read, so there "
                                    "is nothing to compare against here. The reset writes the "
                                    "defaults either way."),
                               body("All four profiles will be cleared to the factory default.")})
                        .spacing(16)
                        .width(ui::Length::fill()));
    } else {
        // Labels and values are two separate columns, lined up just by equal spacing and equal
        // order. Each pass of the loop has to push one entry to both, or the later values would
        // stand beside the wrong labels.
        auto labels = E::column().spacing(8);
        auto values = E::column().spacing(8);
        for (const auto& row : compare_with_defaults(*d.settings)) {
            labels.push(plain(row.label));
            values.push(comparison_cell(row));
        }
        column.push(E::column({E::row({labels, values}).spacing(16).key("reset-comparison"),
                               body("All four profiles will be cleared to the factory default.")})
                        .spacing(16)
                        .width(ui::Length::fill()));
    }
    auto wait = waiting_note(s);
    if (wait)
        column.push(*wait);
    // As in the restart dialog, a pending restart leaves the confirm button without a message
    // while Cancel goes on working.
    column.push(look::cancel_confirm_row<Msg>(
        to(DialogIndex::FactoryReset, factory_reset::cancel), "Reset",
        wait ? std::nullopt
             : std::optional<Msg>(to(DialogIndex::FactoryReset, factory_reset::reset)),
        look::narrow_button_width, look::ConfirmLook::Destructive));
    return column;
}

// Takes the time left apart for format_remaining_time, which wants whole seconds and the rest in
// nanoseconds: 7.5 s becomes 7 and 500,000,000. The bar, the step and the time come from the same
// run, the first and last at the same now.
ui::Element<Msg> factory_reset_progress(const FactoryResetRun& run, Instant now) {
    const auto left = factory_reset_remaining(run, now);
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(left);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left - whole);
    return E::column({note("Factory reset in progress - do not turn off or disconnect your device")
                          .italic(),
                      E::progress_bar(0, 1, factory_reset_fraction(run, now))
                          .width(ui::Length::fill())
                          .height(ui::Length::fixed(10))
                          .key("reset-progress"),
                      // Each text on one line: where the two do not fit side by
                      // side (the first step's long name, a small zoom) the time
                      // left goes under the step, still at the right.
                      E::row({plain(factory_reset_step_text(run.step)).key("reset-step"),
                              E::container(plain(modal::format_remaining_time(
                                                     static_cast<std::uint64_t>(
                                                         std::max<std::int64_t>(whole.count(), 0)),
                                                     static_cast<std::uint32_t>(nanos.count())))
                                               .key("reset-remaining"))
                                  .width(ui::Length::fill())
                                  .align_x(ui::Align::End)})
                          .fold()
                          .spacing(8)
                          .width(ui::Length::fill())})
        .spacing(12)
        .width(ui::Length::fill());
}

} // namespace

// Steps count from 0, with the settings first, so the step number doubles as the profile number:
// step 3 reads "Step 4 of 5: Clearing Profile 3". Anything past 4 is held there, so a run that has
// moved beyond its last step still reads "Step 5 of 5: Clearing Profile 4".
std::string factory_reset_step_text(std::size_t step) {
    const std::string name =
        step == 0 ? std::string("Restoring the device settings")
                  : fmt::format("Clearing Profile {}", std::min<std::size_t>(step, 4));
    return fmt::format("Step {} of {}: {}", std::min<std::size_t>(step, 4) + 1, 5, name);
}

// Moves from confirmation to progress to result inside one frame. Which one is drawn follows from
// the dialog's result and the operation in flight, with no stage stored here.
ui::Element<RecoveryModalMessage> factory_reset_view(const dialog::FactoryReset& d,
                                                     const RecoveryModeState& s) {
    const auto* running = in_flight<operation::FactoryReset>(s);
    // Without a close message in the header, the dialog cannot be dismissed from there while the
    // writes run.
    std::optional<Msg> close;
    if (!running)
        close = to(DialogIndex::FactoryReset, factory_reset::cancel);
    auto column = look::modal_header<Msg>(E::column().spacing(16).width(ui::Length::fill()),
                                          "Factory Reset", close);
    // The result is tested first, so once there is one it is shown whatever the operation says.
    // The confirmation comes last, for a dialog that has neither a result nor a running reset.
    if (d.result)
        column.push(
            E::column({body(*d.result).key("reset-result"),
                       look::button_row<Msg>(
                           {look::dialog_button<Msg>(
                                "Close", to(DialogIndex::FactoryReset, factory_reset::cancel),
                                look::narrow_button_width)
                                .cancels()})})
                .spacing(16)
                .width(ui::Length::fill()));
    else if (running)
        column.push(factory_reset_progress(running->run, s.drawn_at));
    else
        column.push(factory_reset_confirmation(d, s));
    return look::modal_frame<Msg>(column, look::wide_width);
}

// The entry point for drawing. Messages from any of the dialogs come back as one type, so the
// caller needs a single handler.
ui::Element<RecoveryModalMessage> recovery_modal_view(const RecoveryModal& m,
                                                      const RecoveryModeState& s) {
    // The last branch has no test of its own and takes every type not named above it. A dialog
    // added to the variant fails to compile there if it has no prompt member, and would be drawn
    // as a required reset if it has a fitting one.
    return std::visit(
        [&](const auto& d) -> ui::Element<Msg> {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, dialog::ExportProfiles>)
                return export_profiles_view(d);
            else if constexpr (std::is_same_v<D, dialog::FactoryReset>)
                return factory_reset_view(d, s);
            else if constexpr (std::is_same_v<D, dialog::RestartDevice>)
                return restart_view(s);
            else if constexpr (std::is_same_v<D, dialog::Reflash>)
                return reflash_view(s);
            else
                return modal::reset_required_view<Msg>(d.prompt, true, [](std::uint8_t v) {
                    // The view's number is passed on unchanged as the payload, so it keeps the
                    // meaning the shared view gives it. Unlike in normal mode, the close button is
                    // offered here, by the true in the call.
                    return to(DialogIndex::ResetRequired, v);
                });
        },
        m);
}

} // namespace merovane::screen::recovery_mode
