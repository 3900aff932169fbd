// The normal-mode dialogs as element trees: texts, widths, button order and
// the messages their controls send; the text helpers behind them.
#include "dsp_device/capability/capabilities.h"
#include "dsp_protocol/default_profile.h"
#include "element_tree.h"
#include "gui/dialogs/dialog_look.h"
#include "gui/dialogs/select_callback.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"
#include "gui_widget/pick_list.h"

#include <gtest/gtest.h>

namespace merovane::screen::modal {
namespace {

using namespace merovane::testing;
using ModalMsg = nm::NormalModeModalMessage;
namespace mm = nm::modal_message;
namespace phase = dsp_device::capability::firmware::phase;
using dsp_protocol::FwVersion;
using dsp_protocol::ImageHalf;
using dsp_protocol::Model;
using dsp_protocol::ProfileId;
using std::chrono::milliseconds;

// A fixed instant takes the place of the running clock, so progress texts and bar values come out
// the same on each run. Tests add the elapsed time to it and pass the sum as the current time.
const nm::Instant t0 = nm::Instant{} + std::chrono::hours(1);

// Builds a complete device state without a device. By default it is a physical Kestavo-8 on
// firmware 1.9 with nothing busy; the capabilities follow from model and version, so a test that
// needs another feature set either passes another version or changes the capabilities afterwards.
nm::DeviceState unit(Model model = Model::Kestavo8, FwVersion fw = {1, 9}, bool demo = false) {
    auto caps = dsp_device::capability::capabilities_for(model, fw);
    nm::ProfileSet profiles;
    // Each slot gets the model's default channels, so no slot of the set is left unfilled when the
    // state is built from it.
    for (const auto id : ProfileId::iter())
        profiles.at(id) = nm::profile_editor_from(id, dsp_protocol::default_channels(model));
    profiles.model = model;
    profiles.firmware = fw;
    profiles.demo = demo;
    dsp_protocol::GlobalSettings g;
    g.active_profile = ProfileId::iter()[0];
    // A demo unit is marked in two places that have to agree: the flag in the profile set and the
    // missing serial number.
    std::optional<dsp_protocol::SerialNumber> serial;
    if (!demo)
        serial = dsp_protocol::SerialNumber{0xC3};
    return nm::new_device_state(nm::UnitInfo{serial, caps, {}, 0}, std::move(profiles), g, 0,
                                std::nullopt, {2, 9}, std::nullopt);
}

// A missing frame is recorded as a failure, and the root is returned in its place so that the
// caller does not dereference null. The reference points into the element's tree and must not
// outlive it.
const Node& frame(const NormalModeElement& e) {
    const Node* f = find_key(*e.node(), "modal-frame");
    EXPECT_NE(f, nullptr);
    return f ? *f : *e.node();
}

// Reads the maximum width, because the frame fills its window and the cap is what a dialog chooses
// for itself.
double width_of(const NormalModeElement& e) {
    return frame(e).max_width;
}

std::optional<ModalMsg> press_key(const NormalModeElement& e, std::string_view key) {
    return press<ModalMsg>(find_key(*e.node(), key));
}

std::optional<ModalMsg> press_label(const NormalModeElement& e, std::string_view label) {
    return press<ModalMsg>(find_text(*e.node(), label));
}

// Gives null both for a missing key and for a node whose record has another type, since the
// pointer form of any_cast does not throw. The record lives inside the element, so the element
// must be kept while the pointer is in use.
const gui_widget::PickListRecord* pick_list(const NormalModeElement& e, std::string_view key) {
    const Node* n = find_key(*e.node(), key);
    if (!n)
        return nullptr;
    return std::any_cast<gui_widget::PickListRecord>(&n->record);
}

// Unpacks two layers: the callback's std::any must hold the dialog message variant, and that
// variant must currently hold T. A mismatch in either layer throws, which ends the test as a
// failure instead of comparing a wrong value.
template <class T>
T sent_as(const std::any& a) {
    return std::get<T>(std::any_cast<ModalMsg>(a));
}

bool has_text(const NormalModeElement& e, std::string_view t) {
    return find_text(*e.node(), t) != nullptr;
}

// The texts after the header's title.
std::vector<std::string> body_texts(const NormalModeElement& e) {
    return texts(*e.node());
}

TEST(RemainingTime, FollowsTheEstimateAndStopsAtTheFinish) {
    struct Case {
        milliseconds expected;
        milliseconds elapsed;
        std::optional<milliseconds> finished_after;
        const char* want;
    };
    // The remainder is the estimate less the elapsed time, put through the shared text rule. 5000
    // less 3800 ms leaves 1.2 s, shown as 2 seconds; 5000 less 4600 leaves 0.4 s, which is under
    // the half-second limit; 200 s is 3.33 minutes, shown as 4.
    const Case cases[] = {
        {milliseconds(5000), milliseconds(0), std::nullopt, "About 5 seconds remaining"},
        {milliseconds(5000), milliseconds(3800), std::nullopt, "About 2 seconds remaining"},
        {milliseconds(5000), milliseconds(4600), std::nullopt, "Almost done"},
        // Past the estimate it saturates at 0.
        {milliseconds(5000), milliseconds(9000), std::nullopt, "Almost done"},
        {milliseconds(200000), milliseconds(0), std::nullopt, "About 4 minutes remaining"},
        // After the finish the time stands still at the finish.
        {milliseconds(5000), milliseconds(9000), milliseconds(1000), "About 4 seconds remaining"},
    };
    for (const auto& c : cases) {
        auto p = nm::TimedProgress::started(t0, c.expected);
        // The finish is set at 1 s while the text is asked for at 9 s. A clock that kept running
        // would give "Almost done"; a stopped one leaves 4 of the 5 seconds.
        if (c.finished_after)
            p.finish(t0 + *c.finished_after, nm::OperationOutcome::success());
        EXPECT_EQ(remaining_time_text(p, t0 + c.elapsed), c.want) << c.elapsed.count();
    }
}

// An empty total counts as complete, which also avoids a division by zero. Rounding down keeps 199
// of 200 at 99, so with a non-zero total 100 appears only once everything has been sent, and 5 of
// 4 is held at 100.
TEST(UpgradeStatus, PercentRoundsDownAndCapsAtAHundred) {
    struct Case {
        std::uint32_t done, total;
        unsigned want;
    };
    for (const Case& c : {Case{0, 0, 100}, Case{3, 4, 75}, Case{2, 3, 66}, Case{5, 4, 100},
                          Case{0, 7, 0}, Case{199, 200, 99}})
        EXPECT_EQ(upgrade_percent(c.done, c.total), c.want) << c.done << "/" << c.total;
}

TEST(UpgradeStatus, TextsPerPhaseForAnUpgradeAndForTheFinishingStep) {
    using P = std::optional<dsp_device::capability::firmware::UpgradePhase>;
    struct Case {
        P step;
        const char* upgrade;
        const char* finishing;
    };
    // An upgrade names the half being written and the reason for a stop; the finishing step hides
    // both and keeps just the percentage. A step that is not known yet reads like an announced
    // one. Streaming 1 of 0 shows 100% by the rule for an empty total, and failure codes 0 and 12
    // fall back to the general wording.
    const Case cases[] = {
        {std::nullopt, "Starting", "Finishing the update"},
        {phase::Announced{}, "Starting", "Finishing the update"},
        {phase::Preparing{ImageHalf::None}, "Preparing the firmware slot", "Finishing the update"},
        {phase::Preparing{ImageHalf::Adsp}, "Preparing the DSP slot", "Finishing the update"},
        {phase::Preparing{ImageHalf::Xu316}, "Preparing the controller slot",
         "Finishing the update"},
        {phase::Streaming{ImageHalf::Adsp, 3, 4}, "Sending DSP firmware 75%",
         "Finishing the update 75%"},
        {phase::Streaming{ImageHalf::Xu316, 1, 0}, "Sending controller firmware 100%",
         "Finishing the update 100%"},
        {phase::Streaming{ImageHalf::Factory, 2, 3}, "Sending firmware 66%",
         "Finishing the update 66%"},
        {phase::Committing{ImageHalf::Xu316}, "Verifying", "Finishing the update"},
        {phase::Committed{}, "Restarting", "Update complete"},
        {phase::Failed{3}, "Stopped: the erase failed or timed out", "Stopped"},
        {phase::Failed{0}, "Stopped: an unrecognised failure", "Stopped"},
        {phase::Failed{12}, "Stopped: an unrecognised failure", "Stopped"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upgrade_status_text(c.step, false), c.upgrade);
        EXPECT_EQ(upgrade_status_text(c.step, true), c.finishing);
    }
}

TEST(ProgressDialogs, ABusyRecordOfAnotherKindShowsAFullBar) {
    auto u = unit();
    // Nothing busy: both bars full, and the repairing dialog is almost done.
    for (const auto& e : {saving_dialog(u, t0), repairing_dialog(u, t0)}) {
        EXPECT_EQ(width_of(e), wide_width);
        EXPECT_EQ(count_kind(*e.node(), Kind::ProgressBar), 1U);
        // The count above guarantees that there is a bar. Without it this walk would pass on a
        // tree that has none, because the check inside runs only for progress bars.
        walk(*e.node(), [](const Node& n) {
            if (n.kind == Kind::ProgressBar) {
                EXPECT_EQ(n.value, 1.0);
            }
        });
        // No button of any kind, so the user is given no way to dismiss the dialog while the
        // profile is being written.
        EXPECT_EQ(count_kind(*e.node(), Kind::Button), 0U);
    }
    EXPECT_TRUE(has_text(repairing_dialog(u, t0), "Almost done"));
    EXPECT_TRUE(has_text(saving_dialog(u, t0), "Saving profile - do not turn off your device"));
    // The warnings while the unit is written to read in the italic face.
    EXPECT_TRUE(
        find_text(*saving_dialog(u, t0).node(), "Saving profile - do not turn off your device")
            ->italic);
    EXPECT_TRUE(find_text(*repairing_dialog(u, t0).node(),
                          "Repairing profile - do not turn off your device")
                    ->italic);

    u.busy = nm::BusyState{nm::busy::Repairing{nm::TimedProgress::started(t0, milliseconds(3000))},
                           std::nullopt};
    // One of three seconds has passed. The text counts the 2 seconds left, but the bar stands at
    // 0.3 and not at 0.333, so its value is not the bare share of elapsed time.
    const auto e = repairing_dialog(u, t0 + milliseconds(1000));
    EXPECT_FLOAT_EQ(static_cast<float>(find_key(*e.node(), "repairing-progress")->value), 0.3F);
    EXPECT_TRUE(has_text(e, "About 2 seconds remaining"));
    // The saving dialog does not read a repair's progress.
    walk(*saving_dialog(u, t0).node(), [](const Node& n) {
        // The repair is still a third of the way through, so a bar below 1 here would mean that
        // the saving dialog had taken its value from the wrong kind of busy record.
        if (n.kind == Kind::ProgressBar) {
            EXPECT_EQ(n.value, 1.0);
        }
    });
}

TEST(ProgressDialogs, UpgradeProgressTitleWarningAndStatus) {
    auto u = unit();
    nm::PhaseDriven driven;
    // The phase goes in through the bar, and the status text comes back out of it: 50 of 100 for
    // this half reads 50%. The other flags of the bar keep their defaults, which give the ordinary
    // title.
    driven.bar.apply(phase::Streaming{ImageHalf::Xu316, 50, 100});
    u.busy = nm::BusyState{nm::busy::Upgrading{driven}, std::nullopt};
    auto e = upgrade_dialog(u, t0);
    EXPECT_EQ(width_of(e), wide_width);
    EXPECT_EQ(find_key(*e.node(), "modal-title")->text, "Firmware Upgrade");
    EXPECT_TRUE(
        has_text(e, "Firmware upgrade in progress - do not turn off or disconnect your device"));
    EXPECT_TRUE(
        find_text(*e.node(),
                  "Firmware upgrade in progress - do not turn off or disconnect your device")
            ->italic);
    EXPECT_EQ(find_key(*e.node(), "upgrade-status")->text, "Sending controller firmware 50%");
    EXPECT_EQ(find_key(*e.node(), "modal-close"), nullptr);

    // A rebase finishes an earlier update; only one started at a fresh
    // connect (two-half flag) announces itself as such.
    const std::string normal_warning =
        "Firmware upgrade in progress - do not turn off or disconnect your device";
    const std::string finishing_warning =
        "Finishing the previous update - keep it powered and do not disconnect your device";
    struct Case {
        bool rebase;
        bool single_image;
        bool two_half;
        std::string title;
        std::string warning;
        std::string status;
    };
    // In these rows the title and warning change only when single_image and two_half are both set,
    // while the final status follows single_image alone. The second row shows the difference: an
    // ordinary title above "Update complete". The rebase flag merely decides which busy record
    // carries the bar.
    const Case cases[] = {
        {true, true, true, "Update In Progress", finishing_warning, "Update complete"},
        {true, true, false, "Firmware Upgrade", normal_warning, "Update complete"},
        // A two-image upgrade's bar is split, never single-image.
        {false, false, true, "Firmware Upgrade", normal_warning, "Restarting"},
        {false, true, true, "Update In Progress", finishing_warning, "Update complete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rebase << c.single_image << c.two_half);
        nm::PhaseBar bar;
        bar.single_image = c.single_image;
        bar.two_half = c.two_half;
        bar.apply(phase::Committed{});
        // Rebasing and Upgrading each hold a bar of their own, so the dialog has to find it in
        // either record. The last row of the table repeats the first one's flags under the other
        // record and expects the same texts.
        if (c.rebase) {
            nm::busy::Rebasing rebasing;
            rebasing.bar = bar;
            u.busy = nm::BusyState{rebasing, std::nullopt};
        } else {
            nm::PhaseDriven phases;
            phases.bar = bar;
            u.busy = nm::BusyState{nm::busy::Upgrading{phases}, std::nullopt};
        }
        e = upgrade_dialog(u, t0);
        EXPECT_EQ(find_key(*e.node(), "modal-title")->text, c.title);
        EXPECT_TRUE(has_text(e, c.warning));
        EXPECT_EQ(find_key(*e.node(), "upgrade-status")->text, c.status);
        // Committed fills the bar whichever record and flags it arrived with.
        EXPECT_EQ(find_key(*e.node(), "upgrade-progress")->value, 1.0);
    }

    // A time-based estimate shows the remaining time.
    u.busy = nm::BusyState{
        nm::busy::Upgrading{nm::TimedProgress::started(t0, milliseconds(120000))}, std::nullopt};
    // With a timed estimate there are no phases to name, so the status is the remaining time: 120
    // s is exactly 2 minutes and is not rounded up further. The title stays the ordinary one.
    e = upgrade_dialog(u, t0);
    EXPECT_EQ(find_key(*e.node(), "upgrade-status")->text, "About 2 minutes remaining");
    EXPECT_EQ(find_key(*e.node(), "modal-title")->text, "Firmware Upgrade");
}

// With nothing busy the dialog shows how the last upgrade ended. The restart text needs both a
// recorded success and a unit that restarts itself; a success on another unit, or no record at
// all, asks for a power cycle. A failure shows its reason even where the unit could restart
// itself.
TEST(ProgressDialogs, UpgradeResultTexts) {
    struct Case {
        std::optional<nm::OperationOutcome> outcome;
        bool restarts_itself;
        std::string want;
    };
    const std::string power_cycle =
        "Firmware installed. Please turn your device off and then on again, and keep it "
        "connected to Merovane to finish the upgrade.";
    const Case cases[] = {
        // No outcome recorded reads like a success that needs a power cycle.
        {std::nullopt, true, power_cycle},
        {nm::OperationOutcome::success(), false, power_cycle},
        {nm::OperationOutcome::success(), true,
         "Firmware installed. Your device is restarting itself and will reconnect in a moment to "
         "finish the upgrade. Keep it connected."},
        {nm::OperationOutcome::failure("the unit stopped answering"), true,
         "Firmware upgrade failed: the unit stopped answering"},
    };
    for (const auto& c : cases) {
        auto u = unit();
        // The capability is overridden directly, so both restart texts can be reached with the
        // same model and firmware version.
        u.unit.capabilities.upgrade_restart = c.restarts_itself;
        u.last_upgrade_outcome = c.outcome;
        const auto e = upgrade_dialog(u, t0);
        EXPECT_EQ(find_key(*e.node(), "modal-title")->text, "Firmware Upgrade");
        EXPECT_EQ(find_key(*e.node(), "upgrade-result")->text, c.want);
    }
}

TEST(ProgressDialogs, StandbyNoticeHasNoHeaderAndNoControls) {
    const auto e = standby_dialog();
    EXPECT_EQ(width_of(e), notice_width);
    // The list covers the whole tree, so these two lines being everything also rules out a title
    // or a labelled button.
    EXPECT_EQ(body_texts(e),
              (std::vector<std::string>{"Your device is currently in standby.",
                                        "Controls won't respond until it wakes up."}));
    EXPECT_EQ(find_key(*e.node(), "modal-title"), nullptr);
}

// Three rules thin out the carried list: a version must be newer than the unit's, it must not
// repeat the recommendation, and firmware 1.0 is offered nothing but 1.1. A demo unit gets an
// empty list whatever it runs.
TEST(FirmwareDialog, OffersByModelVersionAndKind) {
    const std::vector<FwVersion> carried{{1, 1}, {1, 9}};
    struct Case {
        Model model;
        FwVersion fw;
        bool demo;
        std::optional<FwVersion> recommended;
        std::vector<FwVersion> others;
    };
    // The recommendation is the carried bundle's own rule; here it is given,
    // to check what the second block offers beside it.
    const Case cases[] = {
        // Firmware 1.0 may only go to 1.1, which is the recommendation.
        {Model::Kestavo8, {1, 0}, false, FwVersion{1, 1}, {}},
        // 1.0 without a recommendation still gets only 1.1.
        {Model::Kestavo8, {1, 0}, false, std::nullopt, {{1, 1}}},
        // 1.5 is recommended 1.9; 1.1 is not newer.
        {Model::Kestavo8, {1, 5}, false, FwVersion{1, 9}, {}},
        {Model::Kestavo8, {1, 0}, true, std::nullopt, {}},
        {Model::Kestavo8, {1, 9}, false, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto u = unit(c.model, c.fw, c.demo);
        EXPECT_EQ(other_carried_versions(u, carried, c.recommended), c.others)
            << int(c.fw.major) << "." << int(c.fw.minor) << (c.demo ? " demo" : "");
    }
    // A newer version than recommended is offered beside it where allowed.
    const auto u = unit(Model::Kestavo8, {1, 2});
    // On 1.2 the carried 1.1 is too old and drops out. The recommended 1.5 is not in the carried
    // list, so it removes nothing, and 1.9 remains.
    EXPECT_EQ(other_carried_versions(u, carried, FwVersion{1, 5}),
              (std::vector<FwVersion>{{1, 9}}));
}

TEST(FirmwareDialog, ADemoUnitHasNoUpgradeToOffer) {
    for (const auto model : {Model::Kestavo8, Model::Kestavo4}) {
        // Version 1.0 is picked because a physical unit on it would have 1.1 to go to, as the
        // table above shows. An empty offer here therefore comes from the unit being a demo and
        // not from its version.
        const auto u = unit(model, {1, 0}, true);
        EXPECT_EQ(recommended_upgrade(u), std::nullopt);
        const auto e = firmware_dialog(u);
        EXPECT_EQ(width_of(e), wide_width);
        EXPECT_EQ(find_key(*e.node(), "modal-title")->text, "Firmware");
        EXPECT_EQ(find_key(*e.node(), "firmware-version")->text, "v1.0");
        const Node* button = find_key(*e.node(), "firmware-upgrade");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text, "No Upgrade Available");
        EXPECT_FALSE(button->on_press); // drawn disabled
        EXPECT_EQ(find_key(*e.node(), "firmware-others"), nullptr);
        // Closing sends the same message type that this dialog uses for upgrading, told apart by
        // the leading true and the missing version.
        EXPECT_EQ(press_key(e, "modal-close"), ModalMsg(mm::FirmwareUpgrade{true, {}}));
    }
}

TEST(FirmwareDialog, ConfirmationTextsAndButtons) {
    for (const bool power_cycle : {false, true}) {
        const auto e = confirm_upgrade_dialog({FwVersion{1, 9}, power_cycle});
        EXPECT_EQ(width_of(e), standard_width);
        EXPECT_EQ(find_key(*e.node(), "modal-title")->text, "Upgrade Firmware");
        EXPECT_EQ(find_key(*e.node(), "modal-close"), nullptr);
        EXPECT_TRUE(has_text(e, "Merovane will install v1.9 on this device, which takes a few "
                                "seconds. Don't unplug the device or quit while it's running."));
        // The note about turning the unit off and on is there exactly when the flag is set.
        // Comparing both as booleans catches a note that is missing and one that should not be
        // shown.
        EXPECT_EQ(find_key(*e.node(), "power-cycle-note") != nullptr, power_cycle);
        EXPECT_TRUE(has_text(e, "Any unsaved changes in the editor will be lost."));
        // The texts come in tree order, so the last two are the button labels and their order is
        // the order on screen.
        const auto t = texts(*e.node());
        // "Cancel" first, then the confirming button.
        ASSERT_GE(t.size(), 2U);
        EXPECT_EQ(t[t.size() - 2], "Cancel");
        EXPECT_EQ(t.back(), "Upgrade");
        EXPECT_EQ(find_key(*e.node(), "cancel")->min_width, narrow_button_width);
        // Both answers travel in one message type, with the flag saying which button was pressed,
        // so swapped buttons would show up here.
        EXPECT_EQ(press_key(e, "cancel"), ModalMsg(mm::ConfirmUpgrade{false}));
        EXPECT_EQ(press_key(e, "confirm"), ModalMsg(mm::ConfirmUpgrade{true}));
    }
}

TEST(CopyProfileDialog, ListsLoadedSlotsAndTheTargetWithoutTheSource) {
    nm::dialog::CopyProfile d;
    // Slot 3 is left unloaded to make a gap. From then on a position in the list and a slot number
    // differ by more than one, which the callbacks below rely on. The ids are indexed from 0, so
    // index 1 is Profile 2.
    d.loaded = {true, true, false, true};
    d.source = ProfileId::iter()[1];
    d.target = ProfileId::iter()[3];
    const auto e = copy_profile_dialog(d);
    EXPECT_EQ(width_of(e), notice_width);
    EXPECT_EQ(find_key(*e.node(), "modal-title")->text, "Copy Profile");
    const auto* from = pick_list(e, "copy-from");
    const auto* to = pick_list(e, "copy-to");
    ASSERT_TRUE(from && to);
    EXPECT_EQ(from->options, (std::vector<std::string>{"Profile 1", "Profile 2", "Profile 4"}));
    EXPECT_EQ(from->selected_text, "Profile 2");
    EXPECT_EQ(to->options, (std::vector<std::string>{"Profile 1", "Profile 4"}));
    EXPECT_EQ(to->selected_text, "Profile 4");
    // on_select receives a position in the options shown, and the message has to carry the slot.
    // Position 2 of the source list is "Profile 4", hence slot 4; taking the position plus one
    // would give the unloaded slot 3.
    const auto chose_from = sent_as<mm::CopyProfile>(from->on_select(2));
    EXPECT_EQ(chose_from.kind, mm::CopyProfileKind::From);
    EXPECT_EQ(chose_from.slot, 4);
    const auto chose_to = sent_as<mm::CopyProfile>(to->on_select(0));
    EXPECT_EQ(chose_to.kind, mm::CopyProfileKind::To);
    EXPECT_EQ(chose_to.slot, 1);
    EXPECT_EQ(std::get<mm::CopyProfile>(*press_key(e, "copy-apply")).kind,
              mm::CopyProfileKind::Apply);
    // Closing never copies.
    EXPECT_EQ(std::get<mm::CopyProfile>(*press_key(e, "modal-close")).kind,
              mm::CopyProfileKind::Cancel);

    // One loaded slot: nothing to copy to.
    d.loaded = {false, true, false, false};
    d.target = ProfileId::iter()[2];
    // Only the source is loaded, and the target list leaves the source out, so nothing remains.
    // The chosen target is slot 3, which is not loaded, and it is not added to the options either.
    EXPECT_TRUE(pick_list(copy_profile_dialog(d), "copy-to")->options.empty());
}

// Varies just the channel and the pole's distance from the origin. A digital filter is stable only
// with its poles strictly inside the unit circle, so 1.0 is the edge and already counts as
// unstable.
dsp::UnstableSection section(std::uint64_t channel, double radius) {
    return {dsp::EqFilterSource{2}, channel, 1, dsp::ChannelSide::Input, radius};
}

TEST(SaveChecks, UnstableFiltersListsTwelveThenCounts) {
    EXPECT_EQ(unstable_section_line(section(0, 1.0)),
              dsp::describe(section(0, 1.0)) + "  (|pole| = 1.0000000)");
    struct Case {
        std::size_t n;
        std::string intro_start;
        std::size_t lines;
        std::optional<std::string> more;
    };
    const Case cases[] = {
        {1, "One filter in this profile has poles", 1, std::nullopt},
        {2, "2 filters in this profile have poles", 2, std::nullopt},
        {12, "12 filters", 12, std::nullopt},
        {13, "13 filters", 12, "and 1 more"},
        {20, "20 filters", 12, "and 8 more"},
    };
    for (const auto& c : cases) {
        nm::dialog::UnstableFilters d;
        // Each section gets a slightly larger radius. The printed magnitude has seven decimals, so
        // steps of 0.000001 stay visible in the lines.
        for (std::size_t i = 0; i < c.n; ++i)
            d.sections.push_back(section(i, 1.0 + static_cast<double>(i) * 1e-6));
        const auto e = unstable_filters_dialog(d);
        EXPECT_EQ(width_of(e), standard_width);
        const auto t = texts(*e.node());
        ASSERT_GE(t.size(), 2U);
        EXPECT_EQ(t[0], "Unstable Filters");
        EXPECT_EQ(t[1].rfind(c.intro_start, 0), 0U) << t[1];
        const Node* list = find_key(*e.node(), "unstable-sections");
        ASSERT_NE(list, nullptr);
        const auto lines = texts(*list);
        // The list stops at twelve lines and adds one line for the rest: 13 filters give 12 lines
        // and "and 1 more", 20 give 12 and "and 8 more". Exactly 12 need no such line. The
        // introduction still names the full number.
        EXPECT_EQ(lines.size(), c.lines + (c.more ? 1 : 0));
        EXPECT_EQ(lines.front(), unstable_section_line(d.sections[0]));
        if (c.more) {
            EXPECT_EQ(lines.back(), *c.more);
        }
        EXPECT_EQ(t[t.size() - 2], "Cancel");
        EXPECT_EQ(t.back(), "Save anyway");
        EXPECT_EQ(press_key(e, "confirm"), ModalMsg(mm::UnstableFilters{true}));
        EXPECT_EQ(press_key(e, "cancel"), ModalMsg(mm::UnstableFilters{false}));
        // One width for both, at least the wide one, so "Save anyway" fits.
        EXPECT_EQ(find_key(*e.node(), "confirm")->width, find_key(*e.node(), "cancel")->width);
        EXPECT_GE(find_key(*e.node(), "confirm")->min_width, wide_button_width);
    }
}

TEST(SaveChecks, UnappliedChangesButtons) {
    const auto e = unapplied_changes_dialog();
    EXPECT_EQ(width_of(e), standard_width);
    const auto t = texts(*e.node());
    // The whole list is compared, title and button labels included, so the order of the paragraphs
    // and Cancel standing before the confirming button are fixed along with the wording.
    EXPECT_EQ(t, (std::vector<std::string>{
                     "Unapplied Changes",
                     "One or more filters has coefficients you have typed but not applied. Saving "
                     "now would leave them out.",
                     "Applying commits them into the profile first. A value that isn't valid, and "
                     "a new filter you haven't added yet, are left as they are.",
                     "Cancel", "Apply and Save"}));
    EXPECT_EQ(press_key(e, "confirm"), ModalMsg(mm::UnappliedChanges{true}));
    EXPECT_EQ(press_key(e, "cancel"), ModalMsg(mm::UnappliedChanges{false}));
}

TEST(SaveChecks, ProfileTooLargeShowsTheWholePercentAndTheEnginesAdvice) {
    struct Case {
        std::string engine;
        double cycles;
        std::uint64_t budget;
        dsp::SampleRate rate;
        std::string percent_rate;
        std::string advice;
    };
    // The share is cycles over budget as a whole percent: 1234.6 of 1000 is 123.46% and reads
    // 123%. 1004.9 of 1000 reads 100%, so a profile can be refused at what looks like exactly the
    // limit. The engine name picks the advice, which tells the user which channels to lighten.
    const Case cases[] = {
        {"fira", 1500, 1000, dsp::SampleRate::Sr96, "150% of the processing the DSP has at 96 kHz",
         "Reduce the number of FIR taps, on the input or the output channels, then try again."},
        {"iira", 1004.9, 1000, dsp::SampleRate::Sr192,
         "100% of the processing the DSP has at 192 kHz",
         "Reduce the number of EQ bands or crossover slopes on the output channels, then try "
         "again."},
        {"core", 1234.6, 1000, dsp::SampleRate::Sr96, "123% of",
         "Reduce the number of FIR taps or EQ bands on the input channels, then try again."},
    };
    for (const auto& c : cases) {
        nm::dialog::ProfileTooLarge d{{c.engine, c.cycles, c.budget, c.rate}};
        const auto e = profile_too_large_dialog(d);
        EXPECT_EQ(width_of(e), wide_width);
        const auto t = texts(*e.node());
        ASSERT_EQ(t.size(), 5U); // title, "×", two texts, "OK"
        EXPECT_EQ(t[0], "Profile Too Large");
        EXPECT_NE(t[2].find(c.percent_rate), std::string::npos) << t[2];
        EXPECT_EQ(t[2].rfind("This profile needs ", 0), 0U);
        EXPECT_NE(t[2].find("Running it would drop audio, so it has not been written."),
                  std::string::npos);
        EXPECT_EQ(t[3], c.advice);
        EXPECT_EQ(t[4], "OK");
        // There is nothing to decide, so "OK" and the close button send the same message.
        EXPECT_EQ(press_key(e, "ok"), ModalMsg(mm::ProfileTooLarge{}));
        EXPECT_EQ(press_key(e, "modal-close"), ModalMsg(mm::ProfileTooLarge{}));
    }
}

TEST(DeviceSettings, LabelTables) {
    struct B {
        std::uint8_t level, stop;
        const char* label;
    };
    // Brightness levels go in steps of 3, so the stop is the level divided by 3: level 9 is stop
    // 3. The label counts from 1, which makes that one "4", and the two ends read "Min" and "Max"
    // instead of a number.
    for (const B& b : {B{0, 0, "Min"}, B{3, 1, "2"}, B{6, 2, "3"}, B{9, 3, "4"}, B{12, 4, "5"},
                       B{15, 5, "Max"}}) {
        EXPECT_EQ(brightness_stop(b.level), b.stop);
        EXPECT_EQ(brightness_label(b.level), b.label);
    }
    struct T {
        std::uint8_t value, stop;
        const char* label;
    };
    // The device value 0 means no timeout but sits at the far end of the slider, after the longest
    // time. The two conversions must undo each other: value 3 is stop 2, and value 0 is stop 3.
    for (const T& t : {T{1, 0, "30s"}, T{2, 1, "60s"}, T{3, 2, "120s"}, T{0, 3, "Never"}}) {
        EXPECT_EQ(timeout_stop(t.value), t.stop);
        EXPECT_EQ(timeout_value(t.stop), t.value);
        EXPECT_EQ(timeout_label(t.value), t.label);
    }
    const char* volts[] = {"2.00/4.0V", "2.05/4.1V", "2.10/4.2V", "2.15/4.3V",
                           "2.20/4.4V", "2.25/4.5V", "2.30/4.6V", "2.35/4.7V",
                           "2.40/4.8V", "2.45/4.9V", "2.50/5.0V"};
    // Each step adds 0.05 V to the first figure and 0.1 V to the second, starting at 2.00 and 4.0.
    // Value 4 therefore reads 2.20/4.4V.
    for (std::uint8_t v = 0; v <= 10; ++v)
        EXPECT_EQ(full_scale_voltage_label(v), volts[v]);
}

TEST(DeviceSettings, RowsApplyButtonAndMessages) {
    nm::UnitSettings s;
    s.display_brightness = 6;
    s.display_timeout = 0;
    s.full_scale_voltage = 4;
    s.volume_mode = 1;
    struct Case {
        bool overview;
        std::uint8_t choice;
        bool apply;
        std::size_t pick_lists;
    };
    // The unit's volume mode is 1, so a choice of 1 has nothing to apply and a choice of 0 brings
    // the button. The list shows the choice and not the unit's mode: in the last row it reads
    // "Dynamic" although the unit is still fixed. The overview setting adds a third list.
    for (const Case& c :
         {Case{false, 1, false, 2}, Case{true, 1, false, 3}, Case{false, 0, true, 2}}) {
        s.overview_supported = c.overview;
        const auto e = device_settings_dialog({c.choice}, s);
        EXPECT_EQ(width_of(e), wide_width);
        EXPECT_EQ(find_key(*e.node(), "modal-title")->text, "Device Settings");
        EXPECT_EQ(count_kind(*e.node(), Kind::Custom), c.pick_lists);
        EXPECT_EQ(find_key(*e.node(), "apply-volume-mode") != nullptr, c.apply);
        EXPECT_EQ(find_text(*e.node(), "Overview Screen Layout:") != nullptr, c.overview);
        EXPECT_EQ(pick_list(e, "volume-mode")->selected_text, c.choice ? "Fixed" : "Dynamic");
    }
    const auto e = device_settings_dialog({0}, s);
    EXPECT_EQ(press_key(e, "apply-volume-mode"),
              ModalMsg(mm::DeviceSettings{mm::DeviceSettingsKind::ApplyVolumeMode, 0}));
    EXPECT_EQ(press_key(e, "modal-close"),
              ModalMsg(mm::DeviceSettings{mm::DeviceSettingsKind::Close, 0}));
    EXPECT_EQ(find_key(*e.node(), "display-brightness-label")->children[0]->text, "3");
    EXPECT_EQ(find_key(*e.node(), "display-timeout-label")->children[0]->text, "Never");
    // The sliders: brightness moves in steps of 3, the timeout's last stop
    // is the device value 0, and both send again on release.
    const Node* brightness = find_key(*e.node(), "display-brightness");
    ASSERT_NE(brightness, nullptr);
    EXPECT_EQ(brightness->max, 5);
    // The slider works in stops, not in device levels: level 6 is stop 2, which the label beside
    // it shows as "3".
    EXPECT_EQ(brightness->value, 2);
    EXPECT_EQ(sent_as<mm::DeviceSettings>(brightness->on_change(5.0)).value, 15);
    // A position between stops is settled before sending: 1.2 becomes stop 1 and goes out as level
    // 3, so the message never carries a level between two steps.
    EXPECT_EQ(sent_as<mm::DeviceSettings>(brightness->on_change(1.2)).value, 3);
    EXPECT_EQ(sent_as<mm::DeviceSettings>(brightness->on_release()).kind,
              mm::DeviceSettingsKind::ResendBrightness);
    const Node* timeout = find_key(*e.node(), "display-timeout");
    EXPECT_EQ(timeout->value, 3);
    // Moving to the last stop sends 0, the value for "Never", and the first stop sends 1, so the
    // slider's own position must not be sent as it is.
    EXPECT_EQ(sent_as<mm::DeviceSettings>(timeout->on_change(3.0)).value, 0);
    EXPECT_EQ(sent_as<mm::DeviceSettings>(timeout->on_change(0.0)).value, 1);
    EXPECT_EQ(sent_as<mm::DeviceSettings>(timeout->on_release()).kind,
              mm::DeviceSettingsKind::ResendDisplayTimeout);
    const auto* volts = pick_list(e, "full-scale-voltage");
    EXPECT_EQ(volts->options.size(), 11U);
    EXPECT_EQ(volts->selected_text, "2.20/4.4V");
    // In this list position and device value are the same, 0 to 10, so the position goes out
    // unchanged.
    EXPECT_EQ(sent_as<mm::DeviceSettings>(volts->on_select(10)).value, 10);
}

// The volume-mode list chooses without sending: its choice is variant 3,
// SelectVolumeMode, which only the "Apply" button turns into a setting.
TEST(DeviceSettings, VolumeModeChoiceIsVariantThree) {
    const auto select = select_variant3_callback<mm::DeviceSettings>();
    EXPECT_EQ(select(1), (mm::DeviceSettings{mm::DeviceSettingsKind::SelectVolumeMode, 1}));
    // The value is passed whole in the variant's own width.
    EXPECT_EQ(select_variant3_callback<mm::SignalGenerator>()(0x8000'0001U),
              (mm::SignalGenerator{mm::SignalGeneratorKind::Setter3, 0x8000'0001U}));
    nm::UnitSettings s;
    s.volume_mode = 0;
    const auto e = device_settings_dialog({0}, s);
    const auto* mode = pick_list(e, "volume-mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->options, (std::vector<std::string>{"Dynamic", "Fixed"}));
    // Comparing with the callback's own result ties the list to it: choosing a mode must give the
    // selecting message and not the one that applies it.
    EXPECT_EQ(sent_as<mm::DeviceSettings>(mode->on_select(1)), select(1));
    EXPECT_EQ(sent_as<mm::DeviceSettings>(mode->on_select(0)), select(0));
}

TEST(SignalGenerator, LevelTextsAndStatusLine) {
    EXPECT_EQ(generator_level_text(dsp_device::capability::siggen_full_scale), "0.0 dBFS");
    // Levels are linear with 2^30 as full scale, and the text is 20 times the base-10 logarithm of
    // the ratio. 107,374,182 is a tenth of full scale and gives -20.0.
    EXPECT_EQ(generator_level_text(107'374'182), "-20.0 dBFS");
    EXPECT_EQ(generator_level_text(dsp_device::capability::siggen_minus_60_dbfs), "-60.0 dBFS");
    // Zero has no decibel level; a level that rounds to full scale is "0.0"
    // from either side, and one just past the rounding edge is "-0.1".
    const std::pair<std::uint32_t, std::string_view> edges[] = {
        {0, "Silent"},
        {1, "-180.6 dBFS"},
        {(1U << 30) - 1, "0.0 dBFS"},
        {1'067'581'625, "0.0 dBFS"},  // -0.04998 dB
        {1'067'575'625, "-0.1 dBFS"}, // -0.05002 dB
        {(1U << 30) + 1, "0.0 dBFS"},
        {0xFFFF'FFFF, "12.0 dBFS"},
    };
    // One step above zero is a ratio of 2^-30, which gives -180.6, and the largest 32-bit value is
    // nearly four times full scale, hence 12.0. A level just below full scale rounds to zero from
    // the negative side and must still be printed without a minus sign.
    for (const auto& [level, text] : edges)
        EXPECT_EQ(generator_level_text(level), text) << level;
    EXPECT_EQ(generator_status_line(std::nullopt), "No status yet");
    dsp_device::capability::SiggenState r;
    r.armed = true;
    r.enabled = false;
    r.host_streaming = true;
    r.level = 0;
    EXPECT_EQ(generator_status_line(r),
              "armed: true   enabled: false   host streaming: true   amplitude: 0 (unrecognised)");
    // One above full scale would round to "0.0 dBFS" in the level text. The status line shows the
    // raw number instead, so a level the unit should not report is not mistaken for full scale.
    r.level = dsp_device::capability::siggen_full_scale + 1;
    EXPECT_EQ(generator_status_line(r).substr(generator_status_line(r).rfind("amplitude: ")),
              "amplitude: 1073741825 (unrecognised)");
    r.level = dsp_device::capability::siggen_full_scale;
    r.enabled = true;
    EXPECT_EQ(generator_status_line(r),
              "armed: true   enabled: true   host streaming: true   amplitude: 0.0 dBFS");
}

TEST(SignalGenerator, OpeningSelectionsNotesAndButton) {
    nm::dialog::SignalGenerator d;
    auto e = signal_generator_dialog(d);
    EXPECT_EQ(width_of(e), wide_width);
    EXPECT_EQ(find_key(*e.node(), "modal-title")->text, "Signal Generator");
    EXPECT_TRUE(has_text(e, "Off"));
    EXPECT_EQ(find_key(*e.node(), "generator-status")->text, "No status yet");
    // The selections a freshly made dialog state must show. The amplitude opens at -60.0 dBFS, the
    // lower of the two levels offered, not at full scale.
    const std::pair<const char*, const char*> selected[] = {
        {"generator-waveform", "Sine"},
        {"generator-rate", "96 kHz"},
        {"generator-frequency-mode", "Exact 1 kHz"},
        {"generator-fft-length", "32K"},
        {"generator-amplitude", "-60.0 dBFS"},
        {"generator-channels", "Both"},
    };
    for (const auto& [key, want] : selected)
        EXPECT_EQ(pick_list(e, key)->selected_text, want) << key;
    EXPECT_EQ(pick_list(e, "generator-amplitude")->options,
              (std::vector<std::string>{"0.0 dBFS", "-60.0 dBFS"}));
    EXPECT_NE(find_key(*e.node(), "generator-two-levels"), nullptr);
    EXPECT_EQ(find_key(*e.node(), "generator-carrier-note"), nullptr);
    EXPECT_EQ(count_kind(*e.node(), Kind::Stack), 0U);
    EXPECT_EQ(press_key(e, "generator-action"),
              ModalMsg(mm::SignalGenerator{mm::SignalGeneratorKind::Enable, 0}));
    EXPECT_EQ(press_key(e, "modal-close"),
              ModalMsg(mm::SignalGenerator{mm::SignalGeneratorKind::Close, 0}));
    // Two ways to send a choice: the rate passes its position in the list, while the amplitude
    // passes the level itself, so position 0 there goes out as the full-scale value.
    EXPECT_EQ(sent_as<mm::SignalGenerator>(pick_list(e, "generator-rate")->on_select(2)),
              (mm::SignalGenerator{mm::SignalGeneratorKind::Setter1, 2}));
    EXPECT_EQ(sent_as<mm::SignalGenerator>(pick_list(e, "generator-amplitude")->on_select(0)),
              (mm::SignalGenerator{mm::SignalGeneratorKind::Amplitude,
                                   dsp_device::capability::siggen_full_scale}));

    // A J-Test at 96 kHz: three lists dimmed and the carrier note; at
    // 44.1 kHz no note. The wider payload offers three levels and no note.
    d.params.choices[0] = 1;
    d.wider_generator = true;
    e = signal_generator_dialog(d);
    // A dimmed list is wrapped in a stack, which makes the number of stacks the number of dimmed
    // lists. The opening state above had none.
    EXPECT_EQ(count_kind(*e.node(), Kind::Stack), 3U);
    EXPECT_NE(find_key(*e.node(), "generator-carrier-note"), nullptr);
    EXPECT_EQ(find_key(*e.node(), "generator-two-levels"), nullptr);
    EXPECT_EQ(pick_list(e, "generator-amplitude")->options.size(), 3U);
    d.params.choices[1] = 2;
    // The rate choice alone has changed since the note was found, so the note depends on the rate
    // as well as on the waveform.
    EXPECT_EQ(find_key(*signal_generator_dialog(d).node(), "generator-carrier-note"), nullptr);

    // Reported running: "On" and "Disable".
    dsp_device::capability::SiggenState r;
    r.enabled = true;
    r.level = dsp_device::capability::siggen_full_scale;
    // The indicator and the button follow what the unit reports, not what the lists are set to.
    // Without a report the dialog shows "Off" and offers to enable; this report turns both round.
    d.reported = r;
    e = signal_generator_dialog(d);
    EXPECT_TRUE(has_text(e, "On"));
    EXPECT_EQ(find_key(*e.node(), "generator-action")->text, "Disable");
    EXPECT_EQ(press_key(e, "generator-action"),
              ModalMsg(mm::SignalGenerator{mm::SignalGeneratorKind::Disable, 0}));
}

TEST(NormalModeModalView, EachDialogInItsFrameWidth) {
    // One idle unit serves all the rows. The progress dialogs among them therefore show full bars,
    // and the upgrade dialog shows its result text, which leaves widths and titles as the things
    // compared.
    const auto u = unit();
    struct Case {
        nm::NormalModeModal dialog;
        float width;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {nm::dialog::DeviceSettings{0}, wide_width, "Device Settings"},
        {nm::dialog::FirmwareUpgrade{}, wide_width, "Firmware"},
        {nm::dialog::CopyProfile{}, notice_width, "Copy Profile"},
        {nm::dialog::SignalGenerator{}, wide_width, "Signal Generator"},
        {nm::dialog::UpgradeInstalled{}, wide_width, "Firmware Upgrade"},
        {nm::dialog::SavingProfile{}, wide_width, std::nullopt},
        {nm::dialog::RepairingProfile{}, wide_width, std::nullopt},
        // The normal-mode form has neither title nor close button.
        {nm::dialog::ResetRequired{{ResetRequired::RestartPending, false}}, notice_width,
         std::nullopt},
        {nm::dialog::ResetRequired{{ResetRequired::UpdateNotFinishedDeviceRunning, false}},
         standard_width, "Update Not Finished"},
        {nm::dialog::Standby{}, notice_width, std::nullopt},
        {nm::dialog::UnstableFilters{}, standard_width, "Unstable Filters"},
        {nm::dialog::UnappliedChanges{}, standard_width, "Unapplied Changes"},
        {nm::dialog::ConfirmUpgrade{}, standard_width, "Upgrade Firmware"},
        {nm::dialog::ProfileTooLarge{}, wide_width, "Profile Too Large"},
    };
    for (const auto& c : cases) {
        // Checks that the common entry point sends each kind of dialog to its own view. The
        // variant index is printed on failure, because several rows share a width and some have no
        // title to tell them apart.
        const auto e = normal_mode_modal_view(c.dialog, u, t0);
        EXPECT_EQ(width_of(e), c.width) << c.dialog.index();
        const Node* title = find_key(*e.node(), "modal-title");
        // A dialog without a header has no title node, and that has to match an empty expectation.
        // An empty title string would fail.
        EXPECT_EQ(title ? std::optional<std::string>(title->text) : std::nullopt, c.title)
            << c.dialog.index();
    }
    // The reset-required prompt's "Retry" reaches the screen as its message.
    const auto retry = normal_mode_modal_view(
        nm::dialog::ResetRequired{{ResetRequired::UpdateNotFinished, true}}, u, t0);
    // The prompt is shared and has actions of its own, so this checks their translation: "Retry"
    // must arrive as Finish in the normal-mode message.
    EXPECT_EQ(press_key(retry, "retry"),
              ModalMsg(mm::ResetRequired{mm::ResetRequiredKind::Finish}));
    const auto later = normal_mode_modal_view(
        nm::dialog::ResetRequired{{ResetRequired::UpdateNotFinishedDeviceRunning, false}}, u, t0);
    // Found by its label instead of a key. "Cancel" on the still running unit means leaving the
    // update for now, which is a message in its own right and not a plain close.
    EXPECT_EQ(press_label(later, "Cancel"),
              ModalMsg(mm::ResetRequired{mm::ResetRequiredKind::LeaveForNow}));
}

} // namespace
} // namespace merovane::screen::modal
