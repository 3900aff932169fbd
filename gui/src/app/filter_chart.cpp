#include "gui/app/filter_chart.h"

#include "base/panic.h"
#include "dsp_device/session/session_event.h"
#include "gui/filter_editor/window/filter_chart_request.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/widget/chart/serial_fill.h"

namespace merovane::app {
namespace {

FilterChartSource filter_chart_source(const AppState& state) {
    const devices::Devices& d = *state.devices;
    FilterChartSource source;
    source.window_open = state.filter_editor_window.has_value();
    source.unit = state.selected_device;
    source.in_recovery = state.selected_device && !state.selected_device->is_demo() &&
                         d.recovery_units.contains(state.selected_device->serial);
    source.editor = d.editor_type;
    source.output = d.editor_output;
    source.channel = d.editor_channel;
    source.chart_settings = d.chart_settings;
    source.units_revision = state.units_revision;
    return source;
}

#ifndef NDEBUG
bool same_request(const std::optional<chart::ChartRequest>& a,
                  const std::optional<chart::ChartRequest>& b) {
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->selection == b->selection && a->input == b->input && a->chain == b->chain &&
           a->show_chain == b->show_chain && a->options == b->options && a->emphasis == b->emphasis;
}
#endif

// Debug builds check that the kept request is the one a build from the
// state gives now: a message that changed a unit without bumping the
// revision would leave the chart behind its editor.
void check_kept_request(const AppState& state) {
#ifndef NDEBUG
    const auto fresh = filter_chart_request(state);
    // A NaN coefficient never equals itself; such a request cannot be checked.
    if (!same_request(fresh, fresh))
        return;
    if (!same_request(state.filter_chart_request->request, fresh))
        base::panic("internal error: the kept chart request is behind the state it was built "
                    "from");
#else
    (void)state;
#endif
}

// The EQ editor the window shows for the selected unit's shown slot, and
// whether that unit switches filters one by one; none when it shows another
// editor or none.
const filter_editor::EqFiltersEditor* shown_eq_editor(const AppState& state, bool& supports) {
    if (!state.filter_editor_window || !state.selected_device)
        return nullptr;
    const devices::Devices& d = *state.devices;
    const auto& identity = *state.selected_device;
    if (d.editor_type != devices::EditorType::EqFilters ||
        (!identity.is_demo() && d.recovery_units.contains(identity.serial)))
        return nullptr;
    const auto* unit = screen::normal_mode::device_map_get(d.units, identity);
    if (!unit)
        return nullptr;
    const auto* loaded = std::get_if<screen::normal_mode::slot::Loaded>(
        &unit->profiles.at(unit->profiles.shown_slot));
    if (!loaded)
        return nullptr;
    supports = unit->profiles.per_channel_enable;
    const auto& e = loaded->editor;
    const std::size_t c = d.editor_channel;
    if (d.editor_output)
        return c < e.outputs.size() ? &e.outputs[c].eq_filters : nullptr;
    return c < e.inputs.size() ? &e.inputs[c].eq_filters : nullptr;
}

// The cards follow the rows and the chart's findings; a row left as it was
// keeps its card, so an edit of one card of hundreds gathers that one.
void refresh_eq_cards(AppState& state) {
    auto& kept = state.filter_chart_request->eq_cards;
    bool supports = false;
    const auto* eq = state.filter_chart ? shown_eq_editor(state, supports) : nullptr;
    if (!eq) {
        kept.reset();
        return;
    }
    std::optional<chart::EqStabilityReport> report;
    if (const auto* r = std::get_if<chart::EqStabilityReport>(&state.filter_chart->stability))
        report = *r;
    else
        report = chart::EqStabilityReport{};
    if (!kept)
        kept.emplace();
    filter_editor::refresh_eq_cards_shown(*kept, *eq, supports, report);
#ifndef NDEBUG
    // Debug builds check the kept cards against cards gathered afresh: a
    // change the refresh missed would leave a card behind its row.
    if (!(*kept == filter_editor::eq_cards_shown(*eq, supports, report)))
        base::panic("internal error: the kept EQ cards are behind the rows they show");
#endif
}

// Readings arrive many times a second while a unit is plugged and touch no
// profile: counted as changes, each would build the chart's request again.
bool is_live_reading(const Message& message) {
    namespace ev = dsp_device::session::event;
    const auto* session = std::get_if<Session>(&message);
    const auto* unit = session && session->event ? session->event->unit() : nullptr;
    return unit && (std::holds_alternative<ev::Telemetry>(unit->event) ||
                    std::holds_alternative<ev::AdspStatus>(unit->event) ||
                    std::holds_alternative<ev::TelemetryPresence>(unit->event));
}

} // namespace

namespace {

// What the chart should show now, its EQ stages through `memo`.
std::optional<chart::ChartRequest> build_request(const AppState& state,
                                                 filter_editor::EqStageMemo& memo) {
    if (!state.filter_editor_window || !state.selected_device)
        return std::nullopt;
    const devices::Devices& d = *state.devices;
    const auto& identity = *state.selected_device;
    if (!identity.is_demo() && d.recovery_units.contains(identity.serial))
        return std::nullopt;
    const auto* unit = screen::normal_mode::device_map_get(d.units, identity);
    if (!unit)
        return std::nullopt;
    const auto slot = unit->profiles.shown_slot;
    const auto* loaded = std::get_if<screen::normal_mode::slot::Loaded>(&unit->profiles.at(slot));
    if (!loaded)
        return std::nullopt;
    filter_editor::FilterChartFacts facts;
    facts.editor = devices::chart_editor_type(d.editor_type);
    facts.output = d.editor_output;
    facts.channel = d.editor_channel;
    facts.unit.kind = identity.is_demo() ? 2 : 0;
    facts.unit.model = static_cast<std::uint8_t>(identity.model);
    facts.unit.serial = identity.is_demo() ? 0 : identity.serial.value;
    facts.slot = slot.value();
    facts.options = d.chart_settings.chart_options(facts.editor);
    facts.show_chain = facts.options.show_chain;
    return filter_editor::filter_chart_request(loaded->editor, facts, memo);
}

} // namespace

std::optional<chart::ChartRequest> filter_chart_request(const AppState& state) {
    filter_editor::EqStageMemo fresh;
    return build_request(state, fresh);
}

bool may_change_units(const Message& message) {
    return !(std::holds_alternative<MainWindowOpened>(message) ||
             std::holds_alternative<ResponsesPrepared>(message) ||
             std::holds_alternative<ShowAbout>(message) ||
             std::holds_alternative<RefreshSystemInformation>(message) ||
             std::holds_alternative<SystemInformation>(message) ||
             std::holds_alternative<DisplayMetrics>(message) ||
             std::holds_alternative<TelemetryTab>(message) ||
             std::holds_alternative<DismissToast>(message) ||
             // Ticks reach the units as messages of their own.
             std::holds_alternative<AnimationTick>(message) ||
             std::holds_alternative<GeometryTick>(message) ||
             std::holds_alternative<SecondaryWindowOpened>(message) ||
             std::holds_alternative<ClipboardWritten>(message) ||
             std::holds_alternative<BoxedMessage<UpdateCheckFinished>>(message) ||
             std::holds_alternative<BoxedMessage<UpdateDownload>>(message) ||
             std::holds_alternative<BoxedMessage<UpdateStaged>>(message) ||
             std::holds_alternative<DownloadsPageOpened>(message) ||
             std::holds_alternative<BrowserOpened>(message) || is_live_reading(message));
}

void refresh_filter_chart(AppState& state) {
    KeptChartRequest& kept = *state.filter_chart_request;
    FilterChartSource source = filter_chart_source(state);
    if (!kept.source || !(*kept.source == source)) {
        kept.request = build_request(state, kept.stages);
        kept.source = std::move(source);
        ++kept.builds;
    }
    check_kept_request(state);
    if (!state.filter_chart) {
        refresh_eq_cards(state);
        return;
    }
    if (!state.responses.fft_plans) {
        // Nothing is evaluated before the plans come, but the chart takes
        // its widget's size and view meanwhile.
        chart::follow_chart_widget(*state.filter_chart, chart::paint_side_by_side);
    } else {
        chart::refresh_chart_traces(*state.filter_chart, kept.request, *state.responses.fft_plans,
                                    chart::paint_side_by_side);
    }
    refresh_eq_cards(state);
}

} // namespace merovane::app
