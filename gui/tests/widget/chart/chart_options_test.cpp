/*
 * Checks how the chart's options and its visible frequency range change together. Applying an
 * event takes the store, the current options and the event, returns the next options and, where
 * the event concerns the range, moves the view held in the store. The event tests share a fixture
 * with a 900 x 300 plot: they set up a grid or a zoomed view, apply one event, then compare the
 * returned record with the bounds, the stale flag or the cache revisions. What the full range
 * means depends on the grid in the store, so a test that needs 48 kHz swaps the grid before
 * zooming.
 */
#include "gui/widget/chart/chart_options_events.h"

#include <gtest/gtest.h>

namespace merovane::chart {
namespace {

TEST(ChartOptionsRecord, DefaultsPerEditorTypeKeepShowChain) {
    struct Case {
        EditorType type;
        bool show_chain;
        ChartOptions expected;
    };
    // The first flag repeats the show_chain argument instead of being reset. The second starts on
    // for Fir alone, and the wide magnitude range is the default for Crossover alone.
    const Case cases[] = {
        {EditorType::Eq,
         false,
         {false, false, false, FrequencyRange::Full, MagnitudeRange::Standard}},
        {EditorType::Fir,
         true,
         {true, true, false, FrequencyRange::Full, MagnitudeRange::Standard}},
        {EditorType::Crossover,
         true,
         {true, false, false, FrequencyRange::Full, MagnitudeRange::Wide}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(default_chart_options(c.type, c.show_chain), c.expected)
            << editor_type_name(c.type);
}

TEST(ChartOptionsRecord, RangeBoundsAndLabels) {
    // The flag selects the upper end of the full range, 96 kHz instead of 48 kHz; the low range
    // ends at 200 Hz even when it is set.
    EXPECT_EQ(frequency_range_bounds(FrequencyRange::Low, true), (Bounds{10, 200, 0}));
    EXPECT_EQ(frequency_range_bounds(FrequencyRange::Full, false), (Bounds{20, 48000, 0}));
    EXPECT_EQ(frequency_range_bounds(FrequencyRange::Full, true), (Bounds{20, 96000, 0}));
    EXPECT_EQ(frequency_range_label(FrequencyRange::Low, false), "10 Hz\u2013200 Hz");
    EXPECT_EQ(frequency_range_label(FrequencyRange::Full, false), "20 Hz\u201348 kHz");
    EXPECT_EQ(frequency_range_label(FrequencyRange::Full, true), "20 Hz\u201396 kHz");
    EXPECT_EQ(magnitude_range_bounds(MagnitudeRange::Fine), (Bounds{-12, 6, 0}));
    EXPECT_EQ(magnitude_range_bounds(MagnitudeRange::Standard), (Bounds{-24, 12, 0}));
    EXPECT_EQ(magnitude_range_bounds(MagnitudeRange::Wide), (Bounds{-50, 20, 0}));
    // The labels use the typographic minus sign U+2212, so a plain hyphen would not compare equal.
    EXPECT_EQ(magnitude_range_label(MagnitudeRange::Fine), "\u221212/+6");
    EXPECT_EQ(magnitude_range_label(MagnitudeRange::Standard), "\u221224/+12");
    EXPECT_EQ(magnitude_range_label(MagnitudeRange::Wide), "\u221250/+20");
}

class OptionsEvents : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so shared has to stay declared
    // above store, which refers to the object it owns. The transform is built after the height is
    // set so that it fits the plot.
    OptionsEvents() : shared(std::make_shared<ChartStore>(900.0F)), store(*shared) {
        auto s = store.state.borrow_mut();
        s->height = 300.0F;
        build_axis_transform(*s);
    }
    void use_48k_grid() {
        replace_chart_grid(store, dsp::log_grid(1024, {}, dsp::SampleRate::Sr96, 20.0F, 48000.0F));
    }
    // Writes the view directly, without an event, and rebuilds the transform so that both agree.
    // The borrow ends with the function, before a test applies its event.
    void zoom_to(Bounds bounds) {
        auto s = store.state.borrow_mut();
        s->frequency_bounds = bounds;
        build_axis_transform(*s);
    }
    // Adds up the revisions of all three caches, so clearing each of them once raises the sum by
    // 3.
    std::uint64_t revisions() const {
        return store.axes_cache.borrow()->revision() + store.trace_cache.borrow()->revision() +
               store.readout_cache.borrow()->revision();
    }
    std::shared_ptr<ChartStore> shared; // as the application's state holds it
    ChartStore& store;
    ChartOptions current{true, false, true, FrequencyRange::Full, MagnitudeRange::Fine};
};

TEST_F(OptionsEvents, FullRangeAlreadyShownOnlyClearsTheCaches) {
    use_48k_grid();
    // Taken after the grid swap, so that just the event's own effect is counted.
    const auto before = revisions();
    const auto out = apply_chart_options_event(
        store, current, ChartOptionsEvent::range_changed(FrequencyRange::Full));
    EXPECT_EQ(out, current);
    EXPECT_FALSE(store.state.borrow()->paths_stale);
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{20, 48000, 0}));
    EXPECT_EQ(revisions(), before + 3);
}

TEST_F(OptionsEvents, LowRangeAfterZoomMovesTheView) {
    zoom_to({300, 3000, 0});
    const auto out = apply_chart_options_event(
        store, current, ChartOptionsEvent::range_changed(FrequencyRange::Low));
    ChartOptions expected = current;
    expected.range = FrequencyRange::Low;
    EXPECT_EQ(out, expected);
    const auto s = store.state.borrow();
    EXPECT_EQ(s->frequency_bounds, (Bounds{10, 200, 0}));
    EXPECT_TRUE(s->paths_stale);
    // The range's upper end lands on the right edge of the 900 px plot, which shows that the event
    // rebuilt the transform too.
    EXPECT_NEAR(s->transform.magnitude_to_screen(200.0F, 0.0F).x, 900.0F, 1e-3);
}

TEST_F(OptionsEvents, ATaggedViewIsReplacedEvenAtTheTarget) {
    // Both frequencies already equal the full range; the third value alone differs, and that is
    // enough for the view to be replaced and the paths marked stale.
    zoom_to({20, 96000, 7});
    (void)apply_chart_options_event(store, current,
                                    ChartOptionsEvent::range_changed(FrequencyRange::Full));
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{20, 96000, 0}));
    EXPECT_TRUE(store.state.borrow()->paths_stale);
}

TEST_F(OptionsEvents, ResetToDefaultsInTheCrossoverEditor) {
    zoom_to({10, 200, 0});
    // The caller works out the defaults and the event carries them; their full range then also
    // moves the view away from 10 to 200 Hz.
    const ChartOptions defaults = default_chart_options(EditorType::Crossover, current.show_chain);
    const auto out =
        apply_chart_options_event(store, current, ChartOptionsEvent::reset_to_defaults(defaults));
    EXPECT_EQ(out, (ChartOptions{true, false, false, FrequencyRange::Full, MagnitudeRange::Wide}));
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{20, 96000, 0}));
}

TEST_F(OptionsEvents, ResetViewKeepsTheOptions) {
    use_48k_grid();
    zoom_to({100, 1000, 0});
    const auto out = apply_chart_options_event(store, current, ChartOptionsEvent::reset_view());
    EXPECT_EQ(out, current);
    // The view returns to the range named in the options, here the full one, which ends at 48 kHz
    // on this grid.
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{20, 48000, 0}));
}

TEST_F(OptionsEvents, OptionsChangedLeavesTheChartAlone) {
    zoom_to({100, 1000, 0});
    // Read after the zoom, so an unchanged sum means that the event itself cleared no cache.
    const auto before = revisions();
    ChartOptions changed = current;
    changed.show_phase = true;
    const auto out =
        apply_chart_options_event(store, current, ChartOptionsEvent::options_changed(changed));
    EXPECT_EQ(out, changed);
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{100, 1000, 0}));
    EXPECT_EQ(revisions(), before);
}

TEST_F(OptionsEvents, FullFollowsTheGridRate) {
    use_48k_grid();
    zoom_to({100, 1000, 0});
    // The new grid ends at 96 kHz, half its sample rate. The full range is looked up when the
    // event is applied, so the same choice now reaches further than it did on the 48 kHz grid.
    replace_chart_grid(store, dsp::log_grid(1024, {}, dsp::SampleRate::Sr192, 20.0F, 96000.0F));
    (void)apply_chart_options_event(store, current,
                                    ChartOptionsEvent::range_changed(FrequencyRange::Full));
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{20, 96000, 0}));
}

TEST_F(OptionsEvents, MappingBuildsTheViewsMessage) {
    struct Message {
        ChartOptions options;
    };
    // The mapper applies each event to the shared store and then passes the resulting options to
    // the given function, which wraps them in the view's own message type.
    const auto map = chart_options_event_to_message<Message>(
        shared, current, [](const ChartOptions& o) { return Message{o}; });
    EXPECT_EQ(map(ChartOptionsEvent::range_changed(FrequencyRange::Low)).options.range,
              FrequencyRange::Low);
    // Calling the mapper has moved the view in the store as well as building the message.
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{10, 200, 0}));
    // The captured record completes the event, not the previous result.
    EXPECT_EQ(map(ChartOptionsEvent::reset_view()).options, current);
}

} // namespace
} // namespace merovane::chart
