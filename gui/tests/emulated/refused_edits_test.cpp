// Edits the application refuses, typed into "Profile Name" on the shown main
// window: a fifteenth character, a character outside ASCII, an input
// method's text. A refused edit leaves the text, the caret and the
// selection as they were, so the next key edits where the user chose.
#include "gui/screen/editor/profile_slot.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>

namespace merovane::testing::refused_edits {
namespace {

using namespace std::chrono_literals;
using ui::testing::text;
namespace nm = screen::normal_mode;

const PluggedKestavo8 named_unit{"00000000000000E1"};

std::string profile_name(const app::AppState& s) {
    const auto* unit = named_unit.state(s);
    if (!unit)
        return "(no unit)";
    const auto* loaded =
        std::get_if<nm::slot::Loaded>(&unit->profiles.at(unit->profiles.shown_slot));
    return loaded ? loaded->editor.name_text : "(not loaded)";
}

// What the user does in the field after clearing it and typing `start`.
struct Sequence {
    const char* name;
    const char* start;
    std::function<void(ui::testing::User&)> then;
    const char* expected;
};

class RefusedEdit : public ::testing::TestWithParam<Sequence> {};

TEST_P(RefusedEdit, LeavesTheCaretAndSelectionWhereTheyWere) {
    EmulatedApp app;
    app.plug(emulated_kestavo8(named_unit.serial));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return named_unit.ready(s); }));
    app.run_for(100ms);
    ASSERT_EQ(profile_name(app.state()), "Slot 1");
    // A click on the field, Ctrl+A and the first text.
    ASSERT_TRUE(app.user().type_into(text("Slot 1"), GetParam().start));
    ASSERT_EQ(profile_name(app.state()), GetParam().start);
    GetParam().then(app.user());
    EXPECT_EQ(profile_name(app.state()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ProfileName, RefusedEdit,
                         ::testing::Values(
                             // The fifteenth character is refused; Backspace at the start of the
                             // text then deletes nothing.
                             Sequence{"FifteenthCharacter", "ABCDEFGHIJKLMN",
                                      [](ui::testing::User& u) {
                                          u.key(Qt::Key_Home);
                                          u.type("Z");
                                          u.key(Qt::Key_Backspace);
                                      },
                                      "ABCDEFGHIJKLMN"},
                             // A character outside ASCII at the caret, then one that is taken.
                             Sequence{"NonAsciiAtTheCaret", "Room",
                                      [](ui::testing::User& u) {
                                          u.key(Qt::Key_Home);
                                          u.key(Qt::Key_Right);
                                          u.type("\u00e9");
                                          u.type("x");
                                      },
                                      "Rxoom"},
                             // Over a selection: the selection stays, and the next key replaces it.
                             Sequence{"NonAsciiOverASelection", "Room",
                                      [](ui::testing::User& u) {
                                          u.key(Qt::Key_A, Qt::ControlModifier);
                                          u.type("\u00e9");
                                          u.type("x");
                                      },
                                      "x"},
                             // An input method's commit over a selection.
                             Sequence{"InputMethodCommit", "Caf",
                                      [](ui::testing::User& u) {
                                          u.key(Qt::Key_A, Qt::ControlModifier);
                                          u.compose("\u65e5\u672c");
                                          u.commit("\u65e5\u672c");
                                          u.commit("a");
                                      },
                                      "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace merovane::testing::refused_edits
