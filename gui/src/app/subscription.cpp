#include "gui/app/subscription.h"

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

ui::Subscription<Message> subscription(const AppState& state) {
    std::vector<ui::Subscription<Message>> sources;
    // The timer runs only while a change waits, so an idle application sleeps.
    if (state.geometry_changed_at)
        sources.push_back(ui::every(
            geometry_tick_period, [](ui::TimePoint) { return Message(GeometryTick{}); },
            "geometry"));
    sources.push_back(ui::on_key_press<Message>(shortcut_filter, "shortcuts"));
    sources.push_back(ui::on_window_event<Message>(window_event_filter, "windows"));
    return ui::Subscription<Message>::batch(std::move(sources));
}

} // namespace merovane::app
