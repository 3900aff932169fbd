// The toast layer's Qt-free core: one card per toast of its owner's list,
// stacked from the window's lower left corner upwards (oldest lowest), each
// with a timer that publishes the owner's close message once the toast's
// time is up. The layer never changes the list: the owner removes a toast
// when its close message arrives, and cards, timers and card states are
// paired by position.
#pragma once

#include "gui_widget/toast_card.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace gui_widget {

// The toast's identity (a version 4 UUID), as the owner's list holds it.
using ToastId = std::array<std::uint8_t, 16>;

struct ToastEntry {
    ToastId id{};
    ToastCardRecord card; // its timeout is the effective one
};

struct ToastLayerRecord {
    std::vector<ToastEntry> cards; // in the owner's list order, oldest first
    // The owner's close message for a toast.
    std::function<std::any(const ToastId&)> on_close;
    // From the window's bottom edge to the lowest card's bottom edge.
    double bottom_offset = 60;
    // What a card moved out of a dialog's way keeps clear of, so it stays
    // in sight and in reach: the height at the window's top (its menu bar,
    // its tabs) and at its bottom (its unit bar).
    double top_offset = 0;
    double foot_height = 0;
};

// Whether two records draw alike and need no frame: both without cards at
// the same place (the close message aside, which every view builds anew).
[[nodiscard]] bool toast_layer_draws_same(const ToastLayerRecord& a, const ToastLayerRecord& b);

// Builds an entry from a toast of the owner's list.
[[nodiscard]] ToastEntry toast_entry(const ToastId& id, std::string text,
                                     std::optional<ui::Duration> timeout,
                                     const std::function<std::any(const ToastId&)>& on_close);

struct ToastTimer {
    std::optional<ui::TimePoint> started; // none once closed
    ToastId id{};
    ui::Duration timeout{};
};

struct ToastLayerState {
    std::vector<ToastTimer> timers;
    std::vector<ToastCardState> cards; // paired with `timers` by position
    std::vector<ToastCardLayout> layouts;
    // Paired with `layouts`: the card has no room clear of the dialogs, so
    // it is not shown and its time does not run until it has.
    std::vector<bool> waiting;
};

// Runs on every view: drops the closed timers and their cards, and those of
// toasts that left the list without this layer closing them (the other
// window timed them out), then starts a timer and a card for every new toast.
void toast_layer_diff(ToastLayerState& state, const ToastLayerRecord& record, ui::TimePoint now);

// The tops of cards of these heights, oldest first, in a window of `window`
// logical pixels: 20 px in from the left edge, the lowest one's bottom
// `bottom_offset` above the window's bottom edge, each next one 20 px above
// the one before. A toast never covers a dialog: a card whose place a
// dialog's box (or the 20 px around it) takes moves up past the dialog, no
// higher than `top_offset` below the window's top edge (it and the cards
// above it); with no room left there, it goes below the dialog instead,
// down to `foot_height` above the window's bottom edge; with no room there
// either it has none and waits.
[[nodiscard]] std::vector<std::optional<double>>
toast_card_tops(const std::vector<double>& heights, Size window, double bottom_offset,
                const std::vector<Box>& dialogs, double top_offset = 0, double foot_height = 0);

// Places the cards in a window of `window` logical pixels, clear of the
// boxes of the dialogs shown over it.
void toast_layer_layout(ToastLayerState& state, const ToastLayerRecord& record, Size window,
                        const ui::TextMeasurer& measurer, const std::vector<Box>& dialogs = {});

// The timers' part of a frame at `frame_at`: closes those that ran out by
// `now` (publishing their close messages) and asks for a redraw at the
// earliest remaining expiry.
[[nodiscard]] Reaction toast_timers_expire(ToastLayerState& state, const ToastLayerRecord& record,
                                           ui::TimePoint frame_at, ui::TimePoint now);

// On a frame: closes the timers that ran out (publishing their close
// messages) and asks for a redraw at the next expiry; then hands the event
// to every card. A card that publishes closes its own timer.
[[nodiscard]] Reaction toast_layer_update(ToastLayerState& state, const ToastLayerRecord& record,
                                          const CoreEvent& event, const Cursor& cursor,
                                          ui::TimePoint now);

// Whether card `i` has a place and is drawn.
[[nodiscard]] bool toast_card_shown(const ToastLayerState& state, std::size_t i);

[[nodiscard]] PointerShape toast_layer_pointer(const ToastLayerState& state, const Cursor& cursor);

[[nodiscard]] PaintList toast_layer_paint(const ToastLayerState& state, ui::Color text_color);

// Whether the layer has anything to show (no cards: no overlay at all).
[[nodiscard]] inline bool toast_layer_visible(const ToastLayerRecord& record) {
    return !record.cards.empty();
}

} // namespace gui_widget
