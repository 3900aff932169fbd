#include "gui/app/subscription.h"

#include "gui/app/session_events.h"
#include "gui/app/termination.h"
#include "gui/devices/routing.h"
#include "gui/logger/panic_handler.h"

#include <QSocketNotifier>
#include <memory>

namespace merovane::app {

std::optional<Message> shortcut_filter(const ui::KeyPress& key, ui::WindowId window) {
    if (key.named == ui::NamedKey::Escape)
        return Shortcut{ShortcutAction::Escape, window};
    if (!key.modifiers.ctrl)
        return std::nullopt;
    if (key.text == "=" || key.text == "+")
        return Shortcut{ShortcutAction::ZoomIn, window};
    if (key.text == "-")
        return Shortcut{ShortcutAction::ZoomOut, window};
    return std::nullopt;
}

std::optional<Message> window_event_filter(ui::WindowId window, const ui::WindowEvent& event) {
    if (const auto* e = std::get_if<ui::window_event::Moved>(&event))
        return WindowChanged{window, *e};
    if (const auto* e = std::get_if<ui::window_event::Resized>(&event))
        return WindowChanged{window, *e};
    if (std::holds_alternative<ui::window_event::CloseRequested>(event))
        return WindowChanged{window, ui::window_event::CloseRequested{}};
    if (std::holds_alternative<ui::window_event::Closed>(event))
        return WindowChanged{window, ui::window_event::Closed{}};
    return std::nullopt;
}

bool any_unit_animating(const AppState& state) {
    return devices::any_normal_unit_animating(*state.devices) ||
           devices::any_recovery_unit_busy(*state.devices);
}

namespace {

bool about_open(const AppState& state) {
    return state.modal && std::holds_alternative<modal::About>(*state.modal);
}

bool awaiting_reconnect(const AppState& state) {
    if (!state.modal)
        return false;
    const auto* dialog = std::get_if<modal::DeviceNotReconnected>(&*state.modal);
    return dialog && !dialog->timed_out;
}

// Yields one BackgroundPanic when the notice wakes; stopping the source
// removes the waker again.
ui::Subscription<Message> background_panic_source(logger::PanicNotifier* notice) {
    return ui::stream<Message>("background-panic", [notice](ui::StreamSink<Message> sink) {
        if (!notice)
            return ui::StreamStop([] {});
        notice->set_waker([sink] { sink.push(Message(BackgroundPanic{})); });
        return ui::StreamStop([notice] { notice->set_waker({}); });
    });
}

// Yields TerminationRequested for the SIGTERM and SIGINT that main catches;
// nothing when they are not caught.
ui::Subscription<Message> termination_source() {
    return ui::stream<Message>("termination", [](ui::StreamSink<Message> sink) {
        const int fd = termination_signal_fd();
        if (fd < 0)
            return ui::StreamStop([] {});
        auto notifier = std::make_shared<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [sink] {
            if (take_termination_signals())
                sink.push(Message(TerminationRequested{}));
        });
        // A signal noted before the subscription started is not lost.
        if (take_termination_signals())
            sink.push(Message(TerminationRequested{}));
        return ui::StreamStop([notifier]() mutable { notifier.reset(); });
    });
}

} // namespace

ui::Subscription<Message> subscription(const AppState& state, const AppContext& context) {
    std::vector<ui::Subscription<Message>> sources;
    // The timers run only while something needs them, so an idle
    // application sleeps.
    if (any_unit_animating(state))
        sources.push_back(ui::every(
            animation_tick_period, [](ui::TimePoint t) { return Message(AnimationTick{t}); },
            "animation"));
    if (awaiting_reconnect(state))
        sources.push_back(ui::every(
            reconnect_tick_period, [](ui::TimePoint t) { return Message(ReconnectTick{t}); },
            "reconnect"));
    if (about_open(state))
        sources.push_back(ui::every(
            system_information_period,
            [](ui::TimePoint) { return Message(RefreshSystemInformation{}); }, "system"));
    if (state.geometry_changed_at)
        sources.push_back(ui::every(
            geometry_tick_period, [](ui::TimePoint t) { return Message(GeometryTick{t}); },
            "geometry"));
    // The same identity on every recomputation: the session starts once.
    if (context.device_layer)
        sources.push_back(device_session(context.device_layer));
    sources.push_back(background_panic_source(context.panic_notice));
    sources.push_back(termination_source());
    // A focused field does not keep the shortcuts: Escape in a filter-editor
    // field closes the window (asking first); an open list keeps its Escape.
    sources.push_back(ui::on_key_press_past_layers<Message>(shortcut_filter, "shortcuts"));
    sources.push_back(ui::on_window_event<Message>(window_event_filter, "windows"));
    return ui::Subscription<Message>::batch(std::move(sources));
}

} // namespace merovane::app
