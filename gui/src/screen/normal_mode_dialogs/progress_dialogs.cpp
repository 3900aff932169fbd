// The normal-mode dialogs without controls: saving, repairing, the firmware
// upgrade's progress and result, and the standby notice.
#include "base/overloaded.h"
#include "dsp_protocol/upgrade_status.h"
#include "gui/dialogs/dialog_look.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/dialogs/remaining_time.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace merovane::screen::modal {
namespace {

using Msg = nm::NormalModeModalMessage;
using E = ui::Elements<Msg>;
namespace phase = dsp_device::capability::firmware::phase;
using dsp_protocol::ImageHalf;

// Also the text for an upgrade that ended without any outcome being reported, so it has to hold
// good when nothing is known about the result.
constexpr std::string_view power_cycle_text =
    "Firmware installed. Please turn your device off and then on again, and keep it connected to "
    "Merovane to finish the upgrade.";
// Shown just when the outcome is a success and the unit has the upgrade_restart capability. Asking
// for a power cycle there would interrupt the restart the unit does by itself.
constexpr std::string_view self_restart_text =
    "Firmware installed. Your device is restarting itself and will reconnect in a moment to "
    "finish the upgrade. Keep it connected.";

// The NaN test has to come first, because std::clamp compares with less-than and hands a NaN
// straight back. With it, NaN draws an empty bar, 1.3 draws a full one and -0.2 an empty one.
NormalModeElement bar(double value, std::string key) {
    return E::progress_bar(0.0, 1.0, std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0))
        .width(ui::Length::fill())
        .height(ui::Length::fixed(10))
        .key(std::move(key));
}

NormalModeElement muted_line(std::string text, std::string key) {
    return E::text(std::move(text)).color(secondary_text_color()).key(std::move(key));
}

// None and Factory name no single slot and fall out of the switch to the general word, so the line
// reads "Preparing the firmware slot". With no default label, a compiler can still warn about an
// enumerator that is not handled.
std::string_view slot_name(ImageHalf half) {
    switch (half) {
    case ImageHalf::Adsp:
        return "DSP";
    case ImageHalf::Xu316:
        return "controller";
    case ImageHalf::None:
    case ImageHalf::Factory:
        break;
    }
    return "firmware";
}

// Kept apart from slot_name because the sentence differs: "Sending DSP firmware 40%" against
// "Preparing the DSP slot". The fallback stays plain "firmware", so that the word is not doubled.
std::string_view image_name(ImageHalf half) {
    switch (half) {
    case ImageHalf::Adsp:
        return "DSP firmware";
    case ImageHalf::Xu316:
        return "controller firmware";
    case ImageHalf::None:
    case ImageHalf::Factory:
        break;
    }
    return "firmware";
}

// Codes 1 to 11 are looked up in the protocol's descriptions. 0 and anything from 12 up get the
// general wording and never reach the lookup.
std::string_view failure_reason(std::uint8_t code) {
    if (code < 1 || code > 11)
        return "an unrecognised failure";
    return dsp_protocol::upgrade_failure_description(code);
}

} // namespace

// Once the progress is completed its end time stands in for now, so the text stops counting. For
// example, 10 s expected and 3.25 s elapsed leave 6.75 s, passed on as 6 whole seconds and
// 750,000,000 nanoseconds.
std::string remaining_time_text(const nm::TimedProgress& progress, nm::Instant now) {
    const nm::Instant end = progress.completed ? *progress.completed : now;
    // A clock reading earlier than the start counts as no time elapsed. Otherwise the time left
    // would come out longer than the expected total.
    const auto elapsed = std::max(end - progress.start, nm::Instant::duration::zero());
    // An operation that overruns its estimate stays at zero. Without this floor the negative count
    // would wrap to a huge number in the unsigned casts below. The cast to nanoseconds gives
    // std::max two arguments of the same type.
    const auto left =
        std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(progress.expected - elapsed),
                 std::chrono::nanoseconds::zero());
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(left);
    return format_remaining_time(static_cast<std::uint64_t>(whole.count()),
                                 static_cast<std::uint32_t>((left - whole).count()));
}

// Rounds down, so 2 of 3 reads 66 and 999 of 1000 reads 99 instead of claiming to be done. A count
// past the total is held at 100.
unsigned upgrade_percent(std::uint32_t done, std::uint32_t total) {
    // With nothing to send the step counts as complete, which also keeps the division below from
    // running on zero.
    if (total == 0)
        return 100;
    const float ratio = std::min(1.0F, static_cast<float>(done) / static_cast<float>(total));
    return static_cast<unsigned>(std::floor(ratio * 100.0F));
}

// Words the same phases in two ways. With finishing set, the text names neither the slot nor the
// image, and a failure reads just "Stopped". Otherwise each phase gets its detail, including the
// failure reason. An empty step means that no phase has been reported yet.
std::string
upgrade_status_text(const std::optional<dsp_device::capability::firmware::UpgradePhase>& step,
                    bool finishing) {
    if (!step)
        return finishing ? "Finishing the update" : "Starting";
    // Committed reads "Update complete" here but "Restarting" in the other wording below. The
    // generic arm takes the phases not listed, so a new phase would read "Finishing the update"
    // without any compile error.
    if (finishing)
        return std::visit(
            base::Overloaded{
                [](const phase::Streaming& s) {
                    return fmt::format("Finishing the update {}%",
                                       upgrade_percent(s.sent, s.total));
                },
                [](const phase::Committed&) { return std::string("Update complete"); },
                [](const phase::Failed&) { return std::string("Stopped"); },
                [](const auto&) { return std::string("Finishing the update"); },
            },
            *step);
    // This visit has no generic arm, so a phase added to the variant has to be given its own words
    // before this compiles.
    return std::visit(base::Overloaded{
                          [](const phase::Announced&) { return std::string("Starting"); },
                          [](const phase::Preparing& p) {
                              return fmt::format("Preparing the {} slot", slot_name(p.half));
                          },
                          [](const phase::Streaming& s) {
                              return fmt::format("Sending {} {}%", image_name(s.half),
                                                 upgrade_percent(s.sent, s.total));
                          },
                          [](const phase::Committing&) { return std::string("Verifying"); },
                          [](const phase::Committed&) { return std::string("Restarting"); },
                          [](const phase::Failed& f) {
                              return fmt::format("Stopped: {}", failure_reason(f.reason));
                          },
                      },
                      *step);
}

// The fraction is worked out from the given time at each draw, so the bar moves only when the view
// is rebuilt with a later now.
NormalModeElement saving_dialog(const nm::DeviceState& unit, nm::Instant now) {
    // Null both when the unit is idle and when it is busy with something else. The dialog can
    // still be open at that point, and the bar is then drawn full instead of falling back to
    // empty.
    const auto* saving = unit.busy ? std::get_if<nm::busy::Saving>(&unit.busy->kind) : nullptr;
    const double value = saving ? saving->progress.fraction(now) : 1.0;
    auto column =
        E::column({dialog_body_text("Saving profile - do not turn off your device").italic(),
                   bar(value, "saving-progress")})
            .spacing(12)
            .width(ui::Length::fill());
    return modal_frame<Msg>(column, wide_width);
}

// Follows saving_dialog, with the time left under the bar. Both the bar and that line come from
// the same progress and the same now, so they agree with each other.
NormalModeElement repairing_dialog(const nm::DeviceState& unit, nm::Instant now) {
    const auto* repairing =
        unit.busy ? std::get_if<nm::busy::Repairing>(&unit.busy->kind) : nullptr;
    const double value = repairing ? repairing->progress.fraction(now) : 1.0;
    // With no repair running there is no progress to measure. "Almost done" goes with the full bar
    // above until the dialog closes.
    std::string left =
        repairing ? remaining_time_text(repairing->progress, now) : std::string("Almost done");
    auto column =
        E::column({dialog_body_text("Repairing profile - do not turn off your device").italic(),
                   bar(value, "repairing-progress"), muted_line(std::move(left), "remaining-time")})
            .spacing(12)
            .width(ui::Length::fill());
    return modal_frame<Msg>(column, wide_width);
}

// Covers the whole course of an upgrade in one dialog: a running upgrade or rebase shows a bar
// with a status line, and anything else shows the result. The two busy kinds are alternatives of
// one variant, so at most one of the pointers is set.
NormalModeElement upgrade_dialog(const nm::DeviceState& unit, nm::Instant now) {
    const nm::BusyKind* busy = unit.busy ? &unit.busy->kind : nullptr;
    const auto* upgrading = busy ? std::get_if<nm::busy::Upgrading>(busy) : nullptr;
    const auto* rebasing = busy ? std::get_if<nm::busy::Rebasing>(busy) : nullptr;
    if (!upgrading && !rebasing) {
        // The result: the outcome, or the power-cycle advice when none came.
        std::string text(power_cycle_text);
        // A failure replaces the advice with its error. A success changes it just for a unit that
        // restarts itself; for other units the power-cycle text set above already fits.
        if (const auto& outcome = unit.last_upgrade_outcome) {
            if (!outcome->ok)
                text = "Firmware upgrade failed: " + outcome->error;
            else if (unit.unit.capabilities.upgrade_restart)
                text = self_restart_text;
        }
        auto column = modal_header<Msg>(E::column().spacing(24).width(ui::Length::fill()),
                                        "Firmware Upgrade");
        column.push(dialog_body_text(std::move(text)).key("upgrade-result"));
        return modal_frame<Msg>(column, wide_width);
    }
    // A bar the unit drives says whether the step finishes an earlier update
    // (a rebase's single image) and whether to announce it as such (a rebase
    // at a fresh connect); a time-based upgrade never does.
    const nm::PhaseBar* phases = nullptr;
    double value = 0.0;
    std::string status;
    if (rebasing) {
        // A rebase has no time-based form, so its bar is always the one the unit drives.
        phases = &rebasing->bar;
    } else if (const auto* timed = std::get_if<nm::TimedProgress>(&upgrading->progress)) {
        value = timed->fraction(now);
        status = remaining_time_text(*timed, now);
    } else {
        // std::get throws if progress holds neither of the two kinds handled here, so a third kind
        // needs a branch of its own before this one.
        phases = &std::get<nm::PhaseDriven>(upgrading->progress).bar;
    }
    // Done once for both sources of a phase bar. In the time-based case phases is null, and the
    // value and status set above stay as they are.
    if (phases) {
        value = phases->fraction;
        status = upgrade_status_text(phases->last, phases->single_image);
    }
    // Takes both flags. single_image alone changes the status line to the "Finishing the update"
    // wording and leaves the title and sentence as for an ordinary upgrade; two_half added to it
    // changes those as well.
    const bool announce = phases && phases->single_image && phases->two_half;
    auto column = modal_header<Msg>(E::column().spacing(24).width(ui::Length::fill()),
                                    announce ? "Update In Progress" : "Firmware Upgrade");
    column.push(E::column({dialog_body_text(
                               announce ? "Finishing the previous update - keep it powered and "
                                          "do not disconnect your device"
                                        : "Firmware upgrade in progress - do not turn off or "
                                          "disconnect your device")
                               .italic(),
                           bar(value, "upgrade-progress"),
                           E::text(std::move(status))
                               .size(14)
                               .color(secondary_text_color())
                               .key("upgrade-status")})
                    .spacing(12)
                    .width(ui::Length::fill()));
    return modal_frame<Msg>(column, wide_width);
}

NormalModeElement standby_dialog() {
    // Two paragraphs with an empty line between them, each its own text so
    // that the frame's height follows both.
    return modal_frame<Msg>(
        E::column({dialog_body_text("Your device is currently in standby."),
                   dialog_body_text("Controls won't respond until it wakes up.")})
            .spacing(18)
            .width(ui::Length::fill()),
        notice_width);
}

} // namespace merovane::screen::modal
