// Closing the whole application on the emulated bus: a close while a
// profile is being written to the unit is refused, the write finishes and
// lands on the unit, and a later close with edits left asks first.
#include "dsp_protocol/profile/parse_profile.h"
#include "gui/app/closing.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using devices::DeviceIdentity;
using dsp_protocol::Model;
namespace nm = screen::normal_mode;

const PluggedKestavo8 closing_unit{"00000000000000C3"};
const dsp_protocol::ProfileId slot1 = dsp_protocol::ProfileId::iter()[0];

app::Message rename(std::string name) {
    return closing_unit.message(nm::message::Editor{
        nm::profile_view::Edit{slot1, screen::editor::profile_edit::Profile{
                                          screen::editor::settings_edit::Name{std::move(name)}}}});
}

std::size_t toasts_with(const app::AppState& s, std::string_view text) {
    std::size_t n = 0;
    for (const auto& t : s.toasts)
        n += t.text == text ? 1 : 0;
    return n;
}

std::string stored_name_on_unit(const EmulatedUnit& e) {
    auto profile = dsp_protocol::parse_profile(e.firmware->slots[0], Model::Kestavo8);
    return profile ? profile->meta.name.text() : std::string("(unreadable)");
}

TEST(EmulatedClosing, ACloseDuringAProfileWriteIsRefusedAndTheWriteLands) {
    EmulatedApp app;
    auto unit = emulated_kestavo8(closing_unit.serial);
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return closing_unit.read(s); }));
    const ui::WindowId main = app.state().main_window;

    app.dispatch(rename("Living room"));
    app.dispatch(closing_unit.message(nm::message::SaveChanges{}));
    ASSERT_TRUE(closing_unit.state(app.state())->busy) << "the write is in flight";

    app.dispatch(app::WindowChanged{main, ui::window_event::CloseRequested{}});
    EXPECT_EQ(toasts_with(app.state(), app::device_busy_toast), 1U);
    EXPECT_FALSE(app.state().modal) << "refused, not asked";
    EXPECT_EQ(app.gui().core().windows().size(), 1U) << "the main window stays";

    // The write goes on to its end and reaches the unit.
    ASSERT_TRUE(app.run_until([](const app::AppState& s) {
        return !closing_unit.state(s)->busy && closing_unit.read(s) &&
               s.devices->attached.size() == 1;
    }));
    EXPECT_EQ(stored_name_on_unit(unit), "Living room");
    const auto& loaded =
        std::get<nm::slot::Loaded>(closing_unit.state(app.state())->profiles.at(slot1));
    EXPECT_EQ(loaded.editor.stored_name.text(), "Living room");
    EXPECT_FALSE(nm::profile_has_unapplied_changes(loaded.editor));

    // An edit made after the write is asked about, and staying keeps it.
    app.dispatch(rename("Kitchen"));
    app.dispatch(app::WindowChanged{main, ui::window_event::CloseRequested{}});
    ASSERT_TRUE(app.state().modal);
    const auto* question = std::get_if<app::modal::UnsavedChanges>(&*app.state().modal);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->units, std::vector<DeviceIdentity>{closing_unit.id()});
    EXPECT_TRUE(app.gui().press("Cancel"));
    EXPECT_FALSE(app.state().modal);
    EXPECT_EQ(std::get<nm::slot::Loaded>(closing_unit.state(app.state())->profiles.at(slot1))
                  .editor.name_text,
              "Kitchen");
    EXPECT_EQ(app.gui().core().windows().size(), 1U);

    // Answering exit closes the window and ends the run.
    app.dispatch(app::WindowChanged{main, ui::window_event::CloseRequested{}});
    EXPECT_TRUE(app.gui().press("Exit"));
    EXPECT_TRUE(app.gui().core().windows().empty());
    EXPECT_TRUE(app.gui().core().exit_requested());
    EXPECT_EQ(app.gui().core().exit_status(), 0);
}

} // namespace
} // namespace merovane::testing
