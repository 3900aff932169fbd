/*
 * Exercises the FIR editor record on its own: a stored float filter becomes committed doubles, a
 * working copy and a text, and a conversion leads back to a filter. The tests overwrite fields
 * directly, call one helper and check which fields followed. The committed list sits behind a
 * shared pointer to const, so a change swaps the pointer and leaves earlier holders with the list
 * they had.
 */
#include "gui/filter_editor/fir_editor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace merovane::filter_editor {
namespace {

dsp_protocol::FirFilter fir(std::vector<float> taps, bool enabled = true) {
    return {std::move(taps), enabled};
}

// Taps widen from float to double, so 0.1f is held as about 0.10000000149, not 0.1. Widening is
// exact, which is why converting straight back equals the stored filter.
TEST(FirEditorRecord, BuiltFromTheStoredFilter) {
    const auto e = fir_editor_from(fir({0.5f, -0.25f, 0.1f}, false));
    EXPECT_EQ(*e.committed, (std::vector<double>{0.5, -0.25, static_cast<double>(0.1f)}));
    EXPECT_FALSE(e.committed_enabled);
    EXPECT_EQ(e.working, FirWorking(*e.committed));
    EXPECT_EQ(e.text, format_coefficients(*e.committed));
    EXPECT_TRUE(e.toasts.empty());
    EXPECT_FALSE(fir_editor_has_unapplied_changes(e));
    EXPECT_FALSE(fir_editor_has_pending_text(e));
    EXPECT_EQ(fir_filter_from_editor(e), e.stored);
}

TEST(FirEditorRecord, AnEmptyStoredFilterIsHeldSwitchedOnWithoutAChange) {
    const auto e = fir_editor_from(fir({}, false));
    EXPECT_TRUE(e.committed->empty());
    EXPECT_TRUE(e.committed_enabled);
    EXPECT_EQ(e.text, "");
    EXPECT_FALSE(fir_editor_has_unapplied_changes(e));
}

TEST(FirEditorRecord, FormattingIsShortestRoundTripOnePerLine) {
    const std::vector<double> values{0.5, -0.001, 1e-7, 12345678.0, 0.1};
    const auto text = format_coefficients(values);
    // Searching from the last character finds a newline only if the text ends in one.
    EXPECT_EQ(text.find('\n', text.size() - 1), std::string::npos);
    EXPECT_EQ(text.substr(0, text.find('\n')), "0.5");
    std::vector<double> back;
    std::size_t start = 0;
    // The last piece has no newline, so end becomes text.size() and start moves one past it, which
    // ends the loop.
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        back.push_back(std::stod(text.substr(start, end - start)));
        start = end + 1;
    }
    EXPECT_EQ(back, values);
    EXPECT_EQ(format_coefficients({}), "");
}

TEST(FirEditorRecord, ChangesAgainstTheStoredFilter) {
    struct Case {
        const char* name;
        std::vector<double> committed;
        bool enabled;
        bool changed;
    };
    // Floats just above 0.25 lie about 3e-8 apart, so 0.25 + 1e-12 narrows back to 0.25f and is no
    // change. NaN equals nothing, so it counts as one.
    const Case cases[] = {
        {"same", {0.5, 0.25}, true, false},
        {"switch", {0.5, 0.25}, false, true},
        {"length", {0.5}, true, true},
        {"value", {0.5, 0.26}, true, true},
        // A value that narrows to the stored tap is what the unit keeps.
        {"narrows to the same", {0.5, 0.25 + 1e-12}, true, false},
        {"nan", {0.5, std::nan("")}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = fir_editor_from(fir({0.5f, 0.25f}));
        e.committed = std::make_shared<const std::vector<double>>(c.committed);
        e.committed_enabled = c.enabled;
        EXPECT_EQ(fir_editor_has_unapplied_changes(e), c.changed);
    }
}

TEST(FirEditorRecord, UndoAndResetAndSync) {
    auto e = fir_editor_from(fir({0.5f, 0.25f}));
    e.committed = std::make_shared<const std::vector<double>>(std::vector<double>{1.0});
    e.committed_enabled = false;
    e.working = FirErrorLine{2};
    e.text = "1\nx";
    EXPECT_TRUE(fir_editor_has_pending_text(e));
    // Called with the editor alone, this puts the list, switch and text back to the stored filter,
    // dropping the unreadable "x".
    fir_editor_set_coefficients(e);
    EXPECT_EQ(*e.committed, (std::vector<double>{0.5, 0.25}));
    EXPECT_TRUE(e.committed_enabled);
    EXPECT_EQ(e.text, "0.5\n0.25");
    EXPECT_FALSE(fir_editor_has_pending_text(e));

    auto partner = fir_editor_from(fir({0.75f}));
    partner.toasts.push_back(app::Toast{"kept", std::nullopt, {}, app::ToastKind::Notice});
    fir_editor_reset_from(partner, e);
    EXPECT_EQ(partner.committed, e.committed); // the same shared list
    EXPECT_EQ(partner.text, "0.5\n0.25");
    EXPECT_EQ(partner.stored, fir({0.75f}));
    EXPECT_EQ(partner.toasts.size(), 1u);

    // Comparing shared pointers checks identity, so a needless replacement by an equal list would
    // show up here.
    const auto before = e.committed;
    e.working = std::vector<double>{0.5, 0.25};
    sync_fir_coefficients_text(e);
    EXPECT_EQ(e.committed, before); // equal lists: nothing replaced
    e.working = std::vector<double>{2.0};
    e.text = "  2.0,";
    sync_fir_coefficients_text(e);
    EXPECT_EQ(*e.committed, std::vector<double>{2.0});
    EXPECT_EQ(*before, (std::vector<double>{0.5, 0.25})); // the old list unchanged
    EXPECT_EQ(e.text, "2.0");
    // An unreadable working copy has no list to commit, so the sync must leave the last good one.
    e.working = FirErrorLine{1};
    sync_fir_coefficients_text(e);
    EXPECT_EQ(*e.committed, std::vector<double>{2.0});
}

// Casting 1e300 straight to float is undefined behaviour in C++, so the conversion has to clamp to
// the largest float first.
TEST(FirEditorRecord, ConversionNarrowsSaturating) {
    auto e = fir_editor_from(fir({}));
    e.committed = std::make_shared<const std::vector<double>>(std::vector<double>{1e300, 0.5});
    const auto f = fir_filter_from_editor(e);
    EXPECT_EQ(f.taps[0], std::numeric_limits<float>::max());
    EXPECT_EQ(f.taps[1], 0.5f);
}

} // namespace
} // namespace merovane::filter_editor
