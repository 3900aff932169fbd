// The dialogs that stop a save before anything is written: typed but
// unapplied filter values, filters that turn unstable on the unit, and a
// profile heavier than the DSP can run.
#include "gui/dialogs/dialog_buttons.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"

#include <cmath>
#include <fmt/format.h>

namespace merovane::screen::modal {
namespace {

using Msg = nm::NormalModeModalMessage;
using E = ui::Elements<Msg>;
namespace mm = nm::modal_message;

// "Apply and Save" and "Save anyway" need more than the narrow widths.
constexpr double save_check_button_width = 124;

} // namespace

// Seven decimals keep a pole just outside the circle apart from one on it: 1.0000004 stays
// visible, where three decimals would print 1.000 and make the warning look mistaken.
std::string unstable_section_line(const dsp::UnstableSection& section) {
    return fmt::format("{}  (|pole| = {:.7f})", dsp::describe(section), section.pole_radius);
}

// Matches the engine by its exact lower-case name. Any other string, an empty one included, gets
// the last advice, which is about the input channels, so a new engine needs its own branch to be
// described properly.
std::string_view profile_too_large_advice(std::string_view engine) {
    if (engine == "fira")
        return "Reduce the number of FIR taps, on the input or the output channels, then try "
               "again.";
    if (engine == "iira")
        return "Reduce the number of EQ bands or crossover slopes on the output channels, then "
               "try again.";
    return "Reduce the number of FIR taps or EQ bands on the input channels, then try again.";
}

// The load is given as a share of the budget, rounded to a whole percent: 1,250 cycles against a
// budget of 1,000 read as 125%. The cast to double keeps the fraction whatever type the counts
// have. A zero budget is caught first, as dividing by it would print an infinity or NaN. Any rate
// other than 192 kHz is worded as 96 kHz.
std::string profile_too_large_text(const sharc_cycles::LoadOverrun& overrun) {
    const double percent =
        overrun.budget == 0
            ? 0.0
            : std::round(overrun.cycles / static_cast<double>(overrun.budget) * 100.0);
    return fmt::format("This profile needs {:.0f}% of the processing the DSP has at {}. Running "
                       "it would drop audio, so it has not been written.",
                       percent, overrun.rate == dsp::SampleRate::Sr192 ? "192 kHz" : "96 kHz");
}

// Nothing is applied or saved here. Both buttons send the same message type, and its flag tells
// the handler which was pressed: false for cancel, true for applying first and then saving.
NormalModeElement unapplied_changes_dialog() {
    auto column =
        modal_header<Msg>(E::column().spacing(24).width(ui::Length::fill()), "Unapplied Changes");
    column.push(
        dialog_body_text("One or more filters has coefficients you have typed but not applied. "
                         "Saving now would leave them out."));
    column.push(
        dialog_body_text("Applying commits them into the profile first. A value that isn't valid, "
                         "and a new filter you haven't added yet, are left as they are."));
    // The button width is the file's own, since this label does not fit the narrow widths.
    column.push(cancel_confirm_row<Msg>(mm::UnappliedChanges{false}, "Apply and Save",
                                        Msg(mm::UnappliedChanges{true}), save_check_button_width,
                                        ConfirmLook::ChangesUnit));
    return modal_frame<Msg>(column, standard_width);
}

// Takes the sections as they were found and changes none of them. Like the unapplied changes
// dialog, it answers with a flag: false leaves the profile unsaved, true saves it despite the
// warning.
NormalModeElement unstable_filters_dialog(const nm::dialog::UnstableFilters& dialog) {
    const std::size_t n = dialog.sections.size();
    // Tighter than the other dialogs: twelve lines and two paragraphs still
    // fit the smallest window.
    auto column =
        modal_header<Msg>(E::column().spacing(16).width(ui::Length::fill()), "Unstable Filters");
    // The whole sentence is written twice because more than the noun changes with the count: "has"
    // and "its" become "have" and "their".
    column.push(dialog_body_text(
        n == 1 ? std::string("One filter in this profile has poles on or outside the "
                             "unit circle once its coefficients are rounded to the "
                             "32-bit floats the device stores.")
               : fmt::format("{} filters in this profile have poles on or outside "
                             "the unit circle once their coefficients are rounded "
                             "to the 32-bit floats the device stores.",
                             n)));
    auto lines = E::column().spacing(4).width(ui::Length::fill());
    // Both bounds are needed: the first stops at the end of a short list, the second keeps a long
    // one from outgrowing the window.
    for (std::size_t i = 0; i < n && i < unstable_lines_shown; ++i)
        lines.push(
            E::text(unstable_section_line(dialog.sections[i])).size(13).color(dialog_text_color()));
    // Testing for greater first also keeps the unsigned subtraction from wrapping. With twelve
    // lines shown, 15 sections end in "and 3 more", while exactly 12 get no extra line.
    if (n > unstable_lines_shown)
        lines.push(E::text(fmt::format("and {} more", n - unstable_lines_shown))
                       .size(13)
                       .color(dialog_text_color()));
    // At most 13 short lines: the list stays inside the window without a
    // height limit of its own.
    column.push(E::scrollable(lines).width(ui::Length::fill()).key("unstable-sections"));
    column.push(dialog_body_text(
        "The device will move these poles back inside the circle when it loads the "
        "profile, so it will not run exactly these filters."));
    // The confirm button carries the ChangesUnit look because going on leads to a write to the
    // device.
    column.push(cancel_confirm_row<Msg>(mm::UnstableFilters{false}, "Save anyway",
                                        Msg(mm::UnstableFilters{true}), save_check_button_width,
                                        ConfirmLook::ChangesUnit));
    return modal_frame<Msg>(column, standard_width);
}

// A notice with no way to go ahead, unlike the two dialogs above: the message carries no flag, and
// the header's close button and OK send the same one.
NormalModeElement profile_too_large_dialog(const nm::dialog::ProfileTooLarge& dialog) {
    auto column = modal_header<Msg>(E::column().spacing(24).width(ui::Length::fill()),
                                    "Profile Too Large", Msg(mm::ProfileTooLarge{}));
    // The figure and the advice come from the same overrun, so the engine named there decides
    // which part of the profile the user is told to cut. The advice is a view of literal text,
    // copied into a string for the element.
    column.push(
        E::column({dialog_body_text(profile_too_large_text(dialog.overrun)),
                   dialog_body_text(std::string(profile_too_large_advice(dialog.overrun.engine)))})
            .spacing(16)
            .width(ui::Length::fill()));
    column.push(button_row<Msg>(
        {dialog_button<Msg>("OK", Msg(mm::ProfileTooLarge{}), narrow_button_width).key("ok")}));
    return modal_frame<Msg>(column, wide_width);
}

} // namespace merovane::screen::modal
